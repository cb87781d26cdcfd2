/*
 * Checks the scoring rules of the care record first as plain functions and then through the model
 * that loads, judges, changes and stores it. The rule tests build a record, judge one or more days
 * and compare scores, dates and the clock verdict. The model tests share an in-memory store and a
 * hand-driven clock: they put text in the store, start a model over it, act on it and compare the
 * stored JSON, the number of writes and the number of change notices. Starting a model already
 * judges ended days and writes, so the store and the clock must be set up before the start.
 */
#include "core/care.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/focus_timer.h"
#include "core/number_text.h"
#include "core/records.h"
#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"

namespace quillby {
namespace {

// Many expected dates and stored texts below are written out for this day, so moving it means
// changing them as well.
constexpr CivilDate kFirstDay{2026, 3, 7};
// The comparison is on the exact text, so the order of the members and the way numbers are written
// are part of what is tested.
constexpr const char* kDefaultText =
    R"({"dailyGoal":3,"sessionLog":{},"treats":0,"happiness":70,"health":80,)"
    R"("lastEvaluatedDate":"2026-03-07","unlockedDecorations":[]})";

// The key of the day `n` days after the first day of every test.
DateKey dayAfterFirst(int n) { return addDays(toDateKey(kFirstDay), n).value_or("<bad>"); }

// The sessions are logged on 2026-03-07, the day the rule test judges, and the record starts as
// last judged the day before.
CareRecord recordWith(double goal, double sessions, double happiness, double health) {
  CareRecord record = defaultCareRecord("2026-03-06");
  record.dailyGoal = goal;
  record.sessionLog.push_back({.day = "2026-03-07", .count = sessions, .keptValue = std::nullopt});
  record.happiness = happiness;
  record.health = health;
  return record;
}

// ------------------------------------------------------------ pure rules

TEST(CareRulesTest, DayMovesHappinessTowardAchievementAndHealthTowardNewHappiness) {
  // New happiness is 0.6 of the old plus 0.4 of the achievement in percent; new health is 0.85 of
  // the old plus 0.15 of the new happiness. From 70 and 80 an empty day gives 42, then 68 + 6.3 =
  // 74.3. Four sessions against a goal of 3 would be 133 %, held to 130, hence 52. In the last row
  // the limits apply to the result, not the input: 250 * 0.85 is 212.5 and becomes 100, where
  // limiting first would have given 85.
  const struct {
    const char* name;
    double goal, sessions, happiness, health;
    double expectedHappiness, expectedHealth;
  } cases[] = {
      {"empty day from the defaults", 3, 0, 70, 80, 42, 74.3},
      {"met day from the defaults", 3, 3, 70, 80, 82, 80.3},
      {"goal 3 with 2 sessions is 66.7 %", 3, 2, 0, 0, 2.0 / 3 * 100 * 0.4, 2.0 / 3 * 100 * 0.4 * 0.15},
      {"goal 3 with 3 sessions is 100 %", 3, 3, 0, 0, 40, 6},
      {"goal 3 with 4 sessions is held to 130 %", 3, 4, 0, 0, 52, 7.8},
      {"goal 0 without sessions is 0 %", 0, 0, 50, 50, 30, 47},
      {"goal 0 with a session is 100 %", 0, 1, 0, 0, 40, 6},
      {"scores held to 100", 3, 9, 100, 100, 100, 100},
      {"stored values out of range are pulled back", 3, 0, -50, 250, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CareRecord before = recordWith(c.goal, c.sessions, c.happiness, c.health);
    const CareRecord after = evaluateDay(before, "2026-03-07");
    EXPECT_DOUBLE_EQ(after.happiness, c.expectedHappiness);
    EXPECT_DOUBLE_EQ(after.health, c.expectedHealth);
    // Nothing but the two scores changes.
    CareRecord scoresRestored = after;
    // With the old scores put back, the whole serialized record has to match. That covers
    // lastEvaluatedDate too: evaluateDay leaves the date alone, and moving it is up to
    // evaluateMissedDays.
    scoresRestored.happiness = before.happiness;
    scoresRestored.health = before.health;
    EXPECT_EQ(serializeCareRecord(scoresRestored), serializeCareRecord(before));
  }
}

TEST(CareRulesTest, MoodTestsHealthFirstThenHappiness) {
  // The rows sit on both sides of each limit. Health below 30 is sick whatever the happiness, even
  // 100; from 30 up, happiness of 75 or more is happy, below 35 is sad, and the rest is neutral.
  const struct {
    double health, happiness;
    const char* mood;
  } cases[] = {
      {29.9, 100, "sick"}, {30, 75, "happy"},   {30, 74.9, "neutral"}, {30, 35, "neutral"},
      {30, 34.9, "sad"},   {80, 70, "neutral"}, {0, 0, "sick"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.health) + " / " + std::to_string(c.happiness));
    CareRecord record;
    record.health = c.health;
    record.happiness = c.happiness;
    EXPECT_EQ(moodWord(mood(record)), c.mood);
  }
}

TEST(CareRulesTest, MissedDaysAreJudgedOldestFirstUpToThirtyAndNeverToday) {
  using enum ClockVerdict;
  // Judging runs from the day after the last judged one to yesterday, at most 30 days a run. From
  // 2026-01-20 the ended days are 01-21 to 03-06, 45 of them, so the run stops at 02-19. A clock
  // more than three days past the latest activity judges nothing. From 2025-12-01 the run does not
  // begin at 12-02 but at 01-06, 60 days before today, and its 30 days end at 02-04; the days
  // before 01-06 are passed over.
  const struct {
    const char* name;
    const char* lastEvaluated;
    const char* today;
    // A session logged today, which is never judged today, makes a clock far
    // after the day last judged believable.
    bool sessionToday;
    int days;
    const char* lastAfter;
    ClockVerdict clock;
  } cases[] = {
      {"yesterday already judged", "2026-03-06", "2026-03-07", false, 0, "2026-03-06", agrees},
      {"one ended day", "2026-03-05", "2026-03-07", false, 1, "2026-03-06", agrees},
      {"over a year end", "2025-12-30", "2026-01-02", false, 2, "2026-01-01", agrees},
      {"three days after the activity is believed", "2026-03-04", "2026-03-07", false, 2, "2026-03-06", agrees},
      {"four days after it waits", "2026-03-03", "2026-03-07", false, 0, "2026-03-03", farAfterActivity},
      {"45 ended days, 30 judged", "2026-01-20", "2026-03-07", true, 30, "2026-02-19", agrees},
      {"45 ended days and no activity wait", "2026-01-20", "2026-03-07", false, 0, "2026-01-20", farAfterActivity},
      // The day last judged stays: it moves back for no clock.
      {"later than today waits", "2026-03-09", "2026-03-07", true, 0, "2026-03-09", beforeLastJudged},
      {"a year later than today waits", "2027-03-07", "2026-03-07", false, 0, "2027-03-07", beforeLastJudged},
      {"further back than a start judges", "2025-12-01", "2026-03-07", true, 30, "2026-02-04", agrees},
      {"not a DateKey", "2026-3-5", "2026-03-07", false, 0, "2026-3-5", agrees},
      {"empty", "", "2026-03-07", false, 0, "", agrees},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CareRecord record = defaultCareRecord(c.lastEvaluated);
    if (c.sessionToday) record.sessionLog.push_back({.day = c.today, .count = 2, .keptValue = std::nullopt});
    const Evaluation result = evaluateMissedDays(record, c.today);
    EXPECT_EQ(result.daysEvaluated, c.days);
    EXPECT_EQ(result.record.lastEvaluatedDate, c.lastAfter);
    EXPECT_EQ(result.clock, c.clock);
    // No judged day in the table has a session, so each one only multiplies happiness by 0.6. A
    // session logged today must not show up here.
    EXPECT_DOUBLE_EQ(result.record.happiness, 70 * std::pow(0.6, c.days));
    // The changed flag has to follow the date exactly, and an unchanged result must serialize to
    // the same text as the input.
    EXPECT_EQ(result.changed, result.record.lastEvaluatedDate != c.lastEvaluated);
    if (!result.changed) {
      EXPECT_EQ(serializeCareRecord(result.record), serializeCareRecord(record));
    }
  }
}

TEST(CareRulesTest, EachDayIsJudgedByItsOwnSessions) {
  CareRecord record = defaultCareRecord("2026-03-04");
  record.sessionLog.push_back({.day = "2026-03-06", .count = 3, .keptValue = std::nullopt});
  record.sessionLog.push_back({.day = "2026-03-07", .count = 3, .keptValue = std::nullopt});
  const Evaluation result = evaluateMissedDays(record, "2026-03-07");
  // 03-05 had no session and 03-06 met the goal; 03-07 is today.
  EXPECT_EQ(result.daysEvaluated, 2);
  // The empty 03-05 takes 70 to 42, and the full 03-06 takes that to 25.2 + 40 = 65.2. Judged in
  // the other order the result would be 49.2, so this also pins oldest first.
  EXPECT_DOUBLE_EQ(result.record.happiness, 42 * 0.6 + 40);
}

// ------------------------------------------------------------ the model

class CareModelTest : public ::testing::Test {
 protected:
  // The old model is destroyed before the new one reads the store, as in a real restart, so a
  // reference from an earlier start must not be used afterwards. The callback is set only after
  // construction, which is why judging done by the start itself never adds to changes.
  CareModel& start() {
    model.reset();
    model = std::make_unique<CareModel>(store, clock);
    changes = 0;
    model->setOnChange([this] { ++changes; });
    return *model;
  }
  // Starts the model on the given day, as a restart of the application does.
  CareModel& startOn(const DateKey& day) {
    // Dereferencing without a check requires a valid DateKey; a malformed day would be undefined
    // behaviour and not a failed test.
    clock.setLocalTime(*parseDateKey(day));
    return start();
  }
  // Replaces whatever an earlier case left under the care key, so a loop can call this repeatedly
  // without a fresh store.
  CareModel& startWith(const std::string& text) {
    store.put(std::string(kCareKey), text);
    return start();
  }
  // The marker keeps a missing entry apart from one that holds text.
  std::string stored() const { return store.peek(std::string(kCareKey)).value_or("<none>"); }

