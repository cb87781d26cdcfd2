/*
 * Runs a focus timer on a hand-driven clock to check how its settings shape the phases, and then
 * checks how those settings are read from stored text and written back. The timer tests build a
 * timer through the fixture, move the clock by seconds and compare phases, lengths and the events
 * noted by the callbacks. Timers built in one test share its store, so a test that counts sessions
 * from zero in each case has to empty the store first. The settings tests need no clock, and those
 * of the model compare the exact text left in the store.
 */
#include "core/timer_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/focus_timer.h"
#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"

namespace quillby {
namespace {

class RhythmTest : public ::testing::Test {
 protected:
  // Replaces the previous timer, so a reference from an earlier call is no longer valid. The new
  // timer reads the counters left in the store, and the events noted so far stay; a test that
  // needs a clean start has to reset both before calling.
  FocusTimer& make(const TimerSettings& settings) {
    timer = std::make_unique<FocusTimer>(store, clock, clock);
    timer->setCallbacks({
        .onFocusComplete = [this](int streak, bool isLong) {
          // Notes the streak with this focus already counted and the kind of break that follows,
          // as in "focus 4 long".
          events.push_back("focus " + std::to_string(streak) + (isLong ? " long" : " short"));
        },
        .onBreakComplete = [this] { events.push_back("break"); },
        .onAbandon = [this] { events.push_back("abandon"); },
    });
    timer->setSettings(settings);
    return *timer;
  }
  void seconds(int n) { clock.advance(n * 1000.0); }

