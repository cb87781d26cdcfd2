/*
 * Checks that replacing or rewriting a set of stored entries is all or nothing, even when the
 * program dies between two writes. The tests seed a MemoryStore, run replaceEntries or
 * rewriteEntries, some through a store that dies, refuses or skips writes, then call
 * finishInterruptedReplace as the next start would and compare what the disk holds. The journal,
 * one text under kReplacingKey, carries the new entries from the first run to the second, and an
 * empty journal counts as none. Two further tests cover the size arithmetic that decides whether
 * an import fits.
 */
#include "core/records_journal.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "host/fake/killed_store.h"
#include "host/fake/memory_store.h"

namespace quillby {

// Shows an entry in a failure message.
void PrintTo(const StoredEntry& e, std::ostream* os) { *os << e.key << "=" << e.text; }

namespace {

// Each text differs from the one under the same key in kNew, so a mix of old and new matches
// neither list. The values also pass the import's checks (streak 1, best 2, total 3), which the
// test of those checks relies on when it expects kOld to be completed.
const std::vector<StoredEntry> kOld = {
    {"quillby-stats", R"({"streak":1,"best":2,"totalSessions":3})"},
    {"quillby-care", R"({"dailyGoal":3,"sessionLog":{"2026-03-06":1}})"},
    {"quillby-breed", "ginger"},
};
const std::vector<StoredEntry> kNew = {
    {"quillby-stats", R"({"streak":0,"best":40,"totalSessions":4000})"},
    {"quillby-care", R"({"dailyGoal":5,"sessionLog":{"2025-01-01":9}})"},
    {"quillby-breed", "midnight"},
    // An entry a later records document may carry: the journal is not tied
    // to a fixed set.
    {"quillby-settings", R"({"focusMinutes":30})"},
};

// Seeds with put rather than setItem, so the seeding is not counted: tests that expect
// writeAttempts() or writes() to be 0 call this first.
void put(MemoryStore& store, const std::vector<StoredEntry>& entries) {
  for (const StoredEntry& e : entries) store.put(e.key, e.text);
}

std::vector<StoredEntry> read(MemoryStore& store, const std::vector<StoredEntry>& like) {
  std::vector<StoredEntry> found;
  for (const StoredEntry& e : like) found.push_back({e.key, store.peek(e.key).value_or("<none>")});
  return found;
}

TEST(RecordsJournal, AKillAfterAnyWriteLeavesTheNextStartAllOldOrAllNew) {
  std::vector<StoredEntry> oldWithNoSettings = kOld;
  oldWithNoSettings.push_back({"quillby-settings", "<none>"});
  int sawOld = 0;
  int sawNew = 0;
  // Replacing with kNew takes six writes: the journal, four entries, then emptying the journal.
  // With kept at 0 the journal itself is lost and the old entries stand; 1 to 5 leave a full
  // journal for the next start to carry out; 6 is a replace that ran to its end.
  for (int kept = 0; kept <= 6; ++kept) {
    SCOPED_TRACE(kept);
    MemoryStore disk;
    put(disk, kOld);
    KilledStore dying(disk, kept);
    (void)replaceEntries(dying, kNew);
    // The next start.
    (void)finishInterruptedReplace(disk);
    const auto found = read(disk, kNew);
    const bool isOld = found == oldWithNoSettings;
    const bool isNew = found == kNew;
    EXPECT_TRUE(isOld || isNew);
    sawOld += isOld;
    sawNew += isNew;
    const auto journal = disk.peek(std::string(kReplacingKey));
    // The message is evaluated only when the expectation fails, and that takes a journal that is
    // present, so *journal does not read an empty optional.
    EXPECT_TRUE(!journal || journal->empty()) << *journal;
  }
  EXPECT_EQ(sawOld, 1) << "only a kill before the journal is written keeps the old";
  EXPECT_EQ(sawNew, 6);
}

TEST(RecordsJournal, AReplaceLeavesNoJournalAndEveryEntryNew) {
  MemoryStore store;
  put(store, kOld);
  EXPECT_TRUE(replaceEntries(store, kNew).ok());
  EXPECT_EQ(read(store, kNew), kNew);
  // The journal is emptied, not removed, so peek finds an empty text here, and the next start must
  // take that for no journal.
  EXPECT_EQ(store.peek(std::string(kReplacingKey)), "");
  EXPECT_EQ(finishInterruptedReplace(store), JournalFinish::none);
}

// A store that refuses one write: the given key with the given text.
class RefusingStore final : public KeyValueStore {
 public:
  // Keeps a reference to disk, which therefore has to outlive this store.
  RefusingStore(MemoryStore& disk, std::string key, std::string text)
      : m_disk(disk), m_key(std::move(key)), m_text(std::move(text)) {}
  ItemRead getItem(std::string_view key) override { return m_disk.getItem(key); }
  Result<void, StoreProblem> setItem(std::string_view key, std::string_view value) override {
    // With an empty m_text any non-empty text for the key is refused, while emptying the key still
    // works. With a text given, that text alone is refused, so the entry's old text can still be
    // written back.
    if (key == m_key && (m_text.empty() ? !value.empty() : value == m_text)) return Failure{StoreProblem::full};
    return m_disk.setItem(key, value);
  }

