/*
 * Checks the countdown arithmetic apart from any timer: phase and break flag to seconds, elapsed
 * time to seconds shown, seconds to clock text.
 */
#include "core/countdown.h"

#include <gtest/gtest.h>

#include <string>

namespace quillby {
namespace {

TEST(CountdownTest, DefaultPhaseSeconds) {
  EXPECT_EQ(defaultPhaseSeconds(Phase::ready, false), kFocusSeconds);
  EXPECT_EQ(defaultPhaseSeconds(Phase::focus, true), kFocusSeconds);
  EXPECT_EQ(defaultPhaseSeconds(Phase::breakTime, false), kShortBreakSeconds);
  EXPECT_EQ(defaultPhaseSeconds(Phase::breakTime, true), kLongBreakSeconds);
}

TEST(CountdownTest, CountedSecondsHoldTheLastSecond) {
  // A running 100 after 99'500 ms has lost 99 whole seconds and shows 1, and no overrun takes it
  // lower. A stopped count ignores elapsed time, and a negative elapsed time adds nothing.
  const struct {
    int secondsLeft;
    bool running;
    double elapsedMs;
    int shown;
  } cases[] = {
      {100, true, 0, 100},   {100, true, 999, 100}, {100, true, 1000, 99}, {100, true, 99'500, 1},
      {100, true, 1e9, 1},   {100, false, 5000, 100}, {1, true, 5000, 1},  {0, true, 5000, 0},
      {100, true, -5000, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.secondsLeft) + " after " + std::to_string(c.elapsedMs));
    EXPECT_EQ(countedSecondsLeft(c.secondsLeft, c.running, c.elapsedMs), c.shown);
  }
}

TEST(CountdownTest, TwoDigitClock) {
  // Minutes are not split into hours, so 7200 reads 120:00.
  const struct {
    int seconds;
    const char* text;
  } cases[] = {{1500, "25:00"}, {1453, "24:13"}, {59, "00:59"}, {0, "00:00"}, {-1, "00:00"}, {7200, "120:00"}};
  for (const auto& c : cases) EXPECT_EQ(twoDigitClock(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace quillby
