/*
 * Fills a store in memory, lets a record read it while it is built, and then checks which later
 * changes reach the store. A format for bare text tries out the rules of the record alone: what a
 * start reads, what holds writes back and what lifts that hold. The same sequence then runs
 * through the timer, the care model, the settings and the session log, with an imported entry. A
 * read failure has to be switched on before the owner is built and off again before the change.
 * The last tests check the range of stored whole numbers and the two states of a result.
 */
#include "core/stored_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "core/care.h"
#include "core/focus_timer.h"
#include "core/session_log.h"
#include "core/timer_settings.h"
#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"

namespace quillby {
namespace {

// A record of bare text, of the kind any text is, but "bad".
struct TextFormat {
  using Value = std::string;
  // The tests fill and inspect the entry under the literal "k", so the two must stay equal.
  static constexpr std::string_view kKey = "k";
  // The empty text passes this check too; that it reads as no record is a rule of the record
  // itself, not of the format.
  static bool shape(std::string_view text) { return text != "bad"; }
  // Differs from the texts the tests put in the store, so a value of "default" shows that the
  // record fell back.
  Value none() const { return "default"; }
  Value read(std::string_view text) const { return std::string(text); }
  // Gives back exactly what read() took, so the stored text can be compared directly with the
  // value that was set.
  std::string write(const Value& value) const { return value; }
};

using TextRecord = StoredRecord<TextFormat>;

TEST(StoredRecordTest, EmptyTextAndNoEntryAndFailedReadAllReadAsNone) {
  // The "failed" row has good text in the store, yet shows the default and is marked unread. Only
  // the text that was read and rejected is handed out as damaged.
  const struct {
    const char* name;
    std::optional<std::string> stored;
    bool failReads;
    std::string value;
    bool found;
    bool unread;
    std::optional<std::string> damaged;
  } cases[] = {
      {"text", "abc", false, "abc", true, false, std::nullopt},
      {"empty", "", false, "default", false, false, std::nullopt},
      {"none", std::nullopt, false, "default", false, false, std::nullopt},
      {"failed", "abc", true, "default", false, true, std::nullopt},
      {"not of its kind", "bad", false, "default", false, false, "bad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    if (c.stored) store.put("k", *c.stored);
    // Set before the record is built, because the constructor does the reading.
    store.failReads = c.failReads;
    TextRecord record(store);
    EXPECT_EQ(record.value(), c.value);
    EXPECT_EQ(record.found(), c.found);
    EXPECT_EQ(record.unread(), c.unread);
    EXPECT_EQ(record.damaged(), c.damaged);
    // Either reason holds writes back. An empty or missing entry gives neither, so a new record
    // can be written at once.
    EXPECT_EQ(record.heldBack(), c.unread || c.damaged);
  }
}

// What lifts the hold of a failed read or an unreadable text, and what does
// not: after each step, whether a change of the owner's reaches the store.
TEST(StoredRecordTest, OnlyATakeOverLiftsTheHold) {
  enum class Step { none, choose, replaceValue, replaceText, afreshAsShown, afreshEmptied };
  // The two holds differ for choose: after a failed read it writes "mine" at once, but over
  // unreadable text it waits and "bad" stays. replace lifts the hold without writing, so the old
  // text is still there until the next change. Starting afresh writes immediately, either the
  // value shown, "default", or the empty text.
  const struct {
    const char* name;
    bool failRead;
    Step step;
    // What the store holds after the step, and after a change that follows.
    std::string afterStep;
    std::string afterChange;
  } cases[] = {
      {"failed read, nothing", true, Step::none, "precious", "precious"},
      {"failed read, the user's choice", true, Step::choose, "mine", "changed"},
      {"failed read, replaced", true, Step::replaceValue, "precious", "changed"},
      {"failed read, replaced by text", true, Step::replaceText, "precious", "changed"},
      {"failed read, afresh as shown", true, Step::afreshAsShown, "default", "changed"},
      {"failed read, afresh emptied", true, Step::afreshEmptied, "", "changed"},
      {"unreadable, nothing", false, Step::none, "bad", "bad"},
      {"unreadable, the user's choice waits", false, Step::choose, "bad", "bad"},
      {"unreadable, replaced", false, Step::replaceValue, "bad", "changed"},
      {"unreadable, replaced by text", false, Step::replaceText, "bad", "changed"},
      {"unreadable, afresh as shown", false, Step::afreshAsShown, "default", "changed"},
      {"unreadable, afresh emptied", false, Step::afreshEmptied, "", "changed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    store.put("k", c.failRead ? "precious" : "bad");
    store.failReads = c.failRead;
    TextRecord record(store);
    // Only the first read fails. From here on the store works, so a change that does not arrive
    // was stopped by the record's own hold.
    store.failReads = false;
    switch (c.step) {
      case Step::none: break;
      case Step::choose: (void)record.choose("mine"); break;
      // A std::string selects the overload for a value, and the string_view in the next case the
      // one for stored text.
      case Step::replaceValue: record.replace(std::string("imported")); break;
      case Step::replaceText: record.replace(std::string_view("imported")); break;
      case Step::afreshAsShown: (void)record.startAfresh(Afresh::asShown); break;
      case Step::afreshEmptied: (void)record.startAfresh(Afresh::emptied); break;
    }
    EXPECT_EQ(store.peek("k"), c.afterStep);
    const auto change = record.set("changed");
    EXPECT_EQ(change.ok(), c.afterChange == "changed");
    // Both kinds of hold give the same error, also where the text was read but not accepted.
    if (!change.ok()) EXPECT_EQ(change.error(), EntryWriteProblem::unread);
    EXPECT_EQ(store.peek("k"), c.afterChange);
    // The value in memory follows the change even while the write is held back.
    EXPECT_EQ(record.value(), "changed");
  }
}

TEST(StoredRecordTest, ReplaceTakesTheRecordAsAStartReadsIt) {
  const struct {
    const char* name;
    std::string text;
    std::string value;
  } cases[] = {
      {"text", "imported", "imported"},
      {"the empty text is no record", "", "default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    TextRecord record(store);
    // Stored directly, past the record that is already built, as an import would do it. The writes
    // are counted after this, so that only a write by replace would show.
    store.put("k", c.text);
    const int writes = store.writes();
    record.replace(std::string_view(c.text));
    EXPECT_EQ(record.value(), c.value);
    // The entry already holds it.
    EXPECT_EQ(store.writes(), writes);
  }
}

TEST(StoredRecordTest, RefusedWriteSaysSo) {
  MemoryStore store;
  TextRecord record(store);  // no entry: the write may go
  store.failWrites = true;
  const auto refused = record.set("x");
  ASSERT_FALSE(refused.ok());
  // Tells a write the store turned down from one the record held back itself, which would be
  // unread.
  EXPECT_EQ(refused.error(), EntryWriteProblem::refused);
  EXPECT_EQ(record.value(), "x");
}

// Every owner of a stored record, held back by a failed read or by text
// that is no record, takes over an entry an import has just stored, so that
// the user's next change is written; without the takeover the change is
// held back (but for the settings after a failed read: a change of the
// user's own replaces settings that could not be read at all).
TEST(StoredRecordOwnersTest, AnImportedEntryIsTakenOverSoThatChangesAreWritten) {
  // Starts the owner, takes over the imported entry where `replace` says so,
  // and makes a change of the user's.
  using Run = std::function<void(MemoryStore&, ManualClock&, const std::string& imported, bool replace)>;
  const Run runTimer = [](MemoryStore& store, ManualClock& clock, const std::string& imported, bool replace) {
    // The constructor does the read that may fail. The failure is lifted only afterwards, and the
    // import is stored behind the owner's back, so that without replaceStored the timer knows
    // nothing of it.
    FocusTimer timer(store, clock, clock);
    store.failReads = false;
    store.put(std::string(kStatsKey), imported);
    if (replace) timer.replaceStored(readStoredStats(imported));
    timer.start();
    // A whole focus has to pass, since it is its completion that changes the counters and calls
    // for a write.
    clock.advance(kFocusSeconds * 1000.0);
  };
  const Run runCare = [](MemoryStore& store, ManualClock& clock, const std::string& imported, bool replace) {
    CareModel care(store, clock);
    store.failReads = false;
    store.put(std::string(kCareKey), imported);
    // Parsing needs the day as well as the text, so the model is asked for its own day key.
    if (replace) care.replaceRecord(parseCareRecord(imported, care.todayKey()));
    care.setDailyGoal(5);
  };
  const Run runSettings = [](MemoryStore& store, ManualClock&, const std::string& imported, bool replace) {
    SettingsModel settings(store);
    store.failReads = false;
    store.put(std::string(kSettingsKey), imported);
    if (replace) settings.replaceStored(imported);
    TimerSettings next = settings.settings();
    // 45 differs from both the imported 30 and the default 25, so there is something to write
    // whether or not the entry was taken over.
    next.focusMinutes = 45;
    settings.change(next);
  };
  const Run runSessions = [](MemoryStore& store, ManualClock& clock, const std::string& imported, bool replace) {
    SessionLogModel sessions(store, clock);
    store.failReads = false;
    store.put(std::string(kSessionsKey), imported);
    if (replace) sessions.replaceStored(imported);
    sessions.recordFocus(25, "after");
  };
  const struct {
    const char* name;
    std::string_view key;
    Run run;
    std::string imported;
    bool failedRead;
    bool heldWithoutTakeover;
  } cases[] = {
      {"counters, failed read", kStatsKey, runTimer, R"({"streak":1,"best":7,"totalSessions":40})", true, true},
      {"counters, no record", kStatsKey, runTimer, R"({"streak":1,"best":7,"totalSessions":40})", false, true},
      {"care, failed read", kCareKey, runCare, R"({"treats":4,"lastEvaluatedDate":"2026-03-07"})", true, true},
      {"care, no record", kCareKey, runCare, R"({"treats":4,"lastEvaluatedDate":"2026-03-07"})", false, true},
      {"settings, failed read", kSettingsKey, runSettings, R"({"focusMinutes":30})", true, false},
      {"settings, no record", kSettingsKey, runSettings, R"({"focusMinutes":30})", false, true},
      {"sessions, failed read", kSessionsKey, runSessions, R"({"focuses":[["2026-03-07","09:00",25,"mine"]]})", true,
       true},
      {"sessions, no record", kSessionsKey, runSessions, R"({"focuses":[["2026-03-07","09:00",25,"mine"]]})",
       false, true},
  };
  for (const auto& c : cases) {
    for (const bool replace : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (replace ? ", taken over" : ", not taken over"));
      MemoryStore store;
      ManualClock clock(CivilDate{2026, 3, 7});
      const std::string key(c.key);
      // For a failed read the good text is there but cannot be read. Otherwise the entry is valid
      // JSON, but an array, which is no record for these owners.
      store.put(key, c.failedRead ? c.imported : "[\"no record\"]");
      store.failReads = c.failedRead;
      c.run(store, clock, c.imported, replace);
      const bool held = !replace && c.heldWithoutTakeover;
      // The entry equals the import exactly when the owner's change did not get through, so
      // equality is expected only for a held change.
      EXPECT_EQ(store.peek(key) == c.imported, held) << store.peek(key).value_or("<none>");
    }
  }
}

TEST(StoredMemberTest, WholeNumbersInRangeOnly) {
  // Both bounds, 1 and 9, are inside the range. A number in quotes is not converted, and a value
  // outside the range is dropped, not moved to the nearest bound.
  const struct {
    const char* name;
    std::optional<json::Value> member;
    std::optional<int> read;
  } cases[] = {
      {"missing", std::nullopt, std::nullopt},
      {"least", json::Value::number(1), 1},
      {"most", json::Value::number(9), 9},
      {"below", json::Value::number(0), std::nullopt},
      {"above", json::Value::number(10), std::nullopt},
      {"fractional", json::Value::number(2.5), std::nullopt},
      {"text", json::Value::string("3"), std::nullopt},
      {"null", json::Value(), std::nullopt},
      {"true", json::Value::boolean(true), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null pointer stands for a missing member, which is not the same input as the JSON null in
    // the table, though both read as nothing.
    EXPECT_EQ(storedWhole(c.member ? &*c.member : nullptr, 1, 9), c.read);
  }
}

TEST(ResultTest, HoldsAValueOrTheReason) {
  Result<int, std::string> good = 4;
  // Failure marks the reason, so that it cannot be mistaken for a value even where both have the
  // same type.
  Result<int, std::string> bad = Failure{std::string("why")};
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 4);
  EXPECT_EQ(bad.valueOr(7), 7);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "why");
  // With no value to hold, a default-constructed result counts as success.
  Result<void, std::string> done;
  Result<void, std::string> failed = Failure{"because"};
  EXPECT_TRUE(done.ok());
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "because");
}

}  // namespace
}  // namespace quillby