 private:
  MemoryStore& m_disk;
  std::string m_key;
  std::string m_text;
};

// The refusal comes at different depths: before anything is written, after one entry is new, and
// after three are. replaceEntries has to put the old texts back itself before it returns the
// failure, because the next start is expected to find nothing to finish.
TEST(RecordsJournal, ARefusedWriteKeepsTheOldEntries) {
  const struct {
    const char* name;
    std::string key;
    std::string text;  // empty: any text but the empty one
  } cases[] = {
      {"the journal refused", std::string(kReplacingKey), ""},
      {"the second entry refused", "quillby-care", kNew[1].text},
      {"the last entry refused", "quillby-settings", kNew[3].text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore disk;
    put(disk, kOld);
    RefusingStore store(disk, c.key, c.text);
    EXPECT_EQ(replaceEntries(store, kNew), Failure{StoreProblem::full});
    // The next start changes nothing either.
    EXPECT_EQ(finishInterruptedReplace(disk), JournalFinish::none);
    std::vector<StoredEntry> expected = kOld;
    // Settings were absent before the replace and must be absent after it, not left behind as an
    // empty text.
    expected.push_back({"quillby-settings", "<none>"});
    EXPECT_EQ(read(disk, kNew), expected);
  }
}

TEST(RecordsJournal, AStoreThatCannotBeReadIsNotWritten) {
  MemoryStore store;
  put(store, kOld);
  store.failReads = true;
  EXPECT_EQ(replaceEntries(store, kNew), Failure{StoreProblem::unreadable});
  // The old texts are needed to undo a refused write, so failing to read them has to stop the
  // replace before its first write, the journal included.
  EXPECT_EQ(store.writeAttempts(), 0);
}

// Each journal has one thing wrong and is dropped whole, with no entry applied. The one cut short
// lacks its two closing braces; the one naming quillby-replacing would write over the journal
// while it is being applied. Discarding also empties the journal, so the following start does not
// meet it again.
TEST(RecordsJournal, AJournalThisProgramDidNotWriteIsDiscardedAndTheEntriesKept) {
  const struct {
    const char* name;
    std::string journal;
  } cases[] = {
      {"cut short", R"({"format":"quillby-replacing","entries":{"quillby-stats":"{}")"},
      {"not JSON", "garbage"},
      {"another format", R"({"format":"other","entries":{"quillby-stats":"{}"}})"},
      {"an entry not text", R"({"format":"quillby-replacing","entries":{"quillby-stats":{}}})"},
      {"no entries", R"({"format":"quillby-replacing","entries":{}})"},
      {"a key that is not ours", R"({"format":"quillby-replacing","entries":{"other":"x"}})"},
      {"the journal's own key", R"({"format":"quillby-replacing","entries":{"quillby-replacing":"x"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    put(store, kOld);
    store.put(std::string(kReplacingKey), c.journal);
    EXPECT_EQ(finishInterruptedReplace(store), JournalFinish::discarded);
    EXPECT_EQ(read(store, kOld), kOld);
    EXPECT_EQ(store.peek(std::string(kReplacingKey)), "");
  }
}

// A journal holds an import's entries, so it passes the import's value
// checks before any is written. A text that does not read as its record at
// all passes as it is: a rewrite of the store's own texts carries one.
TEST(RecordsJournal, AJournalIsAppliedOnlyWhereItsValuesPassTheImportsChecks) {
  const struct {
    const char* name;
    std::vector<StoredEntry> entries;
    JournalFinish finish;
  } cases[] = {
      {"the program's own values", kOld, JournalFinish::completed},
      {"a goal written as text", {{"quillby-care", R"({"dailyGoal":"3"})"}}, JournalFinish::discarded},
      {"a fractional goal", {{"quillby-care", R"({"dailyGoal":3.5})"}}, JournalFinish::discarded},
      {"a day's count as text", {{"quillby-care", R"({"sessionLog":{"2026-03-01":"1"}})"}}, JournalFinish::discarded},
      {"a streak above the best", {{"quillby-stats", R"({"streak":9,"best":2,"totalSessions":9})"}},
       JournalFinish::discarded},
      {"a focus length out of range", {{"quillby-settings", R"({"focusMinutes":500})"}}, JournalFinish::discarded},
      {"a day after today", {{"quillby-care", R"({"sessionLog":{"2027-01-01":1}})"}}, JournalFinish::completed},
      {"a care text that does not read", {{"quillby-care", R"({"dailyGoal":3-)"}}, JournalFinish::completed},
      {"a breed the catalogue lacks", {{"quillby-breed", "tiger"}}, JournalFinish::completed},
  };
  // Today is fixed and ginger is the one known breed, so the outcome depends on neither the clock
  // nor the real catalogue. The day in 2027 and the tiger are still expected to complete: this
  // check does not refuse a journal for either.
  const JournalCheck check = [](const std::vector<StoredEntry>& entries) {
    return journalValuesAcceptable(entries, "2026-03-07", [](std::string_view id) { return id == "ginger"; });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    put(store, kOld);
    // The program's own writer builds the journal, so its form is right and the outcome turns on
    // the values alone.
    store.put(std::string(kReplacingKey), replaceJournalText(c.entries));
    EXPECT_EQ(finishInterruptedReplace(store, check), c.finish);
    if (c.finish == JournalFinish::completed) {
      EXPECT_EQ(read(store, c.entries), c.entries);
    } else {
      EXPECT_EQ(read(store, kOld), kOld);
    }
    EXPECT_EQ(store.peek(std::string(kReplacingKey)), "");
  }
}

// A store that fails is not a bad journal, so the journal has to survive it: it may hold the only
// copy of entries not yet applied. The same journal is tried with reads failing, then with writes
// refused, and is completed once both work.
TEST(RecordsJournal, AJournalThatCannotBeReadOrFinishedIsKeptForTheNextStart) {
  MemoryStore store;
  put(store, kOld);
  // Killed once the journal is written.
  KilledStore dying(store, 1);
  (void)replaceEntries(dying, kNew);
  const auto journal = store.peek(std::string(kReplacingKey));
  ASSERT_TRUE(journal && !journal->empty());

  store.failReads = true;
  EXPECT_EQ(finishInterruptedReplace(store), Failure{StoreProblem::unreadable});
  store.failReads = false;
  store.failWrites = true;
  store.refusal = StoreProblem::full;
  EXPECT_EQ(finishInterruptedReplace(store), Failure{StoreProblem::full});
  EXPECT_EQ(store.peek(std::string(kReplacingKey)), journal);
  store.failWrites = false;
  EXPECT_EQ(finishInterruptedReplace(store), JournalFinish::completed);
  EXPECT_EQ(read(store, kNew), kNew);
}

// A text that fits Latin-1 takes one byte a character; any other takes two bytes for each UTF-16
// unit. The accented word is 5 bytes in UTF-8 but counts 4, and the euro sign with its 5 is two
// units, so 4. That 5 stands in its own literal because \xac5 would be read as a single escape.
TEST(RecordsJournal, TextsAreCountedAsWebKitCountsThem) {
  const struct {
    const char* name;
    std::string text;
    std::size_t bytes;
  } cases[] = {
      {"ASCII", "ginger", 6},
      {"Latin-1", "caf\xc3\xa9", 4},
      {"beyond Latin-1", "\xe2\x82\xac" "5", 4},
      {"a pair of surrogates", "\xf0\x9f\x98\x80", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(storedBytes(c.text), c.bytes);
  }
}

TEST(RecordsJournal, AnImportFitsOnlyWithItsJournalBesideIt) {
  auto entriesOf = [](std::size_t careBytes) {
    return std::vector<StoredEntry>{{"quillby-stats", "{}"}, {"quillby-care", std::string(careBytes, 'x')},
                                    {"quillby-breed", "snowy"}};
  };
  // The journal repeats the new texts, so an import needs about twice its size. At half - 200 the
  // two copies of the care text leave some 400 bytes for the keys, the short entries and the
  // journal's own wording; at half the two copies alone use up the limit.
  const std::size_t half = (kStoreQuotaBytes - kStoreHeadroomBytes) / 2;
  EXPECT_TRUE(replaceFits(entriesOf(half - 200), {}));
  EXPECT_FALSE(replaceFits(entriesOf(half), {}));
  // The old texts stand until their entry is replaced.
  EXPECT_FALSE(replaceFits(entriesOf(1000), entriesOf(kStoreQuotaBytes - kStoreHeadroomBytes)));
  EXPECT_TRUE(replaceFits(entriesOf(1000), entriesOf(half)));
}


TEST(RecordsJournal, ARewriteCutAfterAnyWriteLeavesEveryEntryWhole) {
  // The bound is the number of writes in a rewrite: the journal, two for each entry, then emptying
  // the journal, which makes 2 + 2 * 3 = 8 for kOld.
  for (int kept = 0; kept <= 2 + 2 * static_cast<int>(kOld.size()); ++kept) {
    SCOPED_TRACE(kept);
    MemoryStore disk;
    put(disk, kOld);
    KilledStore dying(disk, kept);
    (void)rewriteEntries(dying, kOld);
    // The next start.
    (void)finishInterruptedReplace(disk);
    EXPECT_EQ(read(disk, kOld), kOld);
    const auto journal = disk.peek(std::string(kReplacingKey));
    EXPECT_TRUE(!journal || journal->empty()) << *journal;
  }
}

// WebKit's storage process as a page meets it: its copy in memory took
// texts its disk never got, and it skips a write that leaves an entry as
// its copy holds it.
class SkippingStore final : public KeyValueStore {
 public:
  explicit SkippingStore(MemoryStore& disk) : m_disk(disk) {}
  ItemRead getItem(std::string_view key) override {
    auto it = memory.find(std::string(key));
    // Memory hides the disk, so a reader cannot tell that the disk holds an older text or none.
    return it != memory.end() ? ItemRead(std::optional<std::string>(it->second)) : m_disk.getItem(key);
  }
  Result<void, StoreProblem> setItem(std::string_view key, std::string_view value) override {
    // Reports success although nothing reaches the disk. To get a text through that memory already
    // holds, a rewrite has to store a different text under the key first, hence its two writes for
    // each entry.
    if (getItem(key) == std::optional<std::string>(value)) return {};
    memory[std::string(key)] = std::string(value);
    return m_disk.setItem(key, value);
  }
  // Public so that a test can place texts here that the disk never got.
  std::map<std::string, std::string> memory;

 private:
  MemoryStore& m_disk;
};

TEST(RecordsJournal, ARewriteReachesADiskThatMissedTextsTheStoreHoldsInMemory) {
  MemoryStore disk;
  put(disk, kOld);
  SkippingStore store(disk);
  for (const StoredEntry& e : kNew) store.memory[e.key] = e.text;
  ASSERT_TRUE(rewriteEntries(store, kNew));
  EXPECT_EQ(read(disk, kNew), kNew);
  EXPECT_EQ(disk.peek(std::string(kReplacingKey)), "");
}

TEST(RecordsJournal, ARefusedRewriteSaysSo) {
  MemoryStore store;
  put(store, kOld);
  store.failWrites = true;
  EXPECT_FALSE(rewriteEntries(store, kOld));
  EXPECT_EQ(read(store, kOld), kOld);
  store.failWrites = false;
  EXPECT_TRUE(rewriteEntries(store, {}));
  // An empty list needs no journal and so no write. The count also shows that writes() leaves out
  // the refused writes above.
  EXPECT_EQ(store.writes(), 0);
}

}  // namespace
}  // namespace quillby
