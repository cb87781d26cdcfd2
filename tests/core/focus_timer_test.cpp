/*
 * Drives a FocusTimer through whole focus and break phases on a hand-moved clock and an in-memory
 * store, so 25 minutes pass at once and reads or writes can be made to fail. The fixture's make()
 * builds a timer on that shared store and clock, which lets a test build a second one and see what
 * it takes over from the stored text. Counters are checked twice, in memory through stats() and as
 * stored JSON. Time moves in two ways: clock.advance() for callbacks that arrive on time,
 * clock.fastForward() for one that arrives late.
 */
#include "core/focus_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"

namespace quillby {
namespace {

class FocusTimerTest : public ::testing::Test {
 protected:
  // Replaces the fixture's timer, so a reference from an earlier make() dangles afterwards. Stored
  // text and failure flags have to be set before this call, because the counters are read during
  // construction.
  FocusTimer& make() {
    timer = std::make_unique<FocusTimer>(store, clock, clock);
    // Events are logged as text in one list, so a single comparison checks order, count and
    // arguments: a first completion reads "focus 1 short".
    timer->setCallbacks({
        .onFocusComplete = [this](int streak, bool isLong) {
          events.push_back("focus " + std::to_string(streak) + (isLong ? " long" : " short"));
        },
        .onBreakComplete = [this] { events.push_back("break"); },
        .onAbandon = [this] { events.push_back("abandon"); },
    });
    return *timer;
  }
  // The fallback text keeps a missing key distinct from a key that holds an empty string.
  std::string stored() { return store.peek(std::string(kStatsKey)).value_or("<none>"); }
  // Runs one whole focus and its break to the end.
  void completeCycle() {
    // Expects a timer in the ready phase. The break needs no start() of its own, since it begins
    // running when the focus ends.
    timer->start();
    clock.advance(kFocusSeconds * 1000.0);
    // Read after the focus has ended, this is the full length of the break, 300 or 900 seconds
    // depending on the streak, so the helper works for both.
    const int rest = timer->secondsLeft();
    clock.advance(rest * 1000.0);
  }

