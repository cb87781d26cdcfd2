/*
 * Follows rest days from the settings text to the daily judging of the care record. The first
 * tests read and store the weekdays and the away date; the later ones run a fixed week of March
 * 2026 through evaluateAsStart and compare happiness, health and the list of rested days. A start
 * judges the days since the last judged one, up to the day before it, under the rest days passed
 * to that start. Starts therefore have to be listed in date order, and a changed setting reaches
 * only days that no earlier start has judged.
 */
#include "core/rest_days.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/care.h"
#include "core/json.h"
#include "core/timer_settings.h"
#include "host/fake/memory_store.h"

namespace quillby {
namespace {

// Bit n stands for weekday n, counted from Monday as 1, so Saturday and Sunday are bits 6 and 7:
// 64 + 128 = 192. Bit 0 is not used.
constexpr unsigned kWeekend = 1u << 6 | 1u << 7;

TEST(RestDaysTest, StoredMembersReadAsThemselvesOrAsNone) {
  // A member with any bad part reads as none as a whole: [1,8] gives no rest days, not Monday
  // alone, and a repeated day spoils the list too. An empty list or an empty date is a proper way
  // to say none, so the entry stays readable.
  const struct {
    const char* settings;
    unsigned weekdays;
    const char* awayUntil;
    bool readable;
  } cases[] = {
      {"{}", 0, "", true},
      {R"({"restDays":[6,7]})", kWeekend, "", true},
      {R"({"restDays":[]})", 0, "", true},
      {R"({"restDays":[1,8]})", 0, "", false},
      {R"({"restDays":[6,6]})", 0, "", false},
      {R"({"restDays":[2.5]})", 0, "", false},
      {R"({"restDays":"6,7"})", 0, "", false},
      {R"({"awayUntil":"2026-03-20"})", 0, "2026-03-20", true},
      {R"({"awayUntil":""})", 0, "", true},
      {R"({"awayUntil":"2026-02-30"})", 0, "", false},
      {R"({"awayUntil":20260320})", 0, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const TimerSettings read = readStoredSettings(c.settings).settings;
    EXPECT_EQ(read.rest.weekdays, c.weekdays);
    EXPECT_EQ(read.rest.awayUntil, c.awayUntil);
    // Checked beside the values, because a refused list and an empty one both give 0 weekdays and
    // only this tells them apart.
    EXPECT_EQ(settingsEntryReadable(c.settings), c.readable);
  }
}

TEST(RestDaysTest, RestDaysAreStoredOnlyOnceTheUserSetsThem) {
  MemoryStore store;
  SettingsModel model(store);
  TimerSettings next = model.settings();
  next.focusMinutes = 30;
  model.change(next);
  const auto first = json::parse(*store.peek("quillby-settings"));
  EXPECT_EQ(first->find("focusMinutes")->asNumber(), 30);
  // A change to another setting leaves both members out, so the entry of a user who never touched
  // rest days does not gain them.
  EXPECT_EQ(first->find("restDays"), nullptr);
  EXPECT_EQ(first->find("awayUntil"), nullptr);
  next.rest.weekdays = kWeekend;
  model.change(next);
  next.rest.awayUntil = "2026-03-20";
  model.change(next);
  const auto stored = json::parse(*store.peek("quillby-settings"));
  EXPECT_EQ(json::stringify(*stored->find("restDays")), "[6,7]");
  EXPECT_EQ(stored->find("awayUntil")->asString(), "2026-03-20");
  // Clearing is stored as "[]" and "" and does not remove the members, yet the text still reads
  // back as no rest at all.
  next.rest = {};
  model.change(next);
  const auto cleared = json::parse(*store.peek("quillby-settings"));
  EXPECT_EQ(json::stringify(*cleared->find("restDays")), "[]");
  EXPECT_EQ(cleared->find("awayUntil")->asString(), "");
  EXPECT_TRUE(readStoredSettings(*store.peek("quillby-settings")).settings.rest.none());
}

// A week of starts from Monday 2 March 2026: the user meets the goal of 3
// on each weekday and does nothing at the weekend, and starts the program
// each morning of the days listed, under the rest days in force then.
struct Start {
  const char* day;
  unsigned weekdays;
  // The last day away, itself included: "2026-03-08" still rests Sunday the 8th. Empty means not
  // away.
  const char* awayUntil;
};

// The sessions are all logged before the first start, Monday the 9th included. This works because
// a start judges only the days before its own.
CareRecord weekOf(const std::vector<Start>& starts) {
  CareRecord record = defaultCareRecord("2026-03-01");
  for (const char* day : {"2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06", "2026-03-09"}) {
    record.sessionLog.push_back({.day = day, .count = 3});
  }
  for (const Start& s : starts) {
    // The record goes on from one start to the next, and with it the last judged day, which is
    // what keeps an earlier verdict from being made again.
    record = evaluateAsStart(record, s.day, {.weekdays = s.weekdays, .awayUntil = s.awayUntil}).record;
  }
  return record;
}

TEST(RestDaysTest, DaysOffAreNotJudgedAndAChangeAppliesOnlyToDaysNotYetJudged) {
  // A start on Saturday judges up to Friday, so this record is the mark to compare with: a weekend
  // that was truly spared leaves Monday's happiness and health at these values.
  const CareRecord friday = weekOf({{"2026-03-07", 0, ""}});
  const struct {
    const char* name;
    std::vector<Start> starts;
    bool asHappyAsOnFriday;
    std::vector<DateKey> rested;
  } cases[] = {
      {"weekends off, started Monday", {{"2026-03-07", kWeekend, ""}, {"2026-03-09", kWeekend, ""}}, true,
       {"2026-03-07", "2026-03-08"}},
      {"weekends off, started every day",
       {{"2026-03-07", kWeekend, ""}, {"2026-03-08", kWeekend, ""}, {"2026-03-09", kWeekend, ""}}, true,
       {"2026-03-07", "2026-03-08"}},
      {"no days off", {{"2026-03-07", 0, ""}, {"2026-03-09", 0, ""}}, false, {}},
      // Set on Sunday, the rest days spare Sunday, not the Saturday judged
      // at the start before.
      {"weekends off from Sunday", {{"2026-03-07", 0, ""}, {"2026-03-08", 0, ""}, {"2026-03-09", kWeekend, ""}}, false,
       {"2026-03-08"}},
      // Dropped before Monday's start, they no longer spare the weekend
      // still waiting; a day already judged as a day off stays one.
      {"weekends off until Sunday",
       {{"2026-03-07", kWeekend, ""}, {"2026-03-08", kWeekend, ""}, {"2026-03-09", 0, ""}}, false, {"2026-03-07"}},
      // Set on Friday, after that day's start had judged Thursday: the days
      // not yet judged up to the date go unjudged, Friday's met goal with
      // them.
      {"away over the weekend", {{"2026-03-06", 0, ""}, {"2026-03-09", 0, "2026-03-08"}}, false,
       {"2026-03-06", "2026-03-07", "2026-03-08"}},
      {"away over the weekend, set on Saturday", {{"2026-03-07", 0, ""}, {"2026-03-09", 0, "2026-03-08"}}, true,
       {"2026-03-07", "2026-03-08"}},
      {"away until a day past", {{"2026-03-07", 0, "2026-03-01"}, {"2026-03-09", 0, "2026-03-01"}}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CareRecord monday = weekOf(c.starts);
    EXPECT_EQ(monday.lastEvaluatedDate, "2026-03-08");
    // Both values have to match for true, while for false it is enough that one differs.
    EXPECT_EQ(monday.happiness == friday.happiness && monday.health == friday.health, c.asHappyAsOnFriday)
        << monday.happiness << " against " << friday.happiness;
    EXPECT_EQ(restedDays(monday), c.rested);
  }
}

TEST(RestDaysTest, WithNoDaysOffTheRecordIsExactlyAsBefore) {
  const CareRecord none = weekOf({{"2026-03-07", 0, ""}, {"2026-03-09", 0, ""}});
  CareRecord before = defaultCareRecord("2026-03-01");
  for (const char* day : {"2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06", "2026-03-09"}) {
    before.sessionLog.push_back({.day = day, .count = 3});
  }
  // The inner call is Saturday's start and has to come first. Neither call passes rest days, so
  // the comparison covers the default argument as well as an explicit "none".
  before = evaluateAsStart(evaluateAsStart(before, "2026-03-07").record, "2026-03-09").record;
  EXPECT_EQ(serializeCareRecord(none), serializeCareRecord(before));
  EXPECT_EQ(serializeCareRecord(none).find("restedDays"), std::string::npos);
}

TEST(RestDaysTest, ASessionOnADayOffStillCounts) {
  MemoryStore store;
  CareRecord record = weekOf({{"2026-03-07", kWeekend, ""}});
  // Two sessions fall short of the goal of 3, so a judged Saturday would not count as met. As a
  // day off it leaves happiness alone, and the sessions still stay in the log.
  record.sessionLog.push_back({.day = "2026-03-07", .count = 2});
  const CareRecord after = evaluateAsStart(record, "2026-03-09", {.weekdays = kWeekend}).record;
  EXPECT_EQ(sessionsOn(after, "2026-03-07"), 2);
  EXPECT_EQ(after.happiness, record.happiness);
}

}  // namespace
}  // namespace quillby
