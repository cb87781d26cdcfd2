/*
 * Pins down the records document, the JSON text that carries the stored entries out of the program
 * and back in. writeRecordsDocument wraps the entry texts, checkRecordsDocument turns a file back
 * into StoredEntries or an error, and checkEntryValues judges the values against a date and a
 * breed list. Form and value are separate steps, so a text can pass the first and be refused by
 * the second. The larger tests are tables whose rows give an input, the expected problem and the
 * exact message shown for it. Summaries, timestamps and the file name are checked beside them.
 */
#include "core/records.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json.h"

namespace quillby {
namespace {

// A check as the tables state it: no problem, and no message, where it
// passed.
std::optional<RecordsProblem> problemOf(const RecordsCheck& check) {
  if (check) return std::nullopt;
  return check.error().problem;
}
std::string messageOf(const RecordsCheck& check) {
  // The problem alone does not settle the wording. The detail fills in what it leaves open, such
  // as the key of the entry that is not text, which the message then puts into plain words.
  return check ? std::string() : recordsProblemMessage(check.error().problem, check.error().detail);
}

const StoredEntries kEntries{
    .stats = R"({"streak":2,"best":5,"totalSessions":41})",
    .care = R"({"dailyGoal":3,"sessionLog":{"2026-03-01":2,"2026-03-02":0,"2026-03-06":4},"treats":1,)"
            R"("happiness":70.30000000000001,"health":80,"lastEvaluatedDate":"2026-03-06",)"
            R"("unlockedDecorations":[],"note":"caf\u00e9 \ud83d\ude00"})",
    .breed = "ginger",
};

// Builds a document by hand, so that a row can hold entries or a head that writeRecordsDocument
// would not write. entries goes in as raw JSON members without the outer braces, and a head
// without the format or with another version replaces the default one. exportedAt is fixed and
// sound, so it is not what a row fails on.
std::string documentWith(const std::string& entries, const std::string& head = R"("format":"quillby-records","version":1)") {
  return "{" + head + R"(,"exportedAt":"2026-03-07T10:00:00.000Z","entries":{)" + entries + "}}";
}

TEST(Records, TheDocumentCarriesEachEntryTextExactly) {
  const std::string doc = writeRecordsDocument(kEntries, 1772877600000.0);
  // The first 82 characters run up to the e of "entries". They fix the order of the members, the
  // lack of spaces and the timestamp, for which 1772877600000 ms is 2026-03-07T10:00:00.000Z.
  EXPECT_EQ(doc.substr(0, 82),
            R"({"format":"quillby-records","version":1,"exportedAt":"2026-03-07T10:00:00.000Z","e)");
  const RecordsCheck check = checkRecordsDocument(doc);
  // ASSERT rather than EXPECT, because *check below needs a check that passed.
  ASSERT_TRUE(check.ok()) << messageOf(check);
  EXPECT_EQ(*check, kEntries);
}

TEST(Records, TextsThatNeedEscapesComeBackByteForByte) {
  const struct {
    const char* name;
    StoredEntries entries;
  } cases[] = {
      {"empty entries", {"", "", ""}},
      {"quotes and controls in other members", {R"({"x":"a\"b\\c\n\u0001"})", R"({"y":"\t"})", "snowy"}},
      {"non-ASCII breed", {"{}", "{}", "caf\xc3\xa9 \xf0\x9f\x98\x80"}},
      {"escaped lone surrogate inside an entry's own JSON", {R"({"x":"\ud800"})", "{}", "snowy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordsCheck check = checkRecordsDocument(writeRecordsDocument(c.entries, 0));
    ASSERT_TRUE(check.ok()) << messageOf(check);
    EXPECT_EQ(*check, c.entries);
  }
}

// Rows change one thing in an otherwise good document where they can, so the expected problem has
// a single cause. Input that ends too early is truncated, as with the good text less its last
// brace or a literal cut at tr, while input that goes wrong before its end is notJson. An empty
// file also counts as notJson.
TEST(Records, BadFilesAreRefusedWithTheirReason) {
  // Cutting this text after 60 characters ends it inside the exportedAt string, 6 characters into
  // the timestamp.
  const std::string good = writeRecordsDocument(kEntries, 0);
  // The three sound members, written as they stand in a document. Rows join them with commas and
  // swap or drop one, which leaves the others out of question.
  const std::string stats = R"("quillby-stats":"{}")";
  const std::string care = R"("quillby-care":"{}")";
  const std::string breed = R"("quillby-breed":"snowy")";
  const struct {
    const char* name;
    std::string bytes;
    // Optional to match what problemOf returns; each row here names a problem.
    std::optional<RecordsProblem> problem;
    const char* message;
  } cases[] = {
      {"empty file", "", RecordsProblem::notJson, "Not imported: the file is not JSON."},
      {"not JSON", "quillby-stats=5", RecordsProblem::notJson, "Not imported: the file is not JSON."},
      {"trailing garbage", good + "x", RecordsProblem::notJson, "Not imported: the file is not JSON."},
      {"cut in a string", good.substr(0, 60), RecordsProblem::truncated,
       "Not imported: the file breaks off; it may be cut short."},
      {"cut after a member", good.substr(0, good.size() - 1), RecordsProblem::truncated,
       "Not imported: the file breaks off; it may be cut short."},
      {"cut in a literal", R"({"format":tr)", RecordsProblem::truncated,
       "Not imported: the file breaks off; it may be cut short."},
      {"too large", std::string(kMaxRecordsBytes + 1, ' '), RecordsProblem::tooLarge,
       "Not imported: the file is larger than 10 MB."},
      {"raw encoded surrogate", documentWith(stats + "," + care + R"(,"quillby-breed":"a)" "\xed\xa0\x80" R"(")"),
       RecordsProblem::notUtf8, "Not imported: the file is not UTF-8 text."},
      {"invalid UTF-8 byte", "\xff" + good, RecordsProblem::notUtf8, "Not imported: the file is not UTF-8 text."},
      {"escaped lone surrogate", documentWith(stats + "," + care + R"(,"quillby-breed":"a\udc00")"),
       RecordsProblem::entryNotUnicode, "Not imported: the chosen cat in the file is not valid Unicode."},
      {"deep nesting", R"({"format":"quillby-records","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
       RecordsProblem::tooDeep, "Not imported: the file nests too deeply."},
      {"an array", "[1,2]", RecordsProblem::wrongFormat, "Not imported: this is not a Quillby records file."},
      {"wrong format", documentWith(stats + "," + care + "," + breed, R"("format":"other","version":1)"),
       RecordsProblem::wrongFormat, "Not imported: this is not a Quillby records file."},
      {"no format", documentWith(stats + "," + care + "," + breed, R"("version":1)"), RecordsProblem::wrongFormat,
       "Not imported: this is not a Quillby records file."},
      {"newer version", documentWith(stats + "," + care + "," + breed, R"("format":"quillby-records","version":2)"),
       RecordsProblem::newerVersion, "Not imported: the file is from a newer Quillby (version 2)."},
      {"version as text", documentWith(stats + "," + care + "," + breed, R"("format":"quillby-records","version":"1")"),
       RecordsProblem::badVersion, "Not imported: the file's version is not a whole number."},
      {"fractional version", documentWith(stats + "," + care + "," + breed, R"("format":"quillby-records","version":1.5)"),
       RecordsProblem::badVersion, "Not imported: the file's version is not a whole number."},
      {"no entries", R"({"format":"quillby-records","version":1})", RecordsProblem::missingEntry,
       "Not imported: the file holds no records."},
      {"missing key", documentWith(stats + "," + breed), RecordsProblem::missingEntry,
       "Not imported: the file lacks the cat's care record."},
      {"entry of the wrong type", documentWith(stats + "," + R"("quillby-care":{})" + "," + breed),
       RecordsProblem::entryNotText, "Not imported: the cat's care record in the file is not text."},
      {"breed null", documentWith(stats + "," + care + R"(,"quillby-breed":null)"), RecordsProblem::entryNotText,
       "Not imported: the chosen cat in the file is not text."},
      {"stats not JSON", documentWith(R"("quillby-stats":"{streak:1}",)" + care + "," + breed),
       RecordsProblem::unreadableEntry, "Not imported: the session counts in the file could not be read."},
      {"stats count as text", documentWith(R"("quillby-stats":"{\"streak\":\"4\"}",)" + care + "," + breed),
       RecordsProblem::unreadableEntry, "Not imported: the session counts in the file could not be read."},
      {"stats negative count", documentWith(R"("quillby-stats":"{\"best\":-1}",)" + care + "," + breed),
       RecordsProblem::unreadableEntry, "Not imported: the session counts in the file could not be read."},
      {"care an array", documentWith(stats + R"(,"quillby-care":"[]",)" + breed), RecordsProblem::unreadableEntry,
       "Not imported: the cat's care record in the file could not be read."},
      {"care goal not a number", documentWith(stats + R"(,"quillby-care":"{\"dailyGoal\":\"three\"}",)" + breed),
       RecordsProblem::unreadableEntry, "Not imported: the cat's care record in the file could not be read."},
      {"care log count not a number",
       documentWith(stats + R"(,"quillby-care":"{\"sessionLog\":{\"2026-03-01\":true}}",)" + breed),
       RecordsProblem::unreadableEntry, "Not imported: the cat's care record in the file could not be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordsCheck check = checkRecordsDocument(c.bytes);
    EXPECT_EQ(problemOf(check), c.problem);
    EXPECT_FALSE(check.ok());
    // The whole sentence is compared, so a change of wording in recordsProblemMessage has to be
    // made here as well. Reading the same bytes with asStored lifts the unreadableEntry refusals
    // and no others: a missing entry, or one that is not text, is refused either way.
    EXPECT_EQ(messageOf(check), c.message);
    // A backup carries an entry that could not be read whole, as the store
    // held it.
    EXPECT_EQ(checkRecordsDocument(c.bytes, EntryReading::asStored).ok(), c.problem == RecordsProblem::unreadableEntry);
  }
}

// Readable is wider than acceptable. A care goal of "3" passes here because the program reads it
// as a number, while "three" is refused in the table above, and checkEntryValues later refuses "3"
// as well. Stats are stricter at this step: a streak of "4" is already unreadable there, though
// null is allowed.
TEST(Records, WhatTheProgramReadsAsStoredIsAccepted) {
  const struct {
    const char* name;
    std::string stats;
    std::string care;
  } cases[] = {
      {"null counts and other members", R"({"streak":null,"mine":[1]})", "{}"},
      {"empty texts stand for no entry", "", ""},
      {"care with members of other names", "{}", R"({"x":{"deep":[[[1]]]},"happiness":12.5})"},
      {"care numbers written as text, which the program reads", "{}", R"({"dailyGoal":"3","sessionLog":{"2026-03-01":"2"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(statsEntryReadable(c.stats));
    EXPECT_TRUE(careEntryReadable(c.care));
  }
}

TEST(Records, SummaryHoldsEveryFigureReplaceChanges) {
  // daysWithSessions is 2, not 3, because the log's 2026-03-02 has a count of 0. decorations is 5
  // although unlockedDecorations is an empty list, so the figure is not the length of that list.
  // happiness must come through unrounded, as the summaries are compared for equality.
  const RecordsSummary summary = summarizeEntries(kEntries, "2026-03-07");
  // The extra parentheses are needed: the preprocessor would otherwise split the macro's argument
  // at each comma between the braces. The settings are left out of the expected value and so are
  // compared with their defaults, as kEntries has none.
  EXPECT_EQ(summary, (RecordsSummary{.totalSessions = 41,
                                     .streak = 2,
                                     .best = 5,
                                     .daysWithSessions = 2,
                                     .dailyGoal = 3,
                                     .happiness = 70.30000000000001,
                                     .health = 80,
                                     .treats = 1,
                                     .decorations = 5,
                                     .breedId = "ginger"}));
  // No entries: the default care record and the default cat.
  EXPECT_EQ(summarizeEntries({"", "", ""}, "2026-03-07"),
            (RecordsSummary{.totalSessions = 0,
                            .streak = 0,
                            .best = 0,
                            .daysWithSessions = 0,
                            .dailyGoal = kDefaultDailyGoal,
                            .happiness = kDefaultHappiness,
                            .health = kDefaultHealth,
                            .treats = 0,
                            .decorations = 0,
                            .breedId = ""}));
}

TEST(Records, ALeadingByteOrderMarkIsAccepted) {
  const std::string good = writeRecordsDocument(kEntries, 0);
  // The mark is the three bytes EF BB BF ahead of the first brace. It has to be skipped before
  // parsing, since JSON does not allow it there; a second mark, or one after a space, is left for
  // the parser and makes the file notJson.
  const RecordsCheck marked = checkRecordsDocument("\xEF\xBB\xBF" + good);
  ASSERT_TRUE(marked.ok()) << messageOf(marked);
  EXPECT_EQ(marked->care, kEntries.care);
  // Only at the very start, and only once.
  EXPECT_EQ(problemOf(checkRecordsDocument("\xEF\xBB\xBF\xEF\xBB\xBF" + good)), RecordsProblem::notJson);
  EXPECT_EQ(problemOf(checkRecordsDocument(" \xEF\xBB\xBF" + good)), RecordsProblem::notJson);
}

// The rows cover the epoch, milliseconds that are not zero, the leap day of 2000 (a century year
// that has one, being divisible by 400) and a time before 1970. For -1 the division into days and
// milliseconds must round down: rounding towards zero would give day 0 with a negative remainder
// instead of 23:59:59.999 on the day before.
TEST(Records, TimestampsAndNames) {
  const struct {
    double ms;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1772877600123.0, "2026-03-07T10:00:00.123Z"},
      {951782400000.0, "2000-02-29T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isoTimestamp(c.ms), c.text);
  }
  EXPECT_EQ(recordsFileName("2026-03-07"), "quillby-records-2026-03-07.json");
}

// Stands in for the catalogue with two breeds, so the rows do not depend on the real one. It is
// false for the empty id, yet a row with an empty breed is accepted, because an empty text counts
// as no entry and is not looked up as a breed.
bool testBreed(std::string_view id) { return id == "snowy" || id == "ginger"; }

// These entries can be read but hold values outside the program's ranges. The rules the rows fix
// are streak <= best <= total, a total of up to 1000000000, a goal of up to 12, whole treats that
// are not negative, and happiness and health that may be fractions. A number written as text is
// refused. Logged days must be real dates, so 2026-02-30 fails, but they may lie after today.
TEST(Records, EntriesHoldingValuesTheProgramNeverWritesAreRefused) {
  // Sound texts for whichever entry a row does not test, so that its refusal can come from the
  // other one alone.
  const std::string stats = R"({"streak":1,"best":2,"totalSessions":3})";
  const std::string care = R"({"dailyGoal":3,"sessionLog":{"2026-03-06":2},"treats":1,"happiness":70,"health":80,)"
                           R"("lastEvaluatedDate":"2026-03-06"})";
  // Puts the row's member after a goal of 3 and one treat. A row that passes dailyGoal or treats
  // itself therefore has that name twice, and expects its own, later value to be judged: 13 after
  // 3 is refused. The rows with a goal or treats as text write the whole object instead.
  auto careWith = [](const std::string& member) {
    return R"({"dailyGoal":3,"treats":1,)" + member + "}";
  };
  const struct {
    const char* name;
    // Rows that list three texts leave the settings absent. Settings, where given, come fourth and
    // are judged too: 120 focus minutes pass, and 500 are refused.
    StoredEntries entries;
    // nullopt means that the entries must be accepted. Where several values are wrong, the row
    // names the one reported: in the first, streak 500 is above best 2 and best 2 is above total
    // 1, and the streak is the one named.
    std::optional<RecordsProblem> problem;
    // Names the value and its entry, and for settings the value found and the range allowed. For
    // an accepted row it is empty, as messageOf returns for a check that passed.
    const char* message;
  } cases[] = {
      {"streak above best", {R"({"streak":500,"best":2,"totalSessions":1})", care, "snowy"},
       RecordsProblem::valueOutOfRange, "Not imported: the streak in the session counts is out of range."},
      {"best above total", {R"({"streak":0,"best":2,"totalSessions":1})", care, "snowy"},
       RecordsProblem::valueOutOfRange, "Not imported: the best streak in the session counts is out of range."},
      {"total beyond any count", {R"({"totalSessions":2e9})", care, "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the session total in the session counts is out of range."},
      {"happiness infinite", {stats, careWith(R"("happiness":1e400)"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the happiness in the cat's care record is out of range."},
      {"happiness negative", {stats, careWith(R"("happiness":-0.5)"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the happiness in the cat's care record is out of range."},
      {"health huge", {stats, careWith(R"("health":1e308)"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the health in the cat's care record is out of range."},
      {"goal negative", {stats, careWith(R"("dailyGoal":-5)"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the daily goal in the cat's care record is out of range."},
      {"goal above twelve", {stats, careWith(R"("dailyGoal":13)"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the daily goal in the cat's care record is out of range."},
      {"treats negative", {stats, careWith(R"("treats":-1000)"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the treats in the cat's care record is out of range."},
      {"treats fractional", {stats, careWith(R"("treats":1.5)"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the treats in the cat's care record is out of range."},
      {"a day's count negative", {stats, careWith(R"("sessionLog":{"2026-03-01":-3})"), "snowy"},
       RecordsProblem::valueOutOfRange, "Not imported: a day's sessions in the cat's care record is out of range."},
      {"a day's count fractional", {stats, careWith(R"("sessionLog":{"2026-03-01":2.5})"), "snowy"},
       RecordsProblem::valueOutOfRange, "Not imported: a day's sessions in the cat's care record is out of range."},
      {"a day's count beyond a day", {stats, careWith(R"("sessionLog":{"2026-03-01":1e9})"), "snowy"},
       RecordsProblem::valueOutOfRange, "Not imported: a day's sessions in the cat's care record is out of range."},
      // Days logged under a clock set ahead are kept, and wait for their date.
      {"a day after today", {stats, careWith(R"("sessionLog":{"9999-12-31":1})"), "snowy"}, std::nullopt, ""},
      {"tomorrow", {stats, careWith(R"("sessionLog":{"2026-03-08":1})"), "snowy"}, std::nullopt, ""},
      {"a day that is not a date", {stats, careWith(R"("sessionLog":{"not-a-date":1})"), "snowy"},
       RecordsProblem::valueOutOfRange, "Not imported: a day's sessions in the cat's care record is out of range."},
      {"an empty day", {stats, careWith(R"("sessionLog":{"":1})"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: a day's sessions in the cat's care record is out of range."},
      {"no such day", {stats, careWith(R"("sessionLog":{"2026-02-30":1})"), "snowy"},
       RecordsProblem::valueOutOfRange, "Not imported: a day's sessions in the cat's care record is out of range."},
      {"judged after today", {stats, careWith(R"("lastEvaluatedDate":"2026-03-08")"), "snowy"}, std::nullopt, ""},
      {"judged on no date", {stats, careWith(R"("lastEvaluatedDate":"soon")"), "snowy"},
       RecordsProblem::valueOutOfRange, "Not imported: the day last judged in the cat's care record is out of range."},
      {"a breed not in the catalogue", {stats, care, "unicorn"}, RecordsProblem::unknownBreed,
       "Not imported: the file's cat is not a breed Quillby knows."},
      {"the program's own values", {stats, care, "ginger"}, std::nullopt, ""},
      {"bounds", {R"({"streak":0,"best":0,"totalSessions":1000000000})",
                  careWith(R"("dailyGoal":12,"happiness":0,"health":100,"sessionLog":{"2026-03-07":1440},)"
                           R"("lastEvaluatedDate":"2026-03-07")"),
                  "snowy"},
       std::nullopt, ""},
      {"fractional happiness and health", {stats, careWith(R"("happiness":61.3,"health":0.25)"), "snowy"},
       std::nullopt, ""},
      // Whole numbers are meant, written as numbers, as the program writes them.
      {"a fractional goal", {stats, careWith(R"("dailyGoal":3.5)"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the daily goal in the cat's care record is out of range."},
      {"a goal as text", {stats, R"({"dailyGoal":"3"})", "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the daily goal in the cat's care record is out of range."},
      {"treats as text", {stats, R"({"treats":"2"})", "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the treats in the cat's care record is out of range."},
      {"happiness as text", {stats, careWith(R"("happiness":"70")"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: the happiness in the cat's care record is out of range."},
      {"a day's count as text", {stats, careWith(R"("sessionLog":{"2026-03-01":"1"})"), "snowy"},
       RecordsProblem::valueOutOfRange, "Not imported: a day's sessions in the cat's care record is out of range."},
      {"a log that is no object", {stats, careWith(R"("sessionLog":[1])"), "snowy"}, RecordsProblem::valueOutOfRange,
       "Not imported: a day's sessions in the cat's care record is out of range."},
      {"a focus length out of range", {stats, care, "snowy", R"({"focusMinutes":500})"},
       RecordsProblem::settingOutOfRange,
       "Not imported: FOCUS in the settings is 500; it must be a whole number of minutes from 5 to 120."},
      {"a fractional long-break rhythm", {stats, care, "snowy", R"({"longBreakEvery":2.5})"},
       RecordsProblem::settingOutOfRange,
       "Not imported: LONG BREAK AFTER in the settings is 2.5; it must be a whole number of focuses from 2 to 8."},
      {"settings in range", {stats, care, "snowy", R"({"focusMinutes":120,"shortBreakMinutes":1})"}, std::nullopt,
       ""},
      {"empty texts stand for no entry", {"", "", ""}, std::nullopt, ""},
      {"members of other names are kept", {R"({"totalSessions":1,"mine":-7})", careWith(R"("extra":-1e400)"), "snowy"},
       std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Today is 2026-03-07 in each row, which makes 2026-03-08 tomorrow whatever the clock says.
    const RecordsCheck check = checkEntryValues(c.entries, "2026-03-07", &testBreed);
    EXPECT_EQ(problemOf(check), c.problem);
    EXPECT_EQ(messageOf(check), c.message);
    EXPECT_EQ(check.ok(), !c.problem);
    if (check) {
      // Passing hands back the texts unchanged. The row with members of other names depends on
      // this: its -1e400 is too large for a double and would be refused as a happiness, but under
      // a name the program does not use it is neither judged nor dropped.
      EXPECT_EQ(*check, c.entries);
    }
  }
}

}  // namespace
}  // namespace quillby

namespace quillby {
namespace {

TEST(Records, TheSettingsEntryIsCarriedWhereThereIsOneAndCheckedAsTheOthers) {
  // The three entries a document must have, all sound, so that the rows differ in the settings
  // alone.
  const std::string head = R"("quillby-stats":"{}","quillby-care":"{}","quillby-breed":"snowy")";
  const struct {
    const char* name;
    std::string entries;
    std::optional<RecordsProblem> problem;
    // An absent entry (nullopt) and an empty text are different results and must stay so. Rows
    // with a problem leave this at nullopt, and it is not compared for them.
    std::optional<std::string> settings;
  } cases[] = {
      {"none, as every file before the settings", head, std::nullopt, std::nullopt},
      {"set", head + R"(,"quillby-settings":"{\"focusMinutes\":50,\"x\":1}")", std::nullopt,
       R"({"focusMinutes":50,"x":1})"},
      {"empty text", head + R"(,"quillby-settings":"")", std::nullopt, ""},
      {"not text", head + R"(,"quillby-settings":{})", RecordsProblem::entryNotText, std::nullopt},
      // Read whole; its range is a value check, which names the setting.
      {"a length out of range", head + R"(,"quillby-settings":"{\"focusMinutes\":500}")", std::nullopt,
       R"({"focusMinutes":500})"},
      {"a length as text", head + R"(,"quillby-settings":"{\"focusMinutes\":\"50\"}")",
       RecordsProblem::unreadableEntry, std::nullopt},
      {"not an object", head + R"(,"quillby-settings":"[]")", RecordsProblem::unreadableEntry, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the form is judged at this step. A focus length of 500 is a number and passes here,
    // while the same text is refused by checkEntryValues in the table above; "50" in quotes is
    // already unreadable.
    const RecordsCheck check = checkRecordsDocument(documentWith(c.entries));
    EXPECT_EQ(problemOf(check), c.problem);
    if (!c.problem) {
      // Both branches stop the test if the check went the other way, because the lines after them
      // read the entries or the error, and just one of the two is there.
      ASSERT_TRUE(check.ok());
      EXPECT_EQ(check->settings, c.settings);
      // Written back, the document is the same.
      EXPECT_EQ(checkRecordsDocument(writeRecordsDocument(*check, 0)), *check);
    } else {
      ASSERT_FALSE(check.ok());
      // The detail is the entry's stored key, not the wording shown to the user;
      // recordsProblemMessage makes that from it.
      EXPECT_EQ(check.error().detail, "quillby-settings");
    }
  }
  // Sets one setting and leaves the rest out, so the summary must show a long break after 3
  // focuses and the default for each of the others.
  const StoredEntries withSettings{.stats = "{}", .care = "{}", .breed = "", .settings = R"({"longBreakEvery":3})"};
  EXPECT_EQ(summarizeEntries(withSettings, "2026-03-07").settings, (TimerSettings{.longBreakEvery = 3}));
}

}  // namespace
}  // namespace quillby
