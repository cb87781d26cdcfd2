// The user away from the desk: the focus's own rule (the pause as of the
// moment input stopped, the resume, the break, the auto-start wait) and the
// watch that asks the desktop's idle services sparingly.
#include "core/away_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/focus_timer.h"
#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"

namespace quillby {
namespace {

constexpr double kMinute = 60 * 1000.0;

class AwayTimerTest : public ::testing::Test {
 protected:
  FocusTimer& make(TimerSettings settings) {
    timer = std::make_unique<FocusTimer>(store, clock, clock);
    timer->setCallbacks({
        .onFocusComplete = [this](int, bool) { events.push_back("focus"); },
        .onBreakComplete = [this] { events.push_back(timer->waitingForInput() ? "break, waiting" : "break"); },
        .onAbandon = [this] { events.push_back("abandon"); },
    });
    timer->setSettings(settings);
    return *timer;
  }
  void seconds(int n) { clock.advance(n * 1000.0); }

  MemoryStore store;
  ManualClock clock;
  std::unique_ptr<FocusTimer> timer;
  std::vector<std::string> events;
};

TEST_F(AwayTimerTest, AnAbsencePausesTheFocusAsOfTheLastInputAndTheReturnResumesIt) {
  const struct {
    const char* name;
    TimerSettings settings;
    int ranBefore;     // seconds of focus run before the input stopped
    int idleSeconds;   // the idle time the desktop reports
    int pausedFor;     // seconds between the pause and the return
    int shownWhileAway;
    bool waits;
  } cases[] = {
      {"five minutes away after ten of focus", {.pauseWhenAway = true}, 600, 300, 1200, 1500 - 600, true},
      {"a long absence", {.pauseWhenAway = true, .awayMinutes = 20}, 60, 1200, 60, 1500 - 60, true},
      {"input stopped before the focus began: all of it goes back", {.pauseWhenAway = true}, 0, 300, 10, 1500,
       true},
      {"the option off: the focus runs on", {.pauseWhenAway = false}, 60, 300, 600, 1500 - 60 - 300, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& t = make(c.settings);
    t.start();
    seconds(c.ranBefore);
    // The desktop tells of the absence once it has lasted its time.
    seconds(c.idleSeconds);
    t.setAway(true, c.idleSeconds * 1000.0);
    EXPECT_EQ(t.secondsLeft(), c.shownWhileAway);
    EXPECT_EQ(t.isRunning(), !c.waits);
    EXPECT_EQ(t.waitingForInput(), c.waits);
    const int shown = t.secondsLeft();
    seconds(c.pausedFor);
    if (c.waits) EXPECT_EQ(t.secondsLeft(), shown) << "the clock stands still while away";
    t.setAway(false, 0);
    EXPECT_TRUE(t.isRunning());
    EXPECT_FALSE(t.waitingForInput());
    seconds(10);
    EXPECT_EQ(t.secondsLeft(), c.waits ? shown - 10 : shown - c.pausedFor - 10);
    EXPECT_EQ(t.phase(), Phase::focus);
    t.reset();
  }
}

TEST_F(AwayTimerTest, OnlyTheTimeTheFocusRanSinceTheInputStoppedGoesBack) {
  auto& t = make({.pauseWhenLocked = true, .pauseWhenAway = true});
  t.start();
  seconds(100);
  // Input stops here, at 23:20 on the clock; the screen locks a minute later
  // and the absence is told four minutes after that.
  seconds(60);
  t.setScreenLocked(true);
  seconds(240);
  t.setAway(true, 300 * 1000.0);
  EXPECT_EQ(t.secondsLeft(), 1400);
  // The unlock alone does not end the absence, nor the return the lock.
  t.setScreenLocked(false);
  EXPECT_FALSE(t.isRunning());
  t.setAway(false, 0);
  EXPECT_TRUE(t.isRunning());
  seconds(5);
  EXPECT_EQ(t.secondsLeft(), 1395);
}

TEST_F(AwayTimerTest, APausedFocusAndABreakAreLeftAsTheyAre) {
  auto& t = make({.pauseWhenAway = true});
  t.start();
  seconds(100);
  t.pause();
  seconds(400);
  t.setAway(true, 300 * 1000.0);
  EXPECT_EQ(t.secondsLeft(), 1400);
  EXPECT_FALSE(t.waitingForInput());
  t.setAway(false, 0);
  EXPECT_FALSE(t.isRunning()) << "the return does not start what the user paused";

  t.start();
  seconds(1400);
  ASSERT_EQ(t.phase(), Phase::breakTime);
  // The input stopped four minutes before the focus ended, too late for the
  // absence to be told within it: that focus stays counted.
  seconds(60);
  t.setAway(true, 300 * 1000.0);
  EXPECT_TRUE(t.isRunning());
  seconds(60);
  EXPECT_EQ(t.secondsLeft(), 300 - 120);
  EXPECT_EQ(events, (std::vector<std::string>{"focus"}));
}

TEST_F(AwayTimerTest, WithAutoStartTheNextFocusWaitsForTheInput) {
  const struct {
    const char* name;
    bool awayAtBreakEnd;
    const char* notice;
    bool runningAfterBreak;
  } cases[] = {
      {"away: the focus waits", true, "break, waiting", false},
      {"at the desk: the focus starts", false, "break", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    auto& t = make({.autoStartFocus = true, .pauseWhenAway = true});
    t.start();
    seconds(1500);
    ASSERT_EQ(t.phase(), Phase::breakTime);
    EXPECT_TRUE(t.wantsAwayWatch());
    if (c.awayAtBreakEnd) t.setAway(true, 300 * 1000.0);
    seconds(300);
    EXPECT_EQ(events, (std::vector<std::string>{"focus", c.notice}));
    EXPECT_EQ(t.phase(), Phase::focus);
    EXPECT_EQ(t.isRunning(), c.runningAfterBreak);
    seconds(60);
    EXPECT_EQ(t.secondsLeft(), c.runningAfterBreak ? 1440 : 1500);
    if (c.awayAtBreakEnd) {
      EXPECT_TRUE(t.wantsAwayWatch()) << "the return is still awaited";
      t.setAway(false, 0);
      seconds(1);
      EXPECT_EQ(t.secondsLeft(), 1499);
    }
    t.reset();
  }
}

TEST_F(AwayTimerTest, TheWatchIsWantedOnlyWhereAnAbsenceWouldChangeSomething) {
  const struct {
    const char* name;
    TimerSettings settings;
    int phaseStep;  // 0 ready, 1 running focus, 2 paused focus, 3 running break
    bool wanted;
  } cases[] = {
      {"option off", {}, 1, false},
      {"ready", {.pauseWhenAway = true}, 0, false},
      {"a running focus", {.pauseWhenAway = true}, 1, true},
      {"a focus the user paused", {.pauseWhenAway = true}, 2, false},
      {"a break without auto-start", {.pauseWhenAway = true}, 3, false},
      {"a break with auto-start", {.autoStartFocus = true, .pauseWhenAway = true}, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& t = make(c.settings);
    if (c.phaseStep >= 1) t.start();
    if (c.phaseStep == 2) t.pause();
    if (c.phaseStep == 3) seconds(1500);
    EXPECT_EQ(t.wantsAwayWatch(), c.wanted);
  }
}

TEST_F(AwayTimerTest, TurningTheOptionOffEndsTheWait) {
  auto& t = make({.pauseWhenAway = true});
  t.start();
  seconds(400);
  t.setAway(true, 300 * 1000.0);
  ASSERT_TRUE(t.waitingForInput());
  t.setSettings({.pauseWhenAway = false});
  EXPECT_FALSE(t.waitingForInput());
  EXPECT_TRUE(t.isRunning());
}

// A desktop service that answers as told, and counts the questions.
class FakeIdleSource : public IdleSource {
 public:
  void ask(Answer answer) override {
    ++asks;
    if (!answers) {
      answer(std::nullopt);
      return;
    }
    if (deferred) {
      pending.push_back(std::move(answer));
      return;
    }
    answer(idleMs());
  }
  bool watches() const override { return hasWatches; }
  void watchIdle(double ms, Fired fired) override {
    idleWatchMs = ms;
    onIdle = std::move(fired);
  }
  void watchActive(Fired fired) override { onActive = std::move(fired); }
  void stopWatching() override {
    onIdle = nullptr;
    onActive = nullptr;
  }
  // The user's last input, on the test's clock.
  double idleMs() const { return clock->nowMs() - lastInputMs; }

  ManualClock* clock = nullptr;
  double lastInputMs = 0;
  bool answers = true;
  bool hasWatches = false;
  bool deferred = false;
  int asks = 0;
  double idleWatchMs = 0;
  Fired onIdle;
  Fired onActive;
  std::vector<Answer> pending;
};

struct Heard {
  bool away;
  double idleMs;
  friend bool operator==(const Heard&, const Heard&) = default;
};

class AwayWatchTest : public ::testing::Test {
 protected:
  AwayWatchTest() { source.clock = &clock; }
  AwayWatch& make() {
    watch = std::make_unique<AwayWatch>(source, clock, [this](bool away, double idleMs) {
      heard.push_back({away, idleMs});
    });
    return *watch;
  }

  ManualClock clock;
  FakeIdleSource source;
  std::unique_ptr<AwayWatch> watch;
  std::vector<Heard> heard;
};

TEST_F(AwayWatchTest, AskedServicesAreAskedAboutOnceAMinuteAndAtTheThreshold) {
  auto& w = make();
  w.watch(5 * kMinute);
  // An hour of typing: the user gives input every few seconds.
  for (int s = 0; s < 3600; ++s) {
    clock.advance(1000);
    if (s % 7 == 0) source.lastInputMs = clock.nowMs();
  }
  EXPECT_TRUE(heard.empty());
  EXPECT_LE(source.asks, 62) << "about once a minute, not each second";
  EXPECT_GE(source.asks, 55);

  // The user leaves: the absence is heard within a second of the threshold,
  // with the idle time as it was then.
  source.lastInputMs = clock.nowMs();
  const int asksBefore = source.asks;
  clock.advance(5 * kMinute + 1000);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].away);
  EXPECT_GE(heard[0].idleMs, 5 * kMinute);
  EXPECT_LE(heard[0].idleMs, 5 * kMinute + 1000);
  EXPECT_LE(source.asks - asksBefore, 8);

  // The return is heard at the next question.
  clock.advance(20 * kMinute);
  source.lastInputMs = clock.nowMs();
  clock.advance(kAwayIdleAskMs);
  EXPECT_EQ(heard.back(), (Heard{false, 0}));
}

TEST_F(AwayWatchTest, AServiceWithWatchesIsAskedOnceAndThenWaitedFor) {
  source.hasWatches = true;
  auto& w = make();
  w.watch(5 * kMinute);
  EXPECT_EQ(source.idleWatchMs, 5 * kMinute);
  clock.advance(60 * kMinute);
  EXPECT_EQ(source.asks, 1);
  ASSERT_TRUE(source.onIdle);
  source.onIdle();
  EXPECT_EQ(heard, (std::vector<Heard>{{true, 5 * kMinute}}));
  ASSERT_TRUE(source.onActive);
  source.onActive();
  EXPECT_EQ(heard.back(), (Heard{false, 0}));
  EXPECT_EQ(source.asks, 1);

  // Already away when the watch begins.
  w.watch(0);
  source.lastInputMs = clock.nowMs() - 10 * kMinute;
  heard.clear();
  w.watch(2 * kMinute);
  EXPECT_EQ(heard, (std::vector<Heard>{{true, 10 * kMinute}}));
}

TEST_F(AwayWatchTest, StoppingForgetsTheAbsenceAndDropsLateAnswers) {
  source.deferred = true;
  auto& w = make();
  w.watch(5 * kMinute);
  ASSERT_EQ(source.pending.size(), 1u);
  w.watch(0);
  source.lastInputMs = clock.nowMs() - 10 * kMinute;
  source.pending[0](source.idleMs());
  EXPECT_TRUE(heard.empty()) << "an answer to a watch that is over";
  EXPECT_EQ(clock.liveTimers(), 0);
}

TEST(FirstAnsweringSourceTest, TheFirstServiceThatAnswersIsUsedForGood) {
  ManualClock clock;
  std::vector<std::unique_ptr<IdleSource>> candidates;
  auto* silent = new FakeIdleSource;
  silent->clock = &clock;
  silent->answers = false;
  auto* answering = new FakeIdleSource;
  answering->clock = &clock;
  candidates.emplace_back(silent);
  candidates.emplace_back(answering);
  FirstAnsweringSource sources(std::move(candidates));
  EXPECT_EQ(sources.available(), std::nullopt);
  std::optional<bool> found;
  sources.probe([&](bool available) { found = available; });
  EXPECT_EQ(found, true);
  sources.ask([](std::optional<double>) {});
  EXPECT_EQ(silent->asks, 1) << "passed over after its one silence";
  EXPECT_EQ(answering->asks, 2);

  FirstAnsweringSource none({});
  none.probe([&](bool available) { found = available; });
  EXPECT_EQ(found, false);
}

}  // namespace
}  // namespace quillby
