/*
 * Checks the marks that tell the shell that records have been written, and how the shell's reports
 * of failed writes are taken. The tests change entries through a watched store, call WriteMarks as
 * the end of an event or a quit would, and compare the mark in the store beneath with the one
 * named in the message. Failure reports go in as JSON bodies and show up as a cause and a call of
 * the change callback.
 */
#include "ui/write_marks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "host/fake/fake_host.h"
#include "ui/watched_store.h"

namespace quillby::ui {
namespace {

// WriteMarks gets both stores: entries go through the watched one, while the mark goes to the
// store beneath it and so counts as no change.
struct Marks : FakeHost {
  WatchedStore watched{store};
  WriteMarks marks{watched, store, shell, wallClock};
  int changes = 0;

  Marks() { marks.setOnChange([this] { ++changes; }); }

  // The marks named to the shell, in order.
  std::vector<std::string> named() const {
    std::vector<std::string> out;
    for (const LinkMessage& m : shell.sentOfType("records-written")) {
      const auto body = json::parse(m.body);
      // A question mark keeps a message with an unreadable body or no mark in the list, so that
      // counts and comparisons still notice it.
      out.push_back(body && body->isObject() && body->find("mark") ? body->find("mark")->asString() : "?");
    }
    return out;
  }
};

TEST(WriteMarks, AMarkFollowsEachEventThatChangedEntriesAndIsStoredAsNamed) {
  Marks m;
  m.marks.markWrites();
  EXPECT_TRUE(m.named().empty()) << "nothing changed yet";
  EXPECT_TRUE(m.watched.setItem("quillby-care", "{\"treats\":1}").ok());
  m.marks.markWrites();
  m.marks.markWrites();
  ASSERT_EQ(m.named().size(), 1u) << "one mark per change, not per event";
  // Marks count on from the wall clock, past any of an earlier run.
  EXPECT_EQ(m.named()[0], "1772877600001");
  EXPECT_EQ(m.store.peek("quillby-write-mark"), m.named()[0]);
  // The mark is no entry of the records: the watched store never saw it.
  EXPECT_EQ(m.watched.changes(), 1);
}

TEST(WriteMarks, QuittingWritesWhatIsHeldAndANewMarkEvenWithoutAChange) {
  Marks m;
  m.watched.hold();
  // While the store is held, setItem succeeds but the text does not reach the store beneath until
  // markBeforeQuit lets it through.
  EXPECT_TRUE(m.watched.setItem("quillby-stats", "{}").ok());
  EXPECT_EQ(m.store.peek("quillby-stats"), std::nullopt);
  m.marks.markBeforeQuit();
  EXPECT_EQ(m.store.peek("quillby-stats"), "{}");
  m.marks.markBeforeQuit();
  const std::vector<std::string> named = m.named();
  ASSERT_EQ(named.size(), 2u);
  EXPECT_NE(named[0], named[1]);
  EXPECT_EQ(m.store.peek("quillby-write-mark"), named[1]);
}

TEST(WriteMarks, WithoutAShellNoMarkIsWritten) {
  Marks m;
  m.shell.connected = false;
  EXPECT_TRUE(m.watched.setItem("quillby-care", "{}").ok());
  // The entry has changed, so the missing mark is due to the closed link alone.
  m.marks.markWrites();
  EXPECT_EQ(m.store.peek("quillby-write-mark"), std::nullopt);
}

TEST(WriteMarks, TheShellsWordSetsTheCause) {
  const struct {
    const char* name;
    const char* body;
    std::string failure;
    int changes;
  } cases[] = {
      {"a full disk", R"({"failing":true,"cause":"disk-full"})", "disk-full", 1},
      {"a locked store", R"({"failing":true,"cause":"locked"})", "locked", 1},
      {"no cause", R"({"failing":true})", "unknown", 1},
      {"a cause that is not text", R"({"failing":true,"cause":3})", "unknown", 1},
      {"not JSON", "failing", "", 0},
      {"no failing", R"({"cause":"locked"})", "", 0},
      {"failing not a boolean", R"({"failing":"yes","cause":"locked"})", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Marks m;
    m.marks.takeWriteFailure(c.body);
    // Without a boolean failing, the message is ignored and the callback stays silent. With
    // failing true, a missing or non-text cause becomes unknown.
    EXPECT_EQ(m.marks.failure(), c.failure);
    EXPECT_EQ(m.changes, c.changes);
  }
}

TEST(WriteMarks, OnceTheCauseIsGoneEveryEntryIsWrittenAgainUnderANewMark) {
  Marks m;
  EXPECT_TRUE(m.watched.setItem("quillby-care", "{\"treats\":2}").ok());
  m.marks.markWrites();
  m.marks.takeWriteFailure(R"({"failing":true,"cause":"disk-full"})");
  // Taken after the failure is reported, so the writes counted below come from the all-clear.
  const int writesBefore = m.store.writes();
  m.marks.takeWriteFailure(R"({"failing":false})");
  EXPECT_EQ(m.marks.failure(), "");
  EXPECT_EQ(m.changes, 2);
  EXPECT_GT(m.store.writes(), writesBefore) << "the entries were written again";
  EXPECT_EQ(m.store.peek("quillby-care"), "{\"treats\":2}");
  m.marks.markWrites();
  EXPECT_EQ(m.named().size(), 2u) << "texts written again change nothing, yet the shell gets a new mark";
}

}  // namespace
}  // namespace quillby::ui
