/*
 * Checks the log of focuses: adding to it, reading stored text without losing what cannot be read,
 * folding old days into totals, and carrying it through export, import and replace.
 * SessionLogModel reads and folds the stored log as it is built and writes it when a focus is
 * recorded, so the tests fill the store before they build a model. Text the model could not take
 * in is left alone in the store while new focuses live in memory. The last tests send the log
 * through RecordsTransfer and the journal, where it has to change together with the stats, care
 * and breed.
 */
#include "core/session_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/care.h"
#include "core/json.h"
#include "core/records.h"
#include "core/records_journal.h"
#include "core/records_transfer.h"
#include "host/fake/fake_files.h"
#include "host/fake/killed_store.h"
#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"
#include "host/fake/recording_shell_link.h"

namespace quillby {
namespace {

const std::string kLogKey(kSessionsKey);

TEST(SessionLogTest, CompletedFocusesAreAppendedWithDayStartMinutesAndIntent) {
  MemoryStore store;
  ManualClock clock(CivilDate{2026, 3, 7}, 10, 0);
  SessionLogModel model(store, clock);
  // Nothing is written before there is something to log.
  EXPECT_EQ(store.peek(kLogKey), std::nullopt);
  int changes = 0;
  model.setOnChange([&changes] { ++changes; });

  // The start is worked out backwards from the end: 10:00 less 25 minutes is 09:35.
  model.recordFocus(25, "thesis");
  // Ended two seconds ago, as a late tick finds it.
  model.recordFocus(50, "  read\tpapers ", 2000);
  model.recordFocus(25, "");
  EXPECT_EQ(changes, 3);
  // Focuses stay in the order they were recorded, even though the second one began earlier than
  // the first.
  EXPECT_EQ(store.peek(kLogKey), R"({"focuses":[["2026-03-07","09:35",25,"thesis"],)"
                              R"(["2026-03-07","09:09",50,"read papers"],["2026-03-07","09:35",25,""]],"folded":[]})");
  // The latest intent comes first, and the focus without an intent adds no empty entry to the
  // list.
  EXPECT_EQ(recentIntents(model.log(), 5), (std::vector<std::string>{"read papers", "thesis"}));
}

TEST(SessionLogTest, AFocusThatEndedBeforeMidnightCountsForThatDay) {
  MemoryStore store;
  ManualClock clock(CivilDate{2026, 3, 8}, 0, 0);
  clock.setLocalTime(CivilDate{2026, 3, 8}, 0, 0, 30);
  SessionLogModel model(store, clock);
  // At 00:00:30 on the 8th, an end 60 seconds ago is 23:59:30 on the 7th, and 25 minutes before
  // that is 23:34:30. Taking the day from the clock as it stands would log the focus a day late.
  model.recordFocus(25, "late", 60'000);
  ASSERT_EQ(model.log().focuses.size(), 1u);
  EXPECT_EQ(model.log().focuses[0].day, "2026-03-07");
  EXPECT_EQ(model.log().focuses[0].start, "23:34");
}

TEST(SessionLogTest, IntentsAreOneLineOfAtMostFortyCharacters) {
  // Line breaks turn into spaces one for one, so "\r\n" leaves two. Trimming also follows the cut:
  // 39 letters and " yz" are cut to 40 characters, the last of them a space, which then goes and
  // leaves 39.
  const struct {
    const char* name;
    std::string typed;
    std::string kept;
  } cases[] = {
      {"plain", "thesis", "thesis"},
      {"trimmed", "  thesis  ", "thesis"},
      {"line breaks", "a\nb\r\nc", "a b  c"},
      {"only spaces", "   ", ""},
      {"cut at forty", std::string(45, 'x'), std::string(40, 'x')},
      // Forty characters of two bytes each: cut between characters.
      {"cut between characters", std::string(42 * 2, '\0'), ""},
      {"cut then trimmed", std::string(39, 'x') + " yz", std::string(39, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string typed = c.typed;
    std::string kept = c.kept;
    // The strings in this row of the table are only placeholders and are filled in here: 42
    // characters of two bytes go in and 40 come out, 80 bytes in all. A cut by bytes would keep
    // just 20 of them.
    if (std::string(c.name) == "cut between characters") {
      typed.clear();
      for (int i = 0; i < 42; ++i) typed += "\xC3\xA9";  // é
      for (int i = 0; i < 40; ++i) kept += "\xC3\xA9";
    }
    EXPECT_EQ(cleanIntent(typed), kept);
    EXPECT_LE(intentLength(cleanIntent(typed)), kMaxIntentChars);
  }
}

TEST(SessionLogTest, StoredItemsAreCheckedAndWhatCannotBeReadIsKeptAsItWas) {
  const std::string stored =
      R"({"focuses":[["2026-03-07","09:00",25,"ok"],)"
      R"(["2026-03-07","9:00",25,"bad start"],["2026-02-30","09:00",25,"bad day"],)"
      R"(["2026-03-07","09:00",0,"no minutes"],["2026-03-07","09:00",2.5,"part minutes"],)"
      R"(["2026-03-07","09:00",25,null],["2026-03-07","09:00",25,"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"],)"
      R"({"day":"2026-03-07"},["2026-03-07","10:00",30,"later",{"kept":true}]],)"
      R"("folded":[["2024-01-01",null,30],["2024-01-01","x",-1]],"future":{"a":1}})";
  const SessionLog log = parseSessionLog(stored);
  ASSERT_EQ(log.focuses.size(), 2u);
  EXPECT_EQ(log.focuses[0].intent, "ok");
  EXPECT_EQ(log.focuses[1].minutes, 30);
  // Of nine items two are read: the first, and the last one despite its unknown fifth element. The
  // other seven are set aside as they were, among them a start without its leading zero, 30
  // February, 0 and 2.5 minutes, a null intent and an object in place of a list.
  EXPECT_EQ(log.keptFocuses.size(), 7u);
  // A null intent is allowed in a folded item, where it stands for several intents added together,
  // but not in a single focus. The item with -1 minutes is the one set aside.
  EXPECT_EQ(log.folded.size(), 1u);
  EXPECT_EQ(log.keptFolded.size(), 1u);
  EXPECT_FALSE(sessionLogRead(log));
  // The sum takes in the two readable focuses and the readable folded item; items set aside add
  // nothing.
  EXPECT_EQ(totalFocusMinutes(log), 25 + 30 + 30);
  // Everything comes back; a later program's members with it.
  const auto again = json::parse(serializeSessionLog(log));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->find("focuses")->size(), 9u);
  // The focus was read, yet it is written back with the fifth element it came with.
  EXPECT_EQ(json::stringify(again->find("focuses")->at(8)), R"(["2026-03-07","10:00",30,"later",{"kept":true}])");
  EXPECT_EQ(json::stringify(*again->find("future")), R"({"a":1})");
  EXPECT_EQ(again->find("folded")->size(), 2u);
}

TEST(SessionLogTest, StoredTextThatIsNoLogGivesTheEmptyLog) {
  for (const char* text : {"not json", "[]", "null", "42", R"("text")", "{}"}) {
    SCOPED_TRACE(text);
    const SessionLog log = parseSessionLog(text);
    EXPECT_TRUE(log.focuses.empty());
    EXPECT_TRUE(log.folded.empty());
  }
  // A list that is not an array stays until a focus takes its place.
  MemoryStore store;
  store.put(kLogKey, R"({"focuses":"odd","folded":7})");
  ManualClock clock(CivilDate{2026, 3, 7});
  SessionLogModel model(store, clock);
  EXPECT_EQ(serializeSessionLog(model.log()), R"({"focuses":"odd","folded":7})");
  // Recording needs a real list of focuses, so the odd text gives way, while the equally odd
  // "folded" value is left as it was. The clock stands at noon here, since 12:00 less 25 minutes
  // is the 11:35 expected below.
  model.recordFocus(25, "");
  EXPECT_EQ(store.peek(kLogKey), R"({"focuses":[["2026-03-07","11:35",25,""]],"folded":7})");
}

TEST(SessionLogTest, TextThatIsNoObjectIsNeverWrittenOver) {
  for (const char* text : {"not json", "[]", "42"}) {
    SCOPED_TRACE(text);
    MemoryStore store;
    store.put(kLogKey, text);
    ManualClock clock(CivilDate{2026, 3, 7});
    SessionLogModel model(store, clock);
    model.recordFocus(25, "new");
    EXPECT_EQ(store.peek(kLogKey), text);
    // The focus is kept in memory for this run, though the store still holds the old text.
    EXPECT_EQ(model.log().focuses.size(), 1u);
  }
}

TEST(SessionLogTest, AFailedReadIsNeverWrittenOver) {
  MemoryStore store;
  store.put(kLogKey, R"({"focuses":[["2026-03-06","09:00",25,"precious"]]})");
  store.failReads = true;
  ManualClock clock(CivilDate{2026, 3, 7});
  SessionLogModel model(store, clock);
  // Reads work again before the focus is recorded, so what holds the write back is the model
  // remembering its failed first read, not the state of the store now.
  store.failReads = false;
  model.recordFocus(25, "new");
  EXPECT_EQ(store.peek(kLogKey), R"({"focuses":[["2026-03-06","09:00",25,"precious"]]})");
  EXPECT_EQ(model.log().focuses.size(), 1u);
  // An import is the user's own choice, and is stored.
  model.replaceStored(R"({"focuses":[["2026-03-07","09:00",25,"mine"]]})");
  model.recordFocus(25, "after");
  // The two are "mine" from the import and "after". The focus named "new", held only in memory
  // until then, does not join the imported log.
  EXPECT_EQ(parseSessionLog(*store.peek(kLogKey)).focuses.size(), 2u);
}

TEST(SessionLogTest, DaysOlderThanTheKeptOnesFoldIntoATotalPerDayAndIntent) {
  MemoryStore store;
  // 400 days: 2025-02-01 to 2026-03-07.
  store.put(kLogKey, R"({"focuses":[)"
                  R"(["2025-01-31","09:00",25,"a"],["2025-01-31","10:00",25,"a"],["2025-01-31","11:00",30,""],)"
                  R"(["2025-02-01","09:00",25,"kept"]],"folded":[["2025-01-31","a",10]]})");
  ManualClock clock(CivilDate{2026, 3, 7});
  // Building the model folds the old day and stores the result without a focus being recorded. For
  // "a" the 10 minutes already folded and two focuses of 25 make 60; the focus without an intent
  // keeps a total of its own.
  SessionLogModel model(store, clock);
  EXPECT_EQ(store.peek(kLogKey), R"({"focuses":[["2025-02-01","09:00",25,"kept"]],)"
                              R"("folded":[["2025-01-31","a",60],["2025-01-31","",30]]})");
  // Nothing is lost from the totals.
  EXPECT_EQ(totalFocusMinutes(model.log()), 60 + 30 + 25);

  // The next day folds the next one as a focus is logged.
  clock.setLocalTime(CivilDate{2026, 3, 8});
  model.recordFocus(25, "today");
  const SessionLog log = parseSessionLog(*store.peek(kLogKey));
  ASSERT_EQ(log.focuses.size(), 1u);
  EXPECT_EQ(log.focuses[0].intent, "today");
  ASSERT_EQ(log.folded.size(), 3u);
  EXPECT_EQ(log.folded[2].day, "2025-02-01");
  EXPECT_EQ(log.folded[2].intent, "kept");
}

TEST(SessionLogTest, AFoldedDayKeepsItsLargestIntentsByName) {
  SessionLog log;
  const struct {
    const char* intent;
    int minutes;
  } day[] = {{"a", 10}, {"b", 40}, {"c", 30}, {"d", 20}, {"e", 5}};
  // The figures expected below hold only for two named intents a day. A change of the constant
  // stops the build here instead of failing with puzzling totals.
  static_assert(kFoldedIntentsPerDay == 2);
  for (const auto& f : day) log.focuses.push_back({.day = "2020-01-01", .start = "09:00", .minutes = f.minutes, .intent = f.intent});
  const Folding folding = foldOldDays(log, "2026-03-07");
  ASSERT_TRUE(folding.changed);
  // "b" and "c" are the largest and keep their names; 10 + 20 + 5 = 35 minutes go under no name.
  // That nullopt is not the same as "", which stands for focuses whose intent was left empty. The
  // unnamed sum is sorted by size like the others, so it lands between 40 and 30.
  EXPECT_EQ(minutesByIntent(folding.log, "2020-01-01", "2020-01-01"),
            (std::vector<IntentMinutes>{{"b", 40}, {std::nullopt, 35}, {"c", 30}}));
  // Folding again changes nothing.
  EXPECT_FALSE(foldOldDays(folding.log, "2026-03-07").changed);
}

TEST(SessionLogTest, MinutesByIntentAreLargestFirstOverTheDaysAsked) {
  SessionLog log;
  const struct {
    const char* day;
    int minutes;
    const char* intent;
  } focuses[] = {{"2026-03-01", 25, "thesis"}, {"2026-03-02", 25, "thesis"}, {"2026-03-02", 25, ""},
                 {"2026-03-03", 60, "mail"},   {"2026-03-09", 90, "thesis"}, {"2026-02-28", 25, "mail"}};
  for (const auto& f : focuses) log.focuses.push_back({.day = f.day, .start = "09:00", .minutes = f.minutes, .intent = f.intent});
  // "thesis" has 25 + 25 = 50 minutes here, because its 90 on the 9th lie after the range, as the
  // "mail" of 28 February lies before it. The first day asked for is included.
  EXPECT_EQ(minutesByIntent(log, "2026-03-01", "2026-03-08"),
            (std::vector<IntentMinutes>{{"mail", 60}, {"thesis", 50}, {"", 25}}));
  EXPECT_EQ(minutesByIntent(log, "2026-03-09", "2026-03-15"), (std::vector<IntentMinutes>{{"thesis", 90}}));
  EXPECT_TRUE(minutesByIntent(log, "2026-04-01", "2026-04-30").empty());
  EXPECT_EQ(totalFocusMinutes(log), 250);
}

// Twenty focuses a day for ten years, every one with an intent of its own
// of forty characters past Latin-1 (which the store counts two bytes a
// character): the worst the log can hold. It stays inside the store's room
// with the journal's second copy of every entry beside it, as a completed
// focus writes the counters, the care record and the log together.
TEST(SessionLogTest, TenYearsOfTwentyFocusesADayStayInsideTheStore) {
  const DateKey today = "2026-03-07";
  SessionLog log;
  CareRecord care = defaultCareRecord(today);
  std::string intent;
  for (int i = 0; i < kMaxIntentChars; ++i) intent += "\xE2\x80\x94";  // an em dash
  // Counts down to 0 with today included, so there are 3651 days and 3651 * 20 = 73,020 focuses,
  // the number used in the stats entry below. The log is filled oldest day first.
  for (int back = 3650; back >= 0; --back) {
    const DateKey day = *addDays(today, -back);
    for (int k = 0; k < 20; ++k) {
      std::string own = intent;
      // The dash takes three bytes in UTF-8, so replacing three bytes swaps one whole character
      // for one letter. The letters 'a' to 't' give the day twenty different intents and keep the
      // length at forty characters.
      own.replace(0, 3, std::string(1, static_cast<char>('a' + k)));
      log.focuses.push_back({.day = day, .start = "09:00", .minutes = 25, .intent = cleanIntent(own)});
    }
    care.sessionLog.push_back({.day = day, .count = 20});
  }
  const SessionLog folded = foldOldDays(log, today).log;
  EXPECT_EQ(folded.focuses.size(), 20u * kKeptLogDays);
  // The log has to stay last in this list, because its size is taken from entries.back().
  const std::vector<StoredEntry> entries = {
      {std::string(kStatsKey), R"({"streak":73020,"best":73020,"totalSessions":73020})"},
      {std::string(kCareKey), serializeCareRecord(care)},
      {std::string(kBreedKey), "snowy"},
      {std::string(kSettingsKey), R"({"focusMinutes":25})"},
      {kLogKey, serializeSessionLog(folded)},
  };
  const std::size_t logBytes = storedBytes(entries.back().text);
  EXPECT_LT(logBytes, 2'100'000u);
  // Every entry twice, once in place and once in the journal, and room left
  // to grow.
  EXPECT_TRUE(replaceFits(entries, {}));
  // The same ten years with intents of ten Latin letters from a handful.
  SessionLog usual;
  for (const FocusRecord& f : log.focuses) {
    // The first byte is the letter set above, and its remainder by 4 picks one of four intents:
    // 'a' is 97, which leaves 1 and gives "thesis b". Each of the four so gets five focuses a day,
    // and folding has far fewer names to keep.
    usual.focuses.push_back({.day = f.day, .start = f.start, .minutes = f.minutes,
                             .intent = std::string("thesis ") + static_cast<char>('a' + f.intent[0] % 4)});
  }
  const std::size_t usualBytes = storedBytes(serializeSessionLog(foldOldDays(usual, today).log));
  EXPECT_LT(usualBytes, 600'000u);
  // Puts the measured sizes into the test report, so growth can be seen before a limit is reached.
  RecordProperty("worstLogBytes", std::to_string(logBytes));
  RecordProperty("usualLogBytes", std::to_string(usualBytes));
}

bool onlySnowy(std::string_view id) { return id == "snowy"; }

// A smaller counterpart of the transfer fixture in the records tests, with a log already on disk
// and no settings. The transfer again comes after the fakes it is built from.
struct LogImport {
  MemoryStore disk;
  FakeFiles files;
  FixedWallClock wallClock;
  ManualClock clock{CivilDate{2026, 3, 7}, 10};
  RecordingShellLink shell;
  RecordsTransfer transfer{{.store = disk,
                            .files = files,
                            .wallClock = wallClock,
                            .calendar = clock,
                            .shell = shell,
                            .knownBreed = &onlySnowy}};

  LogImport() {
    disk.put("quillby-stats", R"({"streak":0,"best":1,"totalSessions":1})");
    disk.put("quillby-care", R"({"dailyGoal":3})");
    disk.put("quillby-breed", "snowy");
    disk.put(kLogKey, R"({"focuses":[["2026-03-06","09:00",25,"mine"]],"folded":[]})");
  }
  void pick(const std::string& bytes) {
    // The choice has to be open before the fake hands over a file. No callback is given, since
    // these tests look at the state afterwards.
    transfer.chooseFile({});
    files.pick(bytes);
  }
};

// Without a value the document carries no log, like a file written before there was one.
std::string recordsWithLog(const std::optional<std::string>& sessions) {
  StoredEntries entries{.stats = R"({"streak":0,"best":2,"totalSessions":2})",
                        .care = R"({"dailyGoal":3})",
                        .breed = "snowy",
                        .sessions = sessions};
  return writeRecordsDocument(entries, 0);
}

TEST(SessionLogTest, ExportCarriesTheLogAndImportChecksIt) {
  // One fixture serves all the cases, so they also show that a new choice ends the wait of the one
  // before: the refused "[]" comes right after a file that was waiting, and nothing may wait then.
  LogImport t;
  const auto read = t.transfer.readEntries();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->sessions, R"({"focuses":[["2026-03-06","09:00",25,"mine"]],"folded":[]})");
  const auto carried = checkRecordsDocument(writeRecordsDocument(*read, 0));
  ASSERT_TRUE(carried);
  EXPECT_EQ(*carried, *read);

  // An import is stricter than reading the user's own store: one item that cannot be read refuses
  // the whole file, where the store would set it aside. Two folded totals of 1000 minutes make
  // 2000 for a single day, more than the 1440 a day has.
  const struct {
    const char* name;
    std::optional<std::string> sessions;
    bool waits;
    const char* line;
  } cases[] = {
      {"no log", std::nullopt, true, ""},
      {"a log", R"({"focuses":[["2026-03-07","08:00",25,"theirs"]]})", true, ""},
      {"not an object", "[]", false, "Not imported: the log of focuses in the file could not be read."},
      {"an item unread", R"({"focuses":[["2026-03-07","8:00",25,""]]})", false,
       "Not imported: the log of focuses in the file could not be read."},
      // Logged under a clock set ahead: it waits for its date.
      {"a day after today", R"({"focuses":[["2026-03-08","08:00",25,""]]})", true, ""},
      {"more focuses on a day than a day holds",
       "{\"focuses\":[" + [] {
         std::string items;
         // Runs up to and including the limit, which makes one focus too many. Each lasts a single
         // minute, so it is the number of focuses and not their length that goes out of range.
         for (int i = 0; i <= kMaxSessionsPerDay; ++i) items += std::string(i ? "," : "") + R"(["2026-03-07","08:00",1,""])";
         return items;
       }() + "]}",
       false, "Not imported: a logged focus in the log of focuses is out of range."},
      {"a folded day of more than a day", R"({"folded":[["2020-01-01","a",1000],["2020-01-01",null,1000]]})",
       false, "Not imported: a folded day in the log of focuses is out of range."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.pick(recordsWithLog(c.sessions));
    EXPECT_EQ(t.transfer.importing().has_value(), c.waits);
    EXPECT_EQ(t.transfer.line(), c.line);
  }
}

// In the case without a log the entry is emptied, so the user's "mine" does not live on beside
// counters that came from someone else's file.
TEST(SessionLogTest, ReplaceSwapsTheLogWithTheOtherEntriesAllOrNothing) {
  const std::string theirs = R"({"focuses":[["2026-03-07","08:00",25,"theirs"]]})";
  const struct {
    const char* name;
    std::optional<std::string> sessions;
    std::string after;
  } cases[] = {
      {"the file's log", theirs, theirs},
      // A file from before the log stands for the empty log.
      {"a file without one", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogImport t;
    t.pick(recordsWithLog(c.sessions));
    ASSERT_TRUE(t.transfer.importing());
    const auto summary = t.transfer.incomingSummary();
    EXPECT_EQ(summary->loggedFocuses, c.sessions ? 1 : 0);
    const auto stored = t.transfer.replace();
    ASSERT_TRUE(stored);
    EXPECT_EQ(t.disk.peek(kLogKey), c.after);
    EXPECT_EQ(t.disk.peek("quillby-stats"), R"({"streak":0,"best":2,"totalSessions":2})");
    EXPECT_EQ(t.disk.peek(std::string(kReplacingKey)), "");
  }
}

TEST(SessionLogTest, AKillDuringReplaceLeavesTheLogOldOrNewWithTheRest) {
  const std::string theirs = R"({"focuses":[["2026-03-07","08:00",25,"theirs"]]})";
  // The number moves the point of the kill from run to run, so the replace is broken off at
  // different stages.
  for (int kept = 0; kept < 8; ++kept) {
    SCOPED_TRACE(kept);
    LogImport t;
    // Copied before the replace starts, since afterwards the disk may hold either log.
    const std::string mine = *t.disk.peek(kLogKey);
    KilledStore killed(t.disk, kept);
    ASSERT_TRUE(replaceEntries(killed, entryList({.stats = R"({"streak":0,"best":2,"totalSessions":2})",
                                                  .care = R"({"dailyGoal":3})",
                                                  .breed = "snowy",
                                                  .sessions = theirs})));
    // Works on the disk itself, as the next start of the program would, and either completes the
    // replace from the journal or leaves the old entries.
    ASSERT_TRUE(finishInterruptedReplace(t.disk));
    // Either outcome is allowed. The stats show which one came about, and the log has to be from
    // the same side.
    const bool isNew = t.disk.peek("quillby-stats") == R"({"streak":0,"best":2,"totalSessions":2})";
    EXPECT_EQ(t.disk.peek(kLogKey), isNew ? theirs : mine);
  }
}

}  // namespace
}  // namespace quillby