  // The model is given the store and the clock, so both are declared before it and outlive it when
  // the fixture is torn down.
  MemoryStore store;
  ManualClock clock{kFirstDay};
  std::unique_ptr<CareModel> model;
  int changes = 0;
};

// Today counts as judged from the first start on, so the day of installation never lowers the
// scores. Happiness of 70 lies below the 75 that happy needs, so a new record begins neutral.
TEST_F(CareModelTest, FirstStartWritesTheDefaultRecordWithTodayAsJudged) {
  const CareModel& care = start();
  EXPECT_EQ(stored(), kDefaultText);
  EXPECT_EQ(store.writes(), 1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(care.todayKey(), "2026-03-07");
  EXPECT_EQ(care.mood(), Mood::neutral);
}

TEST_F(CareModelTest, NoEntryGivesTheDefaultRecordWrittenAtOnce) {
  const struct {
    const char* name;
    const char* text;  // nullptr: no entry
  } cases[] = {{"no entry", nullptr}, {"empty text", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store = MemoryStore{};
    // Filling the store with put is not counted as a write, so the single write expected below
    // comes from the model.
    if (c.text) store.put(std::string(kCareKey), c.text);
    const CareModel& care = start();
    EXPECT_EQ(stored(), kDefaultText);
    EXPECT_EQ(store.writes(), 1);
    EXPECT_FALSE(care.entry().damaged());
  }
}

// Text that is not a care record runs the model on the defaults, and is kept
// whole as stored, offered back, until the user starts the record afresh.
TEST_F(CareModelTest, TextThatIsNoRecordIsKeptUntilStartedAfresh) {
  const char* cases[] = {" \t\n", "{happy", "null", "42", "true", "\"{}\"", "[{\"treats\":5}]"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    store = MemoryStore{};
    store.put(std::string(kCareKey), text);
    CareModel& care = start();
    EXPECT_EQ(care.entry().damaged(), std::optional<std::string>(text));
    // These calls still work on the record in memory, but none of them may even attempt a write
    // while the damaged text is being kept.
    care.evaluateAgain();
    care.recordSessionCompletion();
    care.setDailyGoal(5);
    EXPECT_EQ(stored(), text);
    EXPECT_EQ(store.writeAttempts(), 0);
    // Starting afresh stores the record as it stands in memory and not blank defaults, so the goal
    // of 5 and the session made while the text was damaged are saved.
    care.startAfresh();
    EXPECT_FALSE(care.entry().damaged());
    EXPECT_NE(stored().find(R"({"dailyGoal":5,"sessionLog":{"2026-03-07":1},)"), std::string::npos);
  }
}

TEST_F(CareModelTest, FailedReadRunsOnTheDefaultsAndNeverReplacesTheRecord) {
  const std::string kept = R"({"treats":2,"happiness":50,"lastEvaluatedDate":"2026-03-05"})";
  store.put(std::string(kCareKey), kept);
  // Only reads fail here; writes would succeed. An attempted write would therefore really replace
  // the user's record with defaults, which is what the zero attempts below rule out.
  store.failReads = true;
  CareModel& care = start();
  EXPECT_EQ(care.record().treats, 0);
  EXPECT_EQ(care.record().lastEvaluatedDate, "2026-03-07");
  care.evaluateAgain();
  care.recordSessionCompletion();
  care.feed();
  care.setDailyGoal(5);
  EXPECT_EQ(care.record().dailyGoal, 5);
  EXPECT_EQ(stored(), kept);
  EXPECT_EQ(store.writeAttempts(), 0);

  // The next start that can read it judges the waiting days as usual.
  store.failReads = false;
  const CareModel& next = start();
  // The 2 treats are the stored ones: the session, the feeding and the new goal made during the
  // failed read lived only in memory and are gone. Of the waiting days only 03-06 has ended, so
  // the date moves by one.
  EXPECT_EQ(next.record().treats, 2);
  EXPECT_EQ(next.record().lastEvaluatedDate, "2026-03-06");
}

TEST_F(CareModelTest, MissedEmptyDaysWearDownHappinessThenHealth) {
  // Two empty days take happiness from 70 to 42 to 25.2, and health from 80 to 74.3 to 63.155 +
  // 3.78 = 66.935. The expected text has 66.93499999999999 because scores are stored as computed,
  // without rounding.
  const struct {
    const char* name;
    int days;
    double happiness, health;
    Mood mood;
    const char* text;  // nullptr: not checked
  } cases[] = {
      {"one day", 1, 42, 74.3, Mood::neutral, nullptr},
      {"two days", 2, 25.2, 66.935, Mood::sad,
       R"({"dailyGoal":3,"sessionLog":{"2026-03-10":1},"treats":0,"happiness":25.2,"health":66.93499999999999,)"
       R"("lastEvaluatedDate":"2026-03-09","unlockedDecorations":[]})"},
      {"eight days", 8, 1.1757311999999998, 28.242740002109365, Mood::sick, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store = MemoryStore{};
    startOn(toDateKey(kFirstDay));
    // A focus on the day of the start, which is not judged yet, shows that
    // the clock agrees with the records after a long gap.
    store.put(std::string(kCareKey), R"({"dailyGoal":3,"sessionLog":{")" + dayAfterFirst(c.days + 1) +
                                         R"(":1},"treats":0,"lastEvaluatedDate":"2026-03-07"})");
    // The first day is already judged and today never is, so judging n days needs a clock n + 1
    // days on. For two days the start is on 03-10 and judges 03-08 and 03-09.
    const CareModel& care = startOn(dayAfterFirst(c.days + 1));
    EXPECT_NEAR(care.record().happiness, c.happiness, 1e-9);
    EXPECT_NEAR(care.record().health, c.health, 1e-9);
    EXPECT_EQ(care.mood(), c.mood);
    EXPECT_EQ(care.record().lastEvaluatedDate, dayAfterFirst(c.days));
    if (c.text) {
      EXPECT_EQ(stored(), c.text);
    }
  }
}

TEST_F(CareModelTest, StartingOnceADayJudgesEveryEndedDayOnce) {
  // One session adds 3 to the default happiness of 70. It falls on a day that counts as judged, so
  // it never improves a later evaluation.
  start().recordSessionCompletion();  // 73 happiness; this day counts as judged
  for (int day = 1; day <= 5; ++day) {
    SCOPED_TRACE(day);
    const std::string before = stored();
    const int writesBefore = store.writes();
    CareModel& care = startOn(dayAfterFirst(day));
    care.evaluateAgain();
    // On day 1 yesterday is the first day itself, so nothing is judged and the stored text stays
    // the same, although the start still writes it. Day 2 is the first to wear happiness down,
    // from 73 to 43.8.
    EXPECT_EQ(care.record().lastEvaluatedDate, dayAfterFirst(day - 1));
    EXPECT_DOUBLE_EQ(care.record().happiness, 73 * std::pow(0.6, day - 1));
    // Each start writes once; the second run has nothing left to do.
    EXPECT_EQ(store.writes(), writesBefore + 1);
    EXPECT_EQ(changes, 0);
    if (day == 1) {
      EXPECT_EQ(stored(), before);
    }
  }
}

TEST_F(CareModelTest, LongAbsenceIsJudgedThirtyDaysPerRun) {
  // After 46 days away, days 1 to 45 have ended. The start judges 30 of them, and the first
  // evaluateAgain judges the remaining 15.
  const struct {
    const char* name;
    int daysAway;
    int lastAfterFirstRun, lastAfterSecondRun, lastAfterRestart, lastAfterRestartSecondRun;
  } cases[] = {
      {"46 days", 46, 30, 45, 45, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store = MemoryStore{};
    startOn(toDateKey(kFirstDay));
    // A focus on the day of the return, which is not judged yet.
    store.put(std::string(kCareKey), R"({"sessionLog":{")" + dayAfterFirst(c.daysAway) +
                                         R"(":1},"lastEvaluatedDate":"2026-03-07"})");

