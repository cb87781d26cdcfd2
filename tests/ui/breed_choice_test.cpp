/*
 * Runs BreedChoice against an in-memory store to pin down when the stored breed may be written.
 * Construction reads the entry and falls back to "snowy" if it gets nothing usable. Text that
 * could not be read stays in the store until the user picks a different breed or replaceStored
 * supplies a new value. The store's failReads switch simulates the failed read, while peek still
 * shows the text underneath.
 */
#include "ui/breed_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/fake/memory_store.h"

namespace quillby::ui {
namespace {

TEST(BreedChoiceTest, StartWritesTheBreedBackUnlessItCouldNotBeRead) {
  const struct {
    const char* name;
    std::optional<std::string> stored;
    bool failReads;
    std::string id;
    std::optional<std::string> after;
  } cases[] = {
      {"chosen before", "ginger", false, "ginger", "ginger"},
      {"none", std::nullopt, false, "snowy", "snowy"},
      {"empty text", "", false, "snowy", "snowy"},
      {"unreadable", "ginger", true, "snowy", "ginger"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    if (c.stored) store.put("quillby-breed", *c.stored);
    // Set before construction, because the constructor does the reading. In the last case the
    // screen shows "snowy" while "ginger" stays stored.
    store.failReads = c.failReads;
    const BreedChoice breed(store);
    EXPECT_EQ(breed.id(), c.id);
    EXPECT_EQ(store.peek("quillby-breed"), c.after);
  }
}

TEST(BreedChoiceTest, ChoiceReplacesEvenAnUnreadBreed) {
  MemoryStore store;
  store.put("quillby-breed", "ginger");
  store.failReads = true;
  BreedChoice breed(store);
  int changes = 0;
  breed.setOnChange([&changes] { ++changes; });
  breed.openPicker();
  EXPECT_TRUE(breed.pickerOpen());
  breed.choose("snowy");  // the breed shown, yet the user's own choice now
  EXPECT_FALSE(breed.pickerOpen());
  EXPECT_EQ(store.peek("quillby-breed"), "ginger") << "the same breed only closes the picker";
  breed.choose("midnight");
  EXPECT_EQ(breed.id(), "midnight");
  EXPECT_EQ(store.peek("quillby-breed"), "midnight");
  // Opening the picker, choosing the breed already shown and choosing a new one add up to three
  // notifications.
  EXPECT_EQ(changes, 3);
}

TEST(BreedChoiceTest, ReplaceStoredTakesOverWithoutWriting) {
  MemoryStore store;
  store.failReads = true;
  BreedChoice breed(store);
  store.failReads = false;
  // Counted after construction, so that only writes made by replaceStored would show.
  const int writes = store.writes();
  breed.replaceStored("");
  EXPECT_EQ(breed.id(), "snowy");
  breed.replaceStored("ginger");
  EXPECT_EQ(breed.id(), "ginger");
  EXPECT_EQ(store.writes(), writes);
  // Differs from the current "ginger"; choosing that again would write nothing and prove nothing.
  breed.choose("midnight");
  EXPECT_EQ(store.peek("quillby-breed"), "midnight") << "no longer held back by the failed read";
}

TEST(BreedChoiceTest, ReplaceStoredTakesOverABreedThatCouldNotBeRead) {
  const struct {
    const char* name;
    bool failReads;
    std::string stored;
  } cases[] = {
      {"failed read", true, "ginger"},
      {"a breed this program does not know", false, "no-such-cat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    store.put("quillby-breed", c.stored);
    store.failReads = c.failReads;
    BreedChoice breed(store);
    // Reads work again, yet the entry stays held back until replaceStored.
    store.failReads = false;
    // An import stored the breed whole: it stands for the entry now.
    store.put("quillby-breed", "ginger");
    breed.replaceStored("ginger");
    EXPECT_FALSE(breed.entry().heldBack());
    breed.choose("midnight");
    EXPECT_EQ(store.peek("quillby-breed"), "midnight");
  }
}

}  // namespace
}  // namespace quillby::ui