  // Declared before the timer, so that the store and the clock outlive the timer that was built on
  // them.
  MemoryStore store;
  ManualClock clock;
  std::unique_ptr<FocusTimer> timer;
  std::vector<std::string> events;
};

// Runs whole cycles second by second from `ready`, noting the length of every
// phase as it begins.
TEST_F(RhythmTest, WholeCyclesFollowTheLengthsAndTheLongBreakRhythm) {
  // With a long break every 2, 50 and 10 minutes give 3000, 600, 3000 and then 1800 seconds, and
  // the pattern starts over. The number of cycles is a multiple of longBreakEvery in each row, so
  // each ends with a long break.
  const struct {
    const char* name;
    TimerSettings settings;
    int cycles;
    std::vector<int> lengths;  // focus, break, focus, break, ...
  } cases[] = {
      {"defaults", {}, 4, {1500, 300, 1500, 300, 1500, 300, 1500, 900}},
      {"50/10, long every 2", {.focusMinutes = 50, .shortBreakMinutes = 10, .longBreakMinutes = 30, .longBreakEvery = 2},
       4, {3000, 600, 3000, 1800, 3000, 600, 3000, 1800}},
      {"shortest", {.focusMinutes = 5, .shortBreakMinutes = 1, .longBreakMinutes = 5, .longBreakEvery = 3},
       6, {300, 60, 300, 60, 300, 300, 300, 60, 300, 60, 300, 300}},
      {"longest, a long break after every 8", {.focusMinutes = 120, .shortBreakMinutes = 30, .longBreakMinutes = 60,
       .longBreakEvery = 8}, 8, {7200, 1800, 7200, 1800, 7200, 1800, 7200, 1800, 7200, 1800, 7200, 1800, 7200, 1800,
       7200, 3600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh store the next timer would read the streak of the case before, and its
    // session counts would not match the cycles.
    store = MemoryStore();
    events.clear();
    auto& t = make(c.settings);
    EXPECT_EQ(t.secondsLeft(), c.settings.focusSeconds());
    std::vector<int> lengths;
    for (int i = 0; i < c.cycles; ++i) {
      // These settings leave autoStartFocus off, so after a break the timer waits and each cycle
      // needs its own start.
      ASSERT_EQ(t.phase(), Phase::ready);
      t.start();
      lengths.push_back(t.secondsLeft());
      EXPECT_EQ(t.phaseSeconds(), t.secondsLeft());
      // Stops one second short of the end, to show that the focus lasts its full length; the
      // single second after it starts the break.
      seconds(t.secondsLeft() - 1);
      EXPECT_EQ(t.phase(), Phase::focus);
      seconds(1);
      ASSERT_EQ(t.phase(), Phase::breakTime);
      lengths.push_back(t.secondsLeft());
      EXPECT_EQ(t.phaseSeconds(), t.secondsLeft());
      seconds(t.secondsLeft());
      EXPECT_FALSE(t.isRunning());
    }
    EXPECT_EQ(lengths, c.lengths);
    // Each completed focus is one session, whatever its length.
    EXPECT_EQ(t.totalSessions(), c.cycles);
    EXPECT_EQ(t.streak(), c.cycles);
    const int every = c.settings.longBreakEvery;
    const std::string last = "focus " + std::to_string(c.cycles) + (c.cycles % every == 0 ? " long" : " short");
    // The last event is the end of the break, so the completed focus is the one before it. With
    // the defaults that is "focus 4 long", as 4 % 4 is 0.
    EXPECT_EQ(events.at(events.size() - 2), last);
  }
}

TEST_F(RhythmTest, TheAbandonRuleUsesTheLengthTheFocusStartedWith) {
  // One full second is enough for a reset to count as abandoning, whatever the length and whether
  // the focus runs or is paused. With no second run, the reset passes without an event.
  const struct {
    const char* name;
    int focusMinutes;
    int changeTo;  // 0: no change during the focus
    int runSeconds;
    bool paused;
    bool abandons;
  } cases[] = {
      {"10 minutes, before the first second", 10, 0, 0, false, false},
      {"10 minutes, after a second", 10, 0, 1, false, true},
      {"10 minutes, paused with a second left", 10, 0, 599, true, true},
      {"90 minutes, well past 25", 90, 0, 3000, false, true},
      {"lengthened before the first second", 10, 40, 0, false, false},
      {"shortened after a second", 60, 5, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store = MemoryStore();
    events.clear();
    auto& t = make({.focusMinutes = c.focusMinutes});
    t.start();
    // Comes after start, so it reaches a focus already under way. The members not named go to
    // their defaults, since a whole set of settings is passed.
    if (c.changeTo) t.setSettings({.focusMinutes = c.changeTo});
    seconds(c.runSeconds);
    if (c.paused) t.pause();
    // Counts from the length at the start: 60 minutes shortened to 5 after the start still leave
    // 3599 seconds after one second.
    EXPECT_EQ(t.secondsLeft(), c.focusMinutes * 60 - c.runSeconds);
    t.reset();
    EXPECT_EQ(events, c.abandons ? std::vector<std::string>{"abandon"} : std::vector<std::string>{});
    EXPECT_EQ(t.phase(), Phase::ready);
    // Back in ready the new length applies, so the same case now shows 300 seconds.
    EXPECT_EQ(t.secondsLeft(), (c.changeTo ? c.changeTo : c.focusMinutes) * 60);
  }
}

TEST_F(RhythmTest, AChangeAppliesFromTheNextPhase) {
  auto& t = make({});
  // Ready shows the new focus length at once.
  t.setSettings({.focusMinutes = 40});
  EXPECT_EQ(t.secondsLeft(), 2400);
  t.start();
  seconds(100);
  // A running focus keeps its length, and so does a paused one.
  t.setSettings({.focusMinutes = 10, .shortBreakMinutes = 7});
  EXPECT_EQ(t.secondsLeft(), 2300);
  EXPECT_EQ(t.phaseSeconds(), 2400);
  t.pause();
  // Sets another break length while the focus is paused, so that the break below can show which of
  // the two, 7 or 8 minutes, was used.
  t.setSettings({.focusMinutes = 10, .shortBreakMinutes = 8});
  EXPECT_EQ(t.phaseSeconds(), 2400);
  // Resumes the paused focus with its 2300 seconds and does not begin one of the new length.
  t.start();
  seconds(2300);
  // The break that follows takes the length set by then.
  EXPECT_EQ(t.phase(), Phase::breakTime);
  // Eight minutes, the last value set before the break began. The 2 minutes set next leave this
  // break at 480 seconds.
  EXPECT_EQ(t.secondsLeft(), 480);
  t.setSettings({.focusMinutes = 10, .shortBreakMinutes = 2});
  EXPECT_EQ(t.phaseSeconds(), 480);
  seconds(480);
  EXPECT_EQ(t.phase(), Phase::ready);
  EXPECT_EQ(t.secondsLeft(), 600);
}

TEST_F(RhythmTest, AutoStartRunsTheNextFocusAfterABreak) {
  const struct {
    const char* name;
    bool autoStart;
    Phase after;
    bool running;
  } cases[] = {
      {"off: back to ready", false, Phase::ready, false},
      {"on: the next focus runs", true, Phase::focus, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store = MemoryStore();
    events.clear();
    auto& t = make({.focusMinutes = 10, .shortBreakMinutes = 2, .autoStartFocus = c.autoStart});
    t.start();
    // A single step across both phase ends: 600 seconds of focus and 120 of break. The next phase
    // begins just as the step ends, so no second of it has run.
    seconds(600 + 120);
    EXPECT_EQ(t.phase(), c.after);
    EXPECT_EQ(t.isRunning(), c.running);
    // The same in both cases: ready shows the full length, and a focus that has just started still
    // has it. Only the five seconds below tell them apart, with 595 against 600.
    EXPECT_EQ(t.secondsLeft(), 600);
    EXPECT_EQ(events, (std::vector<std::string>{"focus 1 short", "break"}));
    seconds(5);
    EXPECT_EQ(t.secondsLeft(), c.autoStart ? 595 : 600);
    // A focus that started by itself and has run is abandoned as any other.
    t.reset();
    // In ready a reset adds no event, so the end of the break stays the last one.
    EXPECT_EQ(events.back(), c.autoStart ? "abandon" : "break");
    EXPECT_EQ(clock.liveTimers(), 0);
  }
}

TEST_F(RhythmTest, ALockedScreenPausesOnlyARunningFocusWhenAsked) {
  // Ten seconds pass before the lock, 100 during it and 10 after. A focus that waits loses 20 and
  // has 1480 left, one that runs on loses 120 and has 1380, and a short break goes from 300 to
  // 180.
  const struct {
    const char* name;
    bool pauseWhenLocked;
    bool inBreak;
    bool pausedFirst;
    int leftAfterLock;  // seconds left after 100 s locked and 10 s unlocked
    bool waited;
  } cases[] = {
      {"on, focus: waits", true, false, false, 1500 - 10 - 10, true},
      {"off, focus: runs on", false, false, false, 1500 - 10 - 110, false},
      {"on, break: runs on", true, true, false, 300 - 10 - 110, false},
      {"on, paused focus: stays paused", true, false, true, 1500 - 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The store is kept between the cases. Only the break case completes a focus, so that focus is
    // the first one counted and earns a short break.
    auto& t = make({.pauseWhenLocked = c.pauseWhenLocked});
    t.start();
    if (c.inBreak) seconds(1500);
    seconds(10);
    if (c.pausedFirst) t.pause();
    t.setScreenLocked(true);
    seconds(100);
    t.setScreenLocked(false);
    seconds(10);
    EXPECT_EQ(t.secondsLeft(), c.leftAfterLock);
    // The unlock resumes only what the lock itself paused; a focus paused by hand before the lock
    // stays paused and is not noted as having waited.
    EXPECT_EQ(t.isRunning(), !c.pausedFirst);
    EXPECT_EQ(t.waitedWhileLocked(), c.waited);
    // The note goes with the focus it belongs to.
    t.reset();
    EXPECT_FALSE(t.waitedWhileLocked());
  }
}

TEST_F(RhythmTest, AResetWhileLockedIsNotUndoneByTheUnlock) {
  auto& t = make({.pauseWhenLocked = true});
  t.start();
  seconds(10);
  t.setScreenLocked(true);
  // Must also drop the pending resume left by the lock, or the unlock would start a focus from
  // ready.
  t.reset();
  t.setScreenLocked(false);
  EXPECT_EQ(t.phase(), Phase::ready);
  EXPECT_FALSE(t.isRunning());
}

TEST(StoredSettingsTest, BadStoredValuesFallBackOneByOne) {
  const TimerSettings d;
  // A bad member falls back alone, yet makes the entry unreadable as a whole: in "fraction" 50.5
  // gives the default focus while the short break of 10 is kept. The empty text and unknown
  // members do not count as bad. The limits themselves are accepted, as "edges" shows, and 4, 31,
  // 0 and 9 lie just outside them.
  const struct {
    const char* name;
    const char* text;
    TimerSettings expected;
    bool readable;
  } cases[] = {
      {"empty", "", d, true},
      {"not json", "{focus", d, false},
      {"array", "[50]", d, false},
      {"all set", R"({"focusMinutes":50,"shortBreakMinutes":10,"longBreakMinutes":30,"longBreakEvery":2,)"
                  R"("autoStartFocus":true,"pauseWhenLocked":true})",
       {50, 10, 30, 2, true, true}, true},
      {"only one", R"({"focusMinutes":45})", {.focusMinutes = 45}, true},
      {"edges", R"({"focusMinutes":5,"shortBreakMinutes":30,"longBreakMinutes":60,"longBreakEvery":8})",
       {5, 30, 60, 8, false, false}, true},
      {"out of range", R"({"focusMinutes":4,"shortBreakMinutes":31,"longBreakMinutes":0,"longBreakEvery":9})", d,
       false},
      {"wrong types", R"({"focusMinutes":"50","autoStartFocus":1,"pauseWhenLocked":"true","longBreakEvery":null})", d,
       false},
      {"fraction", R"({"focusMinutes":50.5,"shortBreakMinutes":10})", {.shortBreakMinutes = 10}, false},
      {"whole number with exponent", R"({"focusMinutes":5e1})", {.focusMinutes = 50}, true},
      {"unknown members", R"({"theme":"amber","focusMinutes":30})", {.focusMinutes = 30}, true},
      {"away", R"({"pauseWhenAway":true,"awayMinutes":30})", {.pauseWhenAway = true, .awayMinutes = 30}, true},
      {"away too soon or too late", R"({"awayMinutes":1})", d, false},
      {"away too late", R"({"awayMinutes":31,"pauseWhenAway":"yes"})", d, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readStoredSettings(c.text).settings, c.expected);
    EXPECT_EQ(settingsEntryReadable(c.text), c.readable);
  }
}

TEST(SettingsModelTest, StoredEntryRules) {
  const std::string key(kSettingsKey);
  // Each change is a whole set of settings, and what counts is where it differs from what was
  // read. "lots" reads as 25 and the second change also has 25, so the bad text stays; with 30 it
  // is replaced in its place. Missing members are added at the end. After a failed read the old
  // members are unknown, so "theme" is lost.
  const struct {
    const char* name;
    std::optional<std::string> stored;
    bool failRead;
    TimerSettings change;  // applied to what was read
    std::string after;     // what is stored after the change
  } cases[] = {
      {"no entry: the first change writes every member", std::nullopt, false, {.focusMinutes = 50},
       R"({"focusMinutes":50,"shortBreakMinutes":5,"longBreakMinutes":15,"longBreakEvery":4,"awayMinutes":5,)"
       R"("autoStartFocus":false,"pauseWhenLocked":false,"pauseWhenAway":false,"quietDuringFocus":false})"},
      {"a bad value stays until its own setting changes",
       R"({"focusMinutes":"lots","shortBreakMinutes":99,"theme":"amber"})", false, {.longBreakMinutes = 20},
       R"({"focusMinutes":"lots","shortBreakMinutes":99,"theme":"amber","longBreakMinutes":20,"longBreakEvery":4,"awayMinutes":5,)"
       R"("autoStartFocus":false,"pauseWhenLocked":false,"pauseWhenAway":false,"quietDuringFocus":false})"},
      {"changing it replaces the bad value where it stands", R"({"focusMinutes":"lots","theme":"amber"})", false,
       {.focusMinutes = 30},
       R"({"focusMinutes":30,"theme":"amber","shortBreakMinutes":5,"longBreakMinutes":15,"longBreakEvery":4,"awayMinutes":5,)"
       R"("autoStartFocus":false,"pauseWhenLocked":false,"pauseWhenAway":false,"quietDuringFocus":false})"},
      {"a failed read: the user's change replaces the entry whole", R"({"theme":"amber"})", true,
       {.pauseWhenLocked = true},
       R"({"focusMinutes":25,"shortBreakMinutes":5,"longBreakMinutes":15,"longBreakEvery":4,"awayMinutes":5,)"
       R"("autoStartFocus":false,"pauseWhenLocked":true,"pauseWhenAway":false,"quietDuringFocus":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    if (c.stored) store.put(key, *c.stored);
    store.failReads = c.failRead;
    SettingsModel model(store);
    // The failure covers only the read in the constructor, so that the change below meets a store
    // that works.
    store.failReads = false;
    // Nothing is written at start, whatever was read.
    EXPECT_EQ(store.writeAttempts(), 0);
    EXPECT_EQ(store.peek(key), c.stored);
    model.change(c.change);
    EXPECT_EQ(model.settings(), c.change);
    EXPECT_EQ(store.peek(key), c.after);
  }
}

TEST(SettingsModelTest, ChangesAreKeptInRangeAndResetWritesEveryMember) {
  const std::string key(kSettingsKey);
  MemoryStore store;
  store.put(key, R"({"focusMinutes":999,"x":1})");
  SettingsModel model(store);
  int changes = 0;
  model.setOnChange([&] { ++changes; });
  // Each value is moved to the nearest limit: 200 to 120, 0 to 1, 61 to 60 and 1 to 2.
  model.change({.focusMinutes = 200, .shortBreakMinutes = 0, .longBreakMinutes = 61, .longBreakEvery = 1});
  EXPECT_EQ(model.settings(), (TimerSettings{120, 1, 60, 2, false, false}));
  // Passing the settings already in force is no change, so the callback is not called a second
  // time.
  model.change(model.settings());
  EXPECT_EQ(changes, 1);
  // Puts the bad entry back and lets the model take it over. The 999 now reads as the default 25,
  // so the reset finds nothing different in memory.
  store.put(key, R"({"focusMinutes":999,"x":1})");
  model.replaceStored(*store.peek(key));
  // Writes each member even where the value in memory is already the default, so 999 becomes 25,
  // where change() would have left it. The foreign "x" keeps its place.
  model.resetToDefaults();
  EXPECT_EQ(store.peek(key), R"({"focusMinutes":25,"x":1,"shortBreakMinutes":5,"longBreakMinutes":15,)"
                             R"("longBreakEvery":4,"awayMinutes":5,"autoStartFocus":false,"pauseWhenLocked":false,"pauseWhenAway":false,"quietDuringFocus":false})");
  EXPECT_EQ(model.settings(), TimerSettings{});
  // A refused write leaves the settings in memory.
  store.failWrites = true;
  model.change({.focusMinutes = 45});
  EXPECT_EQ(model.settings().focusMinutes, 45);
}

}  // namespace
}  // namespace quillby