    CareModel& care = startOn(dayAfterFirst(c.daysAway));
    EXPECT_EQ(care.record().lastEvaluatedDate, dayAfterFirst(c.lastAfterFirstRun));
    care.evaluateAgain();
    EXPECT_EQ(care.record().lastEvaluatedDate, dayAfterFirst(c.lastAfterSecondRun));
    // The 30 days judged by the start raise no notice, since no callback was set yet; the one
    // notice belongs to the second run.
    EXPECT_EQ(changes, 1);
    // The model multiplies by 0.6 day by day while pow does it in one go, so rounding may differ
    // and a tolerance is used.
    EXPECT_NEAR(care.record().happiness, 70 * std::pow(0.6, c.lastAfterSecondRun), 1e-9);
    // A later call of the second run judges nothing more.
    care.evaluateAgain();
    EXPECT_EQ(care.record().lastEvaluatedDate, dayAfterFirst(c.lastAfterSecondRun));

    CareModel& again = start();
    EXPECT_EQ(again.record().lastEvaluatedDate, dayAfterFirst(c.lastAfterRestart));
    const int writes = store.writes();
    again.evaluateAgain();
    EXPECT_EQ(again.record().lastEvaluatedDate, dayAfterFirst(c.lastAfterRestartSecondRun));
    // Worked out from the table so that rows with days left over after a restart can be added. In
    // the present row nothing is left, so neither a write nor a notice may follow.
    const bool judged = c.lastAfterRestartSecondRun != c.lastAfterRestart;
    EXPECT_EQ(store.writes(), writes + (judged ? 1 : 0));
    EXPECT_EQ(changes, judged ? 1 : 0);
    EXPECT_NE(stored().find(dayAfterFirst(c.lastAfterRestartSecondRun)), std::string::npos);
  }
}