  // Members are destroyed in reverse order, so the timer goes before the store and clock it was
  // given. It must stay declared after them, as destroying a running timer cancels its callback on
  // the clock.
  MemoryStore store;
  ManualClock clock;
  std::unique_ptr<FocusTimer> timer;
  std::vector<std::string> events;
};

TEST_F(FocusTimerTest, FirstStartHasZeroCountersAndStoresThem) {
  auto& t = make();
  EXPECT_EQ(t.phase(), Phase::ready);
  EXPECT_FALSE(t.isRunning());
  EXPECT_EQ(t.secondsLeft(), 1500);
  EXPECT_EQ(t.stats(), TimerStats{});
  EXPECT_EQ(stored(), R"({"streak":0,"best":0,"totalSessions":0})");
  // Construction alone accounts for this write, as nothing has been started yet.
  EXPECT_EQ(store.writes(), 1);
  EXPECT_EQ(clock.liveTimers(), 0);
}

TEST_F(FocusTimerTest, StoredTextsAreReadSafely) {
  // Counters are judged one by one: a bad value becomes 0 without spoiling its neighbours. In
  // "largest count", 1000000000 is kept while 1000000001 is out of range and reads as 0. What
  // counts is the value, not the spelling, so 2.0 and 1e2 are read as 2 and 100, but 2.5 is
  // refused. Text that is no JSON object gives all zeros.
  const struct {
    const char* name;
    const char* text;
    TimerStats expected;
  } cases[] = {
      {"valid", R"({"streak":2,"best":5,"totalSessions":9})", {2, 5, 9}},
      {"member order free", R"({"totalSessions":9,"best":5,"streak":2})", {2, 5, 9}},
      {"only streak", R"({"streak":3})", {3, 0, 0}},
      {"not json", "garbage{", {}},
      {"empty", "", {}},
      {"array", "[1,2,3]", {}},
      {"number", "42", {}},
      {"null", "null", {}},
      {"null members", R"({"streak":null,"best":null,"totalSessions":null})", {}},
      {"wrong types", R"({"streak":"4","best":true,"totalSessions":[1]})", {}},
      {"negative and fraction", R"({"streak":-3,"best":2.5,"totalSessions":1e-3})", {}},
      {"whole number written with a fraction or exponent", R"({"streak":2.0,"best":1e2,"totalSessions":5})",
       {2, 100, 5}},
      {"huge", R"({"streak":1e300,"best":1e999,"totalSessions":12345678901234})", {}},
      {"largest count", R"({"streak":1000000000,"best":1000000001,"totalSessions":0})", {1'000'000'000, 0, 0}},
      {"extra members", R"({"streak":1,"best":1,"totalSessions":1,"x":{}})", {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseTimerStats(c.text), c.expected);
  }
}

TEST_F(FocusTimerTest, StoredTextIsWrittenBackAtStartWithDefaultsFilledInAndOtherMembersKept) {
  const struct {
    const char* name;
    const char* text;
    const char* written;
  } cases[] = {
      {"missing counters", R"({"streak":3,"junk":true})", R"({"streak":3,"best":0,"totalSessions":0,"junk":true})"},
      // Kept as stored, for the user to decide on.
      {"not json", "{\"streak\":3", "{\"streak\":3"},
      {"counters first, index keys before them as JavaScript orders them",
       R"({"z":[],"totalSessions":2,"1":1,"best":1,"streak":"x"})",
       R"({"1":1,"streak":0,"best":1,"totalSessions":2,"z":[]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The store outlives the loop pass, so this overwrites what the previous case left before the
    // new timer reads it.
    store.put(std::string(kStatsKey), c.text);
    make();
    EXPECT_EQ(stored(), c.written);
  }
}

TEST_F(FocusTimerTest, FailedReadRunsOnZerosAndNeverReplacesTheStoredCounters) {
  const std::string kept = R"({"streak":3,"best":5,"totalSessions":12})";
  store.put(std::string(kStatsKey), kept);
  store.failReads = true;
  auto& t = make();
  EXPECT_EQ(t.stats(), TimerStats{});
  // The counters still work in memory after a failed read; they are just not saved.
  completeCycle();
  EXPECT_EQ(t.stats(), (TimerStats{1, 1, 1}));
  // An abandon changes the counters by another path than a completion, so both are tried against
  // the no-write rule.
  t.start();
  clock.advance(5000);
  t.reset();
  EXPECT_EQ(stored(), kept);
  // Comparing the text would not reveal a write that put the same text back; the count of attempts
  // does.
  EXPECT_EQ(store.writeAttempts(), 0);

  // The next start that can read them goes on from the stored counters.
  store.failReads = false;
  // From here t refers to a destroyed timer. The session completed during the failed read is not
  // in the result, which is the stored 3, 5, 12 unchanged.
  auto& next = make();
  EXPECT_EQ(next.stats(), (TimerStats{3, 5, 12}));
}

TEST_F(FocusTimerTest, RefusedWritesAreIgnoredAndTheNextChangeWritesAgain) {
  store.failWrites = true;
  auto& t = make();
  completeCycle();
  EXPECT_EQ(t.stats(), (TimerStats{1, 1, 1}));
  store.failWrites = false;
  completeCycle();
  // A write carries the full counters, not a difference, so the second completion also saves the
  // first one, whose write was refused.
  EXPECT_EQ(stored(), R"({"streak":2,"best":2,"totalSessions":2})");
}

// Every count the engine writes is one its reader takes back.
TEST_F(FocusTimerTest, CountsAreWrittenOnlyWithinTheRangeTheyAreReadIn) {
  // All three counters start at the limit, so one more completion must leave them there. A stored
  // 1000000001 would be read back as 0 and lose the whole count.
  store.put(std::string(kStatsKey), R"({"streak":1000000000,"best":1000000000,"totalSessions":1000000000})");
  auto& t = make();
  completeCycle();
  EXPECT_EQ(t.stats(), (TimerStats{kMaxCount, kMaxCount, kMaxCount}));
  EXPECT_EQ(parseTimerStats(stored()), t.stats());
  // Here the streak takes its last step up to the limit, 999999999 + 1, and pulls best up from 5
  // with it, while the total counts normally from 0 to 1.
  store.put(std::string(kStatsKey), R"({"streak":999999999,"best":5,"totalSessions":0})");
  auto& u = make();
  completeCycle();
  EXPECT_EQ(u.stats(), (TimerStats{kMaxCount, kMaxCount, 1}));
  EXPECT_EQ(parseTimerStats(stored()), u.stats());
}

// A late callback that finds the focus over says how long ago it ended.
TEST_F(FocusTimerTest, ReportsHowLongAgoTheFocusRanOut) {
  const struct {
    const char* name;
    double lateMs;
    double endedMsAgo;
  } cases[] = {
      {"on time", 0, 0},
      {"fifteen minutes late", 15 * 60'000.0, 15 * 60'000.0},
      {"half a second late", 500, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& t = make();
    // No valid report is negative, so -1 shows that the callback never ran, which a starting 0
    // would hide in the "on time" case.
    double reported = -1;
    t.setCallbacks({.onFocusComplete = [&](int, bool) { reported = t.focusEndedMsAgo(); },
                    .onBreakComplete = {},
                    .onAbandon = {}});
    t.start();
    // The focus is run in two parts, 600 s and 900 s, with a 123 ms pause between. If the pause
    // were counted as focus time, the reported values would be off by 123.
    clock.advance(600'000);
    t.pause();
    clock.advance(123);
    t.start();
    if (c.lateMs == 0) {
      clock.advance(900'000);
    } else {
      // One jump past the end produces a single late callback. At fifteen minutes late the 300 s
      // break has run out as well, yet the report is still measured from the end of the focus.
      clock.fastForward(900'000 + c.lateMs);
    }
    EXPECT_EQ(reported, c.endedMsAgo);
  }
}

TEST_F(FocusTimerTest, StateTable) {
  auto& t = make();
  // Neither call does anything in the ready phase; the event list at the end of the test confirms
  // that no abandon was reported.
  t.pause();
  t.reset();
  EXPECT_EQ(t.phase(), Phase::ready);
  EXPECT_FALSE(t.isRunning());

  t.start();
  EXPECT_EQ(t.phase(), Phase::focus);
  EXPECT_TRUE(t.isRunning());
  EXPECT_EQ(t.secondsLeft(), 1500);
  clock.advance(3000);
  EXPECT_EQ(t.secondsLeft(), 1497);

  t.pause();
  EXPECT_EQ(t.phase(), Phase::focus);
  EXPECT_FALSE(t.isRunning());
  clock.advance(10'000);
  EXPECT_EQ(t.secondsLeft(), 1497);
  // A paused timer keeps nothing scheduled on the clock, so the 10 s above cost no focus time.
  EXPECT_EQ(clock.liveTimers(), 0);

  t.start();
  t.start();  // already running: nothing changes, no second timer
  EXPECT_EQ(clock.liveTimers(), 1);
  clock.advance(1497 * 1000.0);
  EXPECT_EQ(t.phase(), Phase::breakTime);
  EXPECT_TRUE(t.isRunning());
  EXPECT_EQ(t.secondsLeft(), 300);
  EXPECT_EQ(t.stats(), (TimerStats{1, 1, 1}));

  clock.advance(100'000);
  // Pausing works in the break as in the focus: 300 - 100 leaves 200 s, and start() resumes the
  // break instead of opening a new focus.
  t.pause();
  EXPECT_EQ(t.phase(), Phase::breakTime);
  EXPECT_EQ(t.secondsLeft(), 200);
  t.start();
  clock.advance(200'000);
  EXPECT_EQ(t.phase(), Phase::ready);
  EXPECT_FALSE(t.isRunning());
  EXPECT_EQ(t.secondsLeft(), 1500);
  EXPECT_EQ(clock.liveTimers(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"focus 1 short", "break"}));
}

TEST_F(FocusTimerTest, AbandonRule) {
  // The line is drawn at the first counted second. A reset at 0 s keeps the streak of 2, one at 1
  // s sets it to 0, and pausing first makes no difference.
  const struct {
    const char* name;
    int secondsRun;
    bool pausedFirst;
    bool abandons;
  } cases[] = {
      {"before the first tick", 0, false, false},
      {"after one second", 1, false, true},
      {"paused after one second", 1, true, true},
      {"one second before the end", 1499, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.put(std::string(kStatsKey), R"({"streak":2,"best":6,"totalSessions":8})");
    // The fixture is shared by all cases, so events of the previous one must go before the
    // comparison.
    events.clear();
    auto& t = make();
    t.start();
    clock.advance(c.secondsRun * 1000.0);
    if (c.pausedFirst) t.pause();
    t.reset();
    EXPECT_EQ(t.phase(), Phase::ready);
    EXPECT_EQ(t.secondsLeft(), 1500);
    // An abandon costs the streak alone; best and totalSessions stay at 6 and 8.
    EXPECT_EQ(t.stats(), (TimerStats{c.abandons ? 0 : 2, 6, 8}));
    EXPECT_EQ(events, c.abandons ? std::vector<std::string>{"abandon"} : std::vector<std::string>{});
    EXPECT_EQ(stored(), c.abandons ? R"({"streak":0,"best":6,"totalSessions":8})"
                                   : R"({"streak":2,"best":6,"totalSessions":8})");
  }
}

TEST_F(FocusTimerTest, ResetInBreakOrReadyIsNoAbandon) {
  auto& t = make();
  t.start();
  clock.advance(1500 * 1000.0);
  ASSERT_EQ(t.phase(), Phase::breakTime);
  clock.advance(5000);
  // Taken after the completion has been stored, so any further write would come from the two
  // resets, the first in the break and the second in ready.
  const int writes = store.writes();
  t.reset();
  t.reset();
  EXPECT_EQ(t.phase(), Phase::ready);
  EXPECT_EQ(t.streak(), 1);
  EXPECT_EQ(store.writes(), writes);
  EXPECT_EQ(events, (std::vector<std::string>{"focus 1 short"}));
}

TEST_F(FocusTimerTest, EveryFourthCompletionOfAStreakEarnsTheLongBreak) {
  auto& t = make();
  std::vector<int> breaks;
  for (int i = 0; i < 12; ++i) {
    t.start();
    clock.advance(1500 * 1000.0);
    // Read at the moment the focus ends, before any of the break has passed. The long break of 900
    // s falls at streaks 4, 8 and 12.
    breaks.push_back(t.secondsLeft());
    clock.advance(t.secondsLeft() * 1000.0);
  }
  EXPECT_EQ(breaks, (std::vector<int>{300, 300, 300, 900, 300, 300, 300, 900, 300, 300, 300, 900}));

  // An abandon starts the count over: the next long break follows four more.
  t.start();
  // Ten seconds are enough to count as an abandon, which sets the streak from 12 to 0.
  clock.advance(10'000);
  t.reset();
  breaks.clear();
  for (int i = 0; i < 4; ++i) {
    t.start();
    clock.advance(1500 * 1000.0);
    breaks.push_back(t.secondsLeft());
    t.reset();  // a reset in the break keeps the streak
  }
  EXPECT_EQ(breaks, (std::vector<int>{300, 300, 300, 900}));
  // Best keeps the 12 of the first run, and the total goes on across the abandon: 12 + 4 = 16.
  EXPECT_EQ(t.stats(), (TimerStats{4, 12, 16}));
  EXPECT_EQ(stored(), R"({"streak":4,"best":12,"totalSessions":16})");
}

TEST_F(FocusTimerTest, OneCompletionMakesOneWrite) {
  auto& t = make();
  t.start();
  // Stops one second short, so the next second holds just the completion. It changes streak, best
  // and total together and must store them in one write, not three.
  clock.advance(1499 * 1000.0);
  const int writes = store.writes();
  clock.advance(1000);
  EXPECT_EQ(store.writes(), writes + 1);
}

TEST_F(FocusTimerTest, BestRisesOnlyAtACompletionAboveIt) {
  store.put(std::string(kStatsKey), R"({"streak":0,"best":2,"totalSessions":5})");
  auto& t = make();
  // The streak passes through 1, 2 and 3 against a best of 2. Equalling it changes nothing; the
  // third completion raises it.
  completeCycle();
  EXPECT_EQ(t.best(), 2);
  completeCycle();
  EXPECT_EQ(t.best(), 2);
  completeCycle();
  EXPECT_EQ(t.best(), 3);
  t.start();
  clock.advance(2000);
  t.reset();
  EXPECT_EQ(t.stats(), (TimerStats{0, 3, 8}));
}

TEST_F(FocusTimerTest, PauseDropsThePartOfASecondUnderWay) {
  auto& t = make();
  t.start();
  clock.advance(1000);
  EXPECT_EQ(t.secondsLeft(), 1499);  // 24:59
  // The focus has run 1.7 s when paused. The 700 ms are discarded, so the next second needs a full
  // 1000 ms after the resume: 999 ms is still too little.
  clock.advance(700);
  t.pause();
  t.start();
  clock.advance(999);
  EXPECT_EQ(t.secondsLeft(), 1499);
  clock.advance(1);
  EXPECT_EQ(t.secondsLeft(), 1498);  // 24:58 one full period after the resume
}

TEST_F(FocusTimerTest, LateCallbacksTakeOffTheSecondsThatReallyPassed) {
  auto& t = make();
  t.start();
  // A throttled page: each callback arrives a minute late.
  for (int minute = 1; minute <= 24; ++minute) {
    clock.fastForward(60'000);
    EXPECT_EQ(t.secondsLeft(), 1500 - minute * 60);
  }
  EXPECT_TRUE(events.empty());
  // 24 minutes have left 60 s of focus. Of the 150 s in this jump, 60 finish the focus and the
  // other 90 are charged to the break.
  clock.fastForward(60'000 + 90'000);  // the focus ends 90 s before this callback
  EXPECT_EQ(events, (std::vector<std::string>{"focus 1 short"}));
  EXPECT_EQ(t.phase(), Phase::breakTime);
  EXPECT_EQ(t.secondsLeft(), 300 - 90);

  // Seconds past the end of the break are dropped as the timer stops.
  clock.fastForward(1'000'000);
  EXPECT_EQ(events, (std::vector<std::string>{"focus 1 short", "break"}));
  EXPECT_EQ(t.phase(), Phase::ready);
  EXPECT_FALSE(t.isRunning());
  EXPECT_EQ(t.secondsLeft(), 1500);
  EXPECT_EQ(clock.liveTimers(), 0);
}

TEST_F(FocusTimerTest, OneLateCallbackCanCompleteBothPhasesInOrder) {
  auto& t = make();
  t.start();
  // Three hours exceed focus and break together, 1500 + 300 s, so one callback has to finish both.
  // No second focus starts from the time left over.
  clock.fastForward(3 * 3600 * 1000.0);
  EXPECT_EQ(events, (std::vector<std::string>{"focus 1 short", "break"}));
  EXPECT_EQ(t.phase(), Phase::ready);
  EXPECT_EQ(t.stats(), (TimerStats{1, 1, 1}));
}

TEST_F(FocusTimerTest, EveryCallbackTakesAtLeastOneSecond) {
  auto& t = make();
  t.start();
  clock.advance(600);
  clock.fastForward(400);  // due at 1000 ms
  EXPECT_EQ(t.secondsLeft(), 1499);
  clock.advance(1000);
  EXPECT_EQ(t.secondsLeft(), 1498);
}

TEST_F(FocusTimerTest, CallbacksAreTheOnesCurrentAtTheEventAndMayBeAbsent) {
  auto& t = make();
  // Removes the callbacks installed by make(), so the following abandon finds none.
  t.setCallbacks({});
  t.start();
  clock.advance(2000);
  t.reset();  // abandon with no callback: nothing to call
  int calls = 0;
  t.setCallbacks({.onFocusComplete = {}, .onBreakComplete = {}, .onAbandon = [&] { ++calls; }});
  t.start();
  clock.advance(2000);
  t.reset();
  // The first abandon came before this callback was set and is not delivered later.
  EXPECT_EQ(calls, 1);
}

TEST_F(FocusTimerTest, ChangeIsReportedAfterTheEventCallbacks) {
  auto& t = make();
  std::vector<std::string> order;
  t.setCallbacks({.onFocusComplete = [&](int, bool) { order.push_back("complete"); },
                  .onBreakComplete = {},
                  .onAbandon = {}});
  t.setOnChange([&] { order.push_back("change " + std::string(phaseWord(t.phase()))); });
  t.start();
  clock.advance(1500 * 1000.0);
  // Stops the test here if the list is too short, since the index size() - 2 below would otherwise
  // wrap around. Entries between the first and the last two are left open.
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order.front(), "change focus");
  EXPECT_EQ(order[order.size() - 2], "complete");
  EXPECT_EQ(order.back(), "change break");
}

TEST_F(FocusTimerTest, DestroyingTheEngineCancelsItsTimer) {
  auto& t = make();
  t.start();
  EXPECT_EQ(clock.liveTimers(), 1);
  // This is the reset of the unique_ptr, which destroys the engine, not FocusTimer::reset(). A
  // callback left on the clock would run on a destroyed object.
  timer.reset();
  EXPECT_EQ(clock.liveTimers(), 0);
}

}  // namespace
}  // namespace quillby

namespace quillby {
namespace {

TEST(FocusTimerCallbacks, MayBeReplacedFromInsideACallback) {
  MemoryStore store;
  ManualClock clock;
  FocusTimer t(store, clock, clock);
  std::vector<int> seen;
  // Declared before it is assigned so that the lambda can capture it by reference and install
  // itself again from inside the callback.
  std::function<void()> handOver;
  handOver = [&] {
    // Replacing the callbacks destroys the one that is running unless the
    // engine called a copy.
    t.setCallbacks({.onFocusComplete = [&, marker = std::string(64, 'x')](int streak, bool) {
                      seen.push_back(streak);
                      handOver();
                    },
                    .onBreakComplete = {},
                    .onAbandon = {}});
  };
  handOver();
  t.start();
  clock.advance(1500 * 1000.0);
  // One entry means that the callback installed during the completion is not also called for that
  // same completion.
  EXPECT_EQ(seen, std::vector<int>{1});
}

}  // namespace
}  // namespace quillby
