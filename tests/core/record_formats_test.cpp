/*
 * Runs stored texts through the formats for the timer's counters, the care record, the settings
 * and the sessions. One table reads and writes each text and wants the same bytes back, even where
 * a member is unknown or can't be understood. Another asks two separate questions of each parsed
 * object: whether it can be read, and which value, if any, is out of range. The last test edits a
 * care record after reading it and checks that only the edited field loses its kept original.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/care.h"
#include "core/focus_timer.h"
#include "core/json.h"
#include "core/session_log.h"
#include "core/stored_record.h"
#include "core/timer_settings.h"
#include "host/fake/manual_clock.h"

namespace quillby {
namespace {

// What a format reads of a text it writes back byte for byte.
template <typename Format>
std::string roundTrip(const Format& format, std::string_view text) {
  return format.write(format.read(text));
}

TEST(RecordFormatsTest, WhatTheProgramWritesReadsBackByteForByte) {
  // Fixes the day the care format sees, so the outcome doesn't depend on when the test is run.
  ManualClock clock(CivilDate{2026, 3, 7});
  const StatsFormat stats;
  const CareFormat care(clock);
  const SettingsFormat settings;
  const SessionsFormat sessions;
  const struct {
    const char* name;
    // The formats are unrelated types, so each row wraps its own in a function. The lambdas
    // capture the formats by reference, which works because those are declared before the table
    // and live as long as the test.
    std::function<std::string(std::string_view)> roundTrip;
    std::string text;
  } cases[] = {
      {"counters", [&](std::string_view t) { return roundTrip(stats, t); },
       R"({"streak":2,"best":5,"totalSessions":9})"},
      {"counters with another member", [&](std::string_view t) { return roundTrip(stats, t); },
       R"({"streak":0,"best":0,"totalSessions":0,"x":[1,"a"]})"},
      {"care", [&](std::string_view t) { return roundTrip(care, t); },
       R"({"dailyGoal":4,"sessionLog":{"2026-03-06":2},"treats":1,"happiness":72.5,"health":80,)"
       R"("lastEvaluatedDate":"2026-03-06","unlockedDecorations":["plant"]})"},
      {"care keeping what it cannot read", [&](std::string_view t) { return roundTrip(care, t); },
       R"({"dailyGoal":null,"sessionLog":{"2026-03-06":"x"},"treats":1,"happiness":70,"health":80,)"
       R"("lastEvaluatedDate":7,"unlockedDecorations":[1],"restedDays":["2026-03-01"]})"},
      {"settings as stored", [&](std::string_view t) { return roundTrip(settings, t); },
       R"({"focusMinutes":999,"theme":"amber","pauseWhenLocked":true})"},
      {"sessions", [&](std::string_view t) { return roundTrip(sessions, t); },
       R"({"focuses":[["2026-03-07","09:00",25,"write"]],"folded":[["2025-01-01",null,50]]})"},
      {"sessions keeping what they cannot read", [&](std::string_view t) { return roundTrip(sessions, t); },
       R"({"focuses":[["2026-03-07","9:00",25,"x"]],"folded":[],"later":1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Equal bytes mean that member order and odd values survive too. The settings keep a
    // focusMinutes of 999 although the most allowed is 120, and the start "9:00", which lacks its
    // leading zero, is written back as it was: reading neither corrects nor drops what it finds.
    EXPECT_EQ(c.roundTrip(c.text), c.text);
  }
}

// Whether an entry reads without any member falling back to its default,
// and the first value out of the range the program writes, as a refusal
// names it.
TEST(RecordFormatsTest, ValuesTheProgramNeverWritesAreNamed) {
  using Check = std::function<bool(const json::Value&)>;
  using Range = std::function<std::string(const json::Value&)>;
  // The wrappers give the formats one shape for the table. The settings differ from the rest:
  // their check is shapeReadable, and their outOfRange returns a whole sentence instead of a short
  // name.
  const Check statsReads = [](const json::Value& v) { return StatsFormat::readsAsStored(v); };
  const Range statsRange = [](const json::Value& v) { return std::string(StatsFormat::outOfRange(v)); };
  const Check careReads = [](const json::Value& v) { return CareFormat::readsAsStored(v); };
  const Range careRange = [](const json::Value& v) { return std::string(CareFormat::outOfRange(v)); };
  const Check settingsReads = [](const json::Value& v) { return SettingsFormat::shapeReadable(v); };
  const Range settingsRange = [](const json::Value& v) { return SettingsFormat::outOfRange(v); };
  const Check sessionsReads = [](const json::Value& v) { return SessionsFormat::readsAsStored(v); };
  const Range sessionsRange = [](const json::Value& v) { return std::string(SessionsFormat::outOfRange(v)); };
  const struct {
    const char* name;
    Check reads;
    Range range;
    std::string text;
    // Independent of outOfRange, and all four combinations occur. A best of "2" is unreadable but
    // names no value; a goal of 13 is readable but named; a streak of -1 is both unreadable and
    // named.
    bool readable;
    // Empty if nothing is out of range. Some limits span several values: the streak may not exceed
    // the best, nor the best the total, so a streak of 3 with a best of 2 names the streak. Folded
    // entries of one date are added up whatever their label: 1000 and 441 make 1441, one more than
    // the 1440 minutes of a day, though each alone would fit.
    std::string outOfRange;
  } cases[] = {
      {"counters", statsReads, statsRange, R"({"streak":1,"best":2,"totalSessions":3})", true, ""},
      {"counters of null", statsReads, statsRange, R"({"streak":null})", true, ""},
      {"a count as text", statsReads, statsRange, R"({"best":"2"})", false, ""},
      {"a negative count", statsReads, statsRange, R"({"streak":-1})", false, "the streak"},
      {"a fractional count", statsReads, statsRange, R"({"totalSessions":1.5})", false, "the session total"},
      {"a count past the most", statsReads, statsRange, R"({"best":1000000001})", false, "the best streak"},
      {"a streak above the best", statsReads, statsRange, R"({"streak":3,"best":2,"totalSessions":3})", true,
       "the streak"},
      {"a best above the total", statsReads, statsRange, R"({"streak":1,"best":4,"totalSessions":3})", true,
       "the best streak"},
      {"care", careReads, careRange, R"({"dailyGoal":3,"treats":0,"happiness":100,"health":0})", true, ""},
      {"a goal as text", careReads, careRange, R"({"dailyGoal":"3"})", true, "the daily goal"},
      {"a goal of null", careReads, careRange, R"({"dailyGoal":null})", false, "the daily goal"},
      {"a goal past twelve", careReads, careRange, R"({"dailyGoal":13})", true, "the daily goal"},
      {"fractional treats", careReads, careRange, R"({"treats":0.5})", true, "the treats"},
      {"happiness past 100", careReads, careRange, R"({"happiness":100.5})", true, "the happiness"},
      {"negative health", careReads, careRange, R"({"health":-1})", true, "the health"},
      {"a day judged that is no day", careReads, careRange, R"({"lastEvaluatedDate":"2026-02-30"})", true,
       "the day last judged"},
      {"a log of no days", careReads, careRange, R"({"sessionLog":[]})", false, "a day's sessions"},
      {"too many sessions in a day", careReads, careRange, R"({"sessionLog":{"2026-03-06":1441}})", true,
       "a day's sessions"},
      {"settings", settingsReads, settingsRange, R"({"focusMinutes":120,"awayMinutes":2})", true, ""},
      {"a length as text", settingsReads, settingsRange, R"({"focusMinutes":"25"})", false,
       "the settings are not numbers where numbers belong"},
      {"a length past its most", settingsReads, settingsRange, R"({"focusMinutes":121})", true,
       "FOCUS in the settings is 121; it must be a whole number of minutes from 5 to 120"},
      {"a flag of text", settingsReads, settingsRange, R"({"pauseWhenAway":"yes"})", false, ""},
      {"sessions", sessionsReads, sessionsRange, R"({"focuses":[["2026-03-07","09:00",25,""]]})", true, ""},
      {"a focus with no start", sessionsReads, sessionsRange, R"({"focuses":[["2026-03-07","",25,""]]})", false,
       ""},
      {"a folded day past a day's minutes", sessionsReads, sessionsRange,
       R"({"folded":[["2025-01-01","a",1000],["2025-01-01",null,441]]})", true, "a folded day"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<json::Value> object = storedObject(c.text);
    // Both checks below dereference the object, so a text that isn't one must stop the test here.
    ASSERT_TRUE(object);
    EXPECT_EQ(c.reads(*object), c.readable);
    EXPECT_EQ(c.range(*object), c.outOfRange);
  }
}

// A field of the care record kept as stored gives way to any change made to
// it, in place as well as whole.
TEST(RecordFormatsTest, AnEditInPlaceDropsTheKeptStoredValue) {
  // Neither value has the shape its field needs: the log is a number and the decorations are a
  // string. Both are therefore kept as stored, which gives one field to edit and one to leave
  // alone.
  CareRecord record = parseCareRecord(R"({"sessionLog":5,"unlockedDecorations":"x"})", "2026-03-07");
  ASSERT_TRUE(record.sessionLog.kept());
  // The day entry has a keptValue of its own, left empty here so that its count is what gets
  // written.
  record.sessionLog.push_back({.day = "2026-03-07", .count = 1, .keptValue = std::nullopt});
  EXPECT_FALSE(record.sessionLog.kept());
  // The log held no days while it kept the 5, so the new entry is the only one and the day's count
  // is exactly 1.
  EXPECT_EQ(sessionsOn(record, "2026-03-07"), 1);
  const std::optional<json::Value> stored = json::parse(serializeCareRecord(record));
  ASSERT_TRUE(stored);
  // If the kept value had outlived the edit, the stored 5 would be written here and the new
  // session lost.
  EXPECT_EQ(json::stringify(*stored->find("sessionLog")), R"({"2026-03-07":1})");
  EXPECT_EQ(json::stringify(*stored->find("unlockedDecorations")), R"("x")") << "untouched, still kept";
}

}  // namespace
}  // namespace quillby
