/*
 * Checks how PersistentEntry guards one key of a store: a read that failed blocks later writes
 * until takeOver is called, so a default cannot replace text that was never seen. MemoryStore's
 * failReads and failWrites switches produce the failures. The last test covers Result, which
 * carries a value or an error and is what write returns.
 */
#include "core/persistent_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/result.h"
#include "host/fake/memory_store.h"

namespace quillby {
namespace {

TEST(PersistentEntryTest, EmptyTextAndNoEntryAndFailedReadAllReadAsNone) {
  const struct {
    const char* name;
    std::optional<std::string> stored;
    bool failReads;
    std::optional<std::string> read;
    bool unread;
  } cases[] = {
      {"text", "abc", false, "abc", false},
      {"empty", "", false, std::nullopt, false},
      {"none", std::nullopt, false, std::nullopt, false},
      {"failed", "abc", true, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    if (c.stored) store.put("k", *c.stored);
    store.failReads = c.failReads;
    PersistentEntry entry(store, "k");
    // read() comes first because unread() reports how that read went. The result alone cannot tell
    // a failed read from a missing or empty entry.
    EXPECT_EQ(entry.read(), c.read);
    EXPECT_EQ(entry.unread(), c.unread);
  }
}

TEST(PersistentEntryTest, FailedReadIsNeverWrittenOverUntilTakenOver) {
  MemoryStore store;
  store.put("k", "precious");
  store.failReads = true;
  PersistentEntry entry(store, "k");
  EXPECT_EQ(entry.read(), std::nullopt);
  // The store can be read again from here, yet the write is still held back: what counts is the
  // entry's own failed read, not the store's present state.
  store.failReads = false;
  const auto held = entry.write("default");
  ASSERT_FALSE(held.ok());
  EXPECT_EQ(held.error(), EntryWriteProblem::unread);
  EXPECT_EQ(store.peek("k"), "precious");
  entry.takeOver();
  EXPECT_TRUE(entry.write("mine").ok());
  EXPECT_EQ(store.peek("k"), "mine");
}

TEST(PersistentEntryTest, RefusedWriteSaysSo) {
  MemoryStore store;
  PersistentEntry entry(store, "k");
  (void)entry.read();  // no entry: the write may go
  store.failWrites = true;
  const auto refused = entry.write("x");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), EntryWriteProblem::refused);
}

TEST(ResultTest, HoldsAValueOrTheReason) {
  Result<int, std::string> good = 4;
  Result<int, std::string> bad = Failure{std::string("why")};
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 4);
  EXPECT_EQ(bad.valueOr(7), 7);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "why");
  Result<void, std::string> done;
  Result<void, std::string> failed = Failure{"because"};
  EXPECT_TRUE(done.ok());
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "because");
}

}  // namespace
}  // namespace quillby