// Starts under a clock a year ahead, a year behind, three days ahead and
// then right again: no start judges a day the records do not vouch for, the
// day last judged never moves back, a focus under a wrong clock is kept
// under its day, and what the store holds at each step imports back under
// the right clock.
TEST_F(CareModelTest, WrongClocksAtStartJudgeNothingTheRecordsDoNotVouchFor) {
  using enum ClockVerdict;
  // The latest activity is the session on 03-07, one day after the last judged day. It is what
  // makes the clock of 03-10 believable later on, being exactly three days before it.
  store.put(std::string(kCareKey), R"({"dailyGoal":3,"sessionLog":{"2026-03-06":3,"2026-03-07":2},"treats":1,)"
                                   R"("happiness":80,"health":85,"lastEvaluatedDate":"2026-03-06"})");
  // The record as each step should leave it, judged by the rules themselves.
  CareRecord expected = parseCareRecord(store.peek(std::string(kCareKey)).value_or(""), "2026-03-07");
  // evaluateDay changes only the scores, so the expected record keeps its old date, and the date
  // is compared with the table instead.
  auto judge = [&expected](std::initializer_list<const char*> days) {
    for (const char* day : days) expected = evaluateDay(expected, day);
  };
  const struct {
    const char* name;
    const char* today;
    ClockVerdict clock;
    std::initializer_list<const char*> judged;
    const char* lastAfter;
    bool focus;  // a focus completed after the start
  } steps[] = {
      {"a year ahead", "2027-03-07", farAfterActivity, {}, "2026-03-06", true},
      {"a year behind", "2025-03-07", beforeLastJudged, {}, "2026-03-06", false},
      // The focus logged a year ahead vouches for nothing before its day.
      {"three days ahead", "2026-03-10", agrees, {"2026-03-07", "2026-03-08", "2026-03-09"}, "2026-03-09", false},
      {"right again", "2026-03-07", beforeLastJudged, {}, "2026-03-09", false},
      {"the day after the last judged has ended", "2026-03-11", agrees, {"2026-03-10"}, "2026-03-10", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    CareModel& care = startOn(step.today);
    care.evaluateAgain();
    judge(step.judged);
    EXPECT_EQ(care.clockVerdict(), step.clock);
    EXPECT_EQ(care.record().lastEvaluatedDate, step.lastAfter);
    EXPECT_DOUBLE_EQ(care.record().happiness, expected.happiness);
    EXPECT_DOUBLE_EQ(care.record().health, expected.health);
    if (step.focus) {
      care.recordSessionCompletion();
      // The completed focus also adds happiness, a treat and a log entry, so the expected record
      // is taken over from the model here. Later steps judge from these new scores.
      expected = care.record();
    }
    // The day logged a year ahead stays in the log as it is.
    if (std::string_view(step.today) != "2027-03-07") {
      EXPECT_EQ(sessionsOn(care.record(), "2027-03-07"), 1);
    }
    // What is stored now imports back under the right clock.
    const StoredEntries exported{.stats = "", .care = stored(), .breed = ""};
    // The check uses 2026-03-07 as today at every step, although the stored record may hold a
    // session from 2027 or a last judged day of 03-10. Neither may make the import fail.
    EXPECT_TRUE(checkEntryValues(exported, "2026-03-07", [](std::string_view) { return true; }).ok());
  }
}

TEST_F(CareModelTest, GoalInForceWhenJudgingAppliesToWaitingDays) {
  start();
  CareModel& care = startOn(dayAfterFirst(1));
  care.recordSessionCompletion();
  care.recordSessionCompletion();  // 76 happiness, 2 sessions
  // The goal is not kept per day: whatever is set when a day gets judged applies to it. Both
  // sessions belong to 03-08, which would reach only 66.7 % under the old goal of 3. With a goal
  // of 2 it gives 45.6 + 40 = 85.6, and the empty 03-09 brings that to 51.36.
  care.setDailyGoal(2);
  const CareModel& next = startOn(dayAfterFirst(3));
  // 03-08 met the new goal of 2 in full; 03-09 had no session.
  EXPECT_DOUBLE_EQ(next.record().happiness, (76 * 0.6 + 100 * 0.4) * 0.6);
}

TEST_F(CareModelTest, SessionsAreLoggedPerDayWithATreatAndHappiness) {
  CareModel& care = start();
  care.recordSessionCompletion();
  care.recordSessionCompletion();
  // A whole day passes while the model stays alive. The next session must go under 03-08, yet
  // lastEvaluatedDate stays at 03-07.
  clock.advance(24 * 3600 * 1000.0);
  care.recordSessionCompletion();
  EXPECT_EQ(stored(),
            R"({"dailyGoal":3,"sessionLog":{"2026-03-07":2,"2026-03-08":1},"treats":3,"happiness":79,)"
            R"("health":80,"lastEvaluatedDate":"2026-03-07","unlockedDecorations":[]})");
  // One write comes from the start and one from each session; only the sessions raise a notice.
  EXPECT_EQ(store.writes(), 4);
  EXPECT_EQ(changes, 3);
  // Evaluation waits for the next start, so the mood does not move at midnight.
  EXPECT_EQ(care.mood(), Mood::happy);
}

TEST_F(CareModelTest, StoredLogKeepsItsOrderAndNewDaysGoLast) {
  // The stored days are deliberately out of date order, which shows that the log is neither sorted
  // on reading nor on writing.
  CareModel& care = startWith(R"({"sessionLog":{"2026-03-05":2,"2026-02-01":7},"lastEvaluatedDate":"2026-03-07"})");
  care.recordSessionCompletion();
  EXPECT_NE(stored().find(R"("sessionLog":{"2026-03-05":2,"2026-02-01":7,"2026-03-07":1})"), std::string::npos);
}

TEST_F(CareModelTest, FocusEndingAfterMidnightCountsForTheNewDay) {
  clock.setLocalTime(kFirstDay, 23, 50);
  CareModel& care = start();
  FocusTimer timer(store, clock, clock);
  timer.setCallbacks({.onFocusComplete = [&care](int, bool) { care.recordSessionCompletion(); },
                      .onBreakComplete = nullptr,
                      .onAbandon = nullptr});
  timer.start();
  // The focus lasts 25 minutes, so it runs from 23:50 to 00:15 and completes on 03-08.
  clock.advance(kFocusSeconds * 1000.0);
  ASSERT_EQ(timer.phase(), Phase::breakTime);
  EXPECT_EQ(sessionsOn(care.record(), "2026-03-08"), 1);
  EXPECT_EQ(sessionsOn(care.record(), "2026-03-07"), 0);
  EXPECT_EQ(care.record().lastEvaluatedDate, "2026-03-07");
}

// A throttled page may notice a focus only after midnight; the session still
// counts for the day in which the focus's last second ran out.
TEST_F(CareModelTest, LateNoticedFocusCountsForTheDayItEnded) {
  const struct {
    const char* name;
    int startHour, startMinute, startSecond;
    double lateMs;
    const char* day;
  } cases[] = {
      {"ended 23:57, noticed 00:01", 23, 32, 0, 4 * 60'000.0, "2026-03-07"},
      {"ended 00:05, noticed 00:09", 23, 40, 0, 4 * 60'000.0, "2026-03-08"},
      {"ended 23:59:59, noticed 00:00:01", 23, 34, 59, 2'000.0, "2026-03-07"},
      {"on time after midnight", 23, 50, 0, 0, "2026-03-08"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store = MemoryStore{};
    clock.setLocalTime(kFirstDay, c.startHour, c.startMinute, c.startSecond);
    CareModel& care = start();
    FocusTimer timer(store, clock, clock);
    // The timer reports how long ago the focus really ended, and the model counts back from the
    // current time. Noticed at 00:01 and ended four minutes earlier gives 23:57, which is still
    // 03-07.
    timer.setCallbacks({.onFocusComplete = [&](int, bool) { care.recordSessionCompletion(timer.focusEndedMsAgo()); },
                        .onBreakComplete = nullptr,
                        .onAbandon = nullptr});
    timer.start();
    if (c.lateMs == 0) {
      clock.advance(kFocusSeconds * 1000.0);
    } else {
      // Jumping past the end in one step lets the timer notice it late, whereas advance in the
      // other branch reaches it on time.
      clock.fastForward(kFocusSeconds * 1000.0 + c.lateMs);
    }
    ASSERT_EQ(timer.phase(), Phase::breakTime);
    EXPECT_EQ(sessionsOn(care.record(), c.day), 1);
    // A single log entry shows that the session was not counted a second time under the day it was
    // noticed.
    EXPECT_EQ(care.record().sessionLog.size(), 1u);
  }
}

TEST_F(CareModelTest, HappinessFromASessionStopsAt100) {
  // A session adds 3, so 99 would become 102 and is held to 100. The treat is earned all the same.
  CareModel& care = startWith(R"({"happiness":99,"treats":4,"lastEvaluatedDate":"2026-03-07"})");
  care.recordSessionCompletion();
  EXPECT_EQ(care.record().happiness, 100);
  EXPECT_EQ(care.record().treats, 5);
}

TEST_F(CareModelTest, FeedAndPlaySpendATreat) {
  // Feeding costs one treat and gives 8 happiness and 3 health; playing costs the same and gives
  // only the 8 happiness. Near the top the gain is cut, as 95 + 8 becomes 100, but the treat is
  // still spent. With no treats or a negative count the call is refused, and a stored debt of -2
  // is not corrected to 0.
  const struct {
    const char* name;
    bool feed;
    double treats, happiness, health;
    double expectedTreats, expectedHappiness, expectedHealth;
    bool changed;
  } cases[] = {
      {"feed", true, 2, 50, 50, 1, 58, 53, true},
      {"play leaves health alone", false, 2, 50, 50, 1, 58, 50, true},
      {"feed up to the top", true, 1, 95, 99, 0, 100, 100, true},
      {"play up to the top", false, 1, 95, 99, 0, 100, 99, true},
      {"feed without treats", true, 0, 50, 50, 0, 50, 50, false},
      {"play without treats", false, 0, 50, 50, 0, 50, 50, false},
      {"play with a stored debt", false, -2, 50, 50, -2, 50, 50, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Today is given as the last judged day so that the start leaves the figures as stored and
    // only the action can change them.
    CareModel& care = startWith(R"({"treats":)" + numberText(c.treats) + R"(,"happiness":)" +
                                numberText(c.happiness) + R"(,"health":)" +
                                numberText(c.health) + R"(,"lastEvaluatedDate":"2026-03-07"})");
    const int writes = store.writes();
    const std::string before = stored();
    if (c.feed) {
      care.feed();
    } else {
      care.play();
    }
    EXPECT_EQ(care.record().treats, c.expectedTreats);
    EXPECT_EQ(care.record().happiness, c.expectedHappiness);
    EXPECT_EQ(care.record().health, c.expectedHealth);
    // A refused action must neither write nor notify, so callers cannot rely on a notice after
    // every call.
    EXPECT_EQ(store.writes(), writes + (c.changed ? 1 : 0));
    EXPECT_EQ(changes, c.changed ? 1 : 0);
    if (!c.changed) {
      EXPECT_EQ(stored(), before);
    }
  }
}

TEST_F(CareModelTest, DailyGoalIsLimitedToOneToTwelveWithoutRounding) {
  const struct {
    const char* name;
    double n;
    double expected;
    bool written;
  } cases[] = {
      {"zero gives 1", 0, 1, true},
      {"negative gives 1", -4, 1, true},
      {"13 gives 12", 13, 12, true},
      {"infinity gives 12", std::numeric_limits<double>::infinity(), 12, true},
      {"fraction kept", 5.5, 5.5, true},
      {"same goal still written", 3, 3, true},
      {"NaN ignored", std::numeric_limits<double>::quiet_NaN(), 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store = MemoryStore{};
    CareModel& care = start();
    care.setDailyGoal(c.n);
    EXPECT_EQ(care.record().dailyGoal, c.expected);
    // The start writes once and a goal once more. Setting the same goal again still counts as a
    // change, while NaN is dropped before anything is written.
    EXPECT_EQ(store.writes(), c.written ? 2 : 1);
    EXPECT_EQ(changes, c.written ? 1 : 0);
    // The comma ends the number, so an expected goal of 1 is not satisfied by a stored 12.
    EXPECT_NE(stored().find("\"dailyGoal\":" + numberText(c.expected) + ","), std::string::npos);
  }
}

TEST_F(CareModelTest, UnknownMembersSurviveEveryWriteInStoredOrder) {
  // The start already rewrites the text in its fixed layout: the integer-like key comes first, as
  // in a JavaScript object, then the known members in their own order, then the unknown ones as
  // they were stored. The nested value of zeta has to come through untouched.
  CareModel& care = startWith(
      R"({"zeta":{"a":[1,2]},"treats":4,"7":"x","happiness":50,"lastEvaluatedDate":"2026-03-07","mode":"dark"})");
  const char* expected =
      R"({"7":"x","dailyGoal":3,"sessionLog":{},"treats":4,"happiness":50,"health":80,)"
      R"("lastEvaluatedDate":"2026-03-07","unlockedDecorations":[],"zeta":{"a":[1,2]},"mode":"dark"})";
  EXPECT_EQ(stored(), expected);
  care.feed();
  EXPECT_EQ(stored(),
            R"({"7":"x","dailyGoal":3,"sessionLog":{},"treats":3,"happiness":58,"health":83,)"
            R"("lastEvaluatedDate":"2026-03-07","unlockedDecorations":[],"zeta":{"a":[1,2]},"mode":"dark"})");
}

TEST_F(CareModelTest, WrongTypedMembersAreReadOrKeptAsStored) {
  // Text that reads as a number is converted, spaces and exponent included, so " 2 " becomes 2 and
  // "1e1" becomes 10. Any other wrong type is written back as it was, in the member's usual place,
  // so that starting the application does not destroy data it cannot use. In an object log this is
  // decided entry by entry.
  const struct {
    const char* name;
    const char* stored;
    const char* written;
  } cases[] = {
      {"numbers as text are read as numbers",
       R"({"dailyGoal":"4","treats":" 2 ","happiness":"72.5","health":"1e1","lastEvaluatedDate":"2026-03-07"})",
       R"({"dailyGoal":4,"sessionLog":{},"treats":2,"happiness":72.5,"health":10,)"
       R"("lastEvaluatedDate":"2026-03-07","unlockedDecorations":[]})"},
      {"other values in place of numbers are kept",
       R"({"dailyGoal":"abc","treats":true,"happiness":null,"health":{"x":1},"lastEvaluatedDate":"2026-03-07"})",
       R"({"dailyGoal":"abc","sessionLog":{},"treats":true,"happiness":null,"health":{"x":1},)"
       R"("lastEvaluatedDate":"2026-03-07","unlockedDecorations":[]})"},
      {"a log that is not an object is kept", R"({"sessionLog":["2026-03-06"],"lastEvaluatedDate":"2026-03-07"})",
       R"({"dailyGoal":3,"sessionLog":["2026-03-06"],"treats":0,"happiness":70,"health":80,)"
       R"("lastEvaluatedDate":"2026-03-07","unlockedDecorations":[]})"},
      {"counts in the log are read like numbers",
       R"({"sessionLog":{"2026-03-05":"2","2026-03-06":null},"lastEvaluatedDate":"2026-03-07"})",
       R"({"dailyGoal":3,"sessionLog":{"2026-03-05":2,"2026-03-06":null},"treats":0,"happiness":70,)"
       R"("health":80,"lastEvaluatedDate":"2026-03-07","unlockedDecorations":[]})"},
      {"a date that is not text is kept", R"({"lastEvaluatedDate":20260305})",
       R"({"dailyGoal":3,"sessionLog":{},"treats":0,"happiness":70,"health":80,)"
       R"("lastEvaluatedDate":20260305,"unlockedDecorations":[]})"},
      {"decorations that are not a list of texts are kept",
       R"({"unlockedDecorations":["lamp",3],"lastEvaluatedDate":"2026-03-07"})",
       R"({"dailyGoal":3,"sessionLog":{},"treats":0,"happiness":70,"health":80,)"
       R"("lastEvaluatedDate":"2026-03-07","unlockedDecorations":["lamp",3]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startWith(c.stored);
    EXPECT_EQ(stored(), c.written);
  }
}

TEST_F(CareModelTest, UnusableMembersComputeWithTheirDefaults) {
  // Judging 03-06 at the default goal of 3 from the default happiness of 70
  // gives 82; the day with an unreadable count counts as empty.
  CareModel& care = startWith(
      R"({"dailyGoal":"abc","happiness":null,"treats":"many","sessionLog":{"2026-03-05":[],"2026-03-06":3},)"
      R"("lastEvaluatedDate":"2026-03-05"})");
  EXPECT_DOUBLE_EQ(care.record().happiness, 82);
  EXPECT_EQ(care.record().treats, 0);
  // The unreadable treats count as 0, so feeding is refused and raises no notice.
  care.feed();
  EXPECT_EQ(changes, 0);
  // Judging has set happiness, so its null gives way to 82, and health becomes 68 + 12.3 = 80.3.
  // The goal and the treats were only read, so their unusable values are still stored.
  EXPECT_EQ(stored(),
            R"({"dailyGoal":"abc","sessionLog":{"2026-03-05":[],"2026-03-06":3},"treats":"many","happiness":82,)"
            R"("health":80.3,"lastEvaluatedDate":"2026-03-06","unlockedDecorations":[]})");
}

TEST_F(CareModelTest, KeptValuesGiveWayWhenAnOperationSetsTheirField) {
  CareModel& care = startWith(
      R"({"dailyGoal":"abc","sessionLog":{"2026-03-07":null},"treats":null,"happiness":"x",)"
      R"("lastEvaluatedDate":"2026-03-07"})");
  // The operation counts from the defaults: the null count and the null treats both become 1, and
  // the unreadable happiness becomes 70 + 3 = 73. The goal is not touched by a session, so "abc"
  // stays until setDailyGoal replaces it.
  care.recordSessionCompletion();
  EXPECT_EQ(stored(),
            R"({"dailyGoal":"abc","sessionLog":{"2026-03-07":1},"treats":1,"happiness":73,"health":80,)"
            R"("lastEvaluatedDate":"2026-03-07","unlockedDecorations":[]})");
  care.setDailyGoal(5);
  EXPECT_NE(stored().find(R"({"dailyGoal":5,)"), std::string::npos);

  // Here the whole log is unusable, so the first session replaces the text with a new log. The
  // start ends the earlier model, so care is no longer valid from here on.
  CareModel& other = startWith(R"({"sessionLog":"none","lastEvaluatedDate":"2026-03-07"})");
  other.recordSessionCompletion();
  EXPECT_NE(stored().find(R"("sessionLog":{"2026-03-07":1},)"), std::string::npos);
}

TEST_F(CareModelTest, LastEvaluatedDateThatIsNoDateKeyStopsEvaluation) {
  // The quotes are part of the first two values because each is pasted into the JSON as it stands;
  // the others are a number, a null and a list.
  const char* cases[] = {R"("2026-3-5")", R"("yesterday")", "20260305", "null", "[]"};
  for (const char* value : cases) {
    SCOPED_TRACE(value);
    const std::string text = std::string(R"({"lastEvaluatedDate":)") + value + "}";
    startWith(text);
    model->evaluateAgain();
    // Ten days on there would be plenty to judge, but without a valid date there is no day to
    // begin from, so happiness stays at 70 and the value is written back unchanged.
    CareModel& later = startOn(dayAfterFirst(10));
    later.evaluateAgain();
    EXPECT_EQ(later.record().happiness, 70);
    EXPECT_NE(stored().find(std::string(R"("lastEvaluatedDate":)") + value + ","), std::string::npos);
    // The clock goes back to the first day so that the next value starts under the same
    // conditions.
    clock.setLocalTime(kFirstDay);
  }
}

TEST_F(CareModelTest, LastEvaluatedDateLaterThanTodayWaitsForItsDate) {
  CareModel& care = startWith(R"({"lastEvaluatedDate":"2026-03-10"})");
  EXPECT_EQ(care.record().lastEvaluatedDate, "2026-03-10");
  EXPECT_EQ(care.clockVerdict(), ClockVerdict::beforeLastJudged);
  EXPECT_EQ(care.record().happiness, 70);
  // 03-10 counts as judged although its scores were never worked out, so on 03-12 only 03-11 is
  // judged, and happiness falls once, to 42.
  const CareModel& later = startOn("2026-03-12");
  EXPECT_EQ(later.clockVerdict(), ClockVerdict::agrees);
  EXPECT_EQ(later.record().lastEvaluatedDate, "2026-03-11");
  EXPECT_DOUBLE_EQ(later.record().happiness, 70 * 0.6);
}

TEST_F(CareModelTest, FailedWritesAreIgnoredAndTheNextChangeWritesEverything) {
  store.failWrites = true;
  CareModel& care = start();
  care.recordSessionCompletion();
  EXPECT_EQ(stored(), "<none>");
  // The session counts in memory and the notice is still raised, even though the write failed.
  EXPECT_EQ(care.record().treats, 1);
  EXPECT_EQ(changes, 1);
  store.failWrites = false;
  // Each write holds the whole record, so this one also saves the session that could not be
  // stored: happiness is 70 + 3 + 8 = 81, and the treat it earned is spent again.
  care.play();
  EXPECT_EQ(stored(),
            R"({"dailyGoal":3,"sessionLog":{"2026-03-07":1},"treats":0,"happiness":81,"health":80,)"
            R"("lastEvaluatedDate":"2026-03-07","unlockedDecorations":[]})");
}

}  // namespace
}  // namespace quillby
