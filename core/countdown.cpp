/*
 * Computes what a countdown shows from the arguments alone, keeping no clock or state.
 */
#include "core/countdown.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace quillby {

namespace {

constexpr double kSecondMs = 1000;

}  // namespace

int defaultPhaseSeconds(Phase phase, bool longBreak) {
  if (phase != Phase::breakTime) return kFocusSeconds;
  return longBreak ? kLongBreakSeconds : kShortBreakSeconds;
}

int countedSecondsLeft(int secondsLeft, bool running, double elapsedMs) {
  // A count of 0 must return here, as the limit below would raise it to 1.
  if (!running || secondsLeft <= 1 || elapsedMs < 0) return secondsLeft;
  // With 90 left, 2500 ms later floor(2.5) takes off 2 and leaves 88.
  return static_cast<int>(std::max(1.0, secondsLeft - std::floor(elapsedMs / kSecondMs)));
}

std::string twoDigitClock(int secondsLeft) {
  // Floor division, so that a negative count cannot show "-1:59".
  const int minutes = secondsLeft >= 0 ? secondsLeft / 60 : -1;
  const int seconds = secondsLeft >= 0 ? secondsLeft % 60 : -1;
  return zeroPadded(std::max(minutes, 0), 2) + ":" + zeroPadded(std::max(seconds, 0), 2);
}

}  // namespace quillby
