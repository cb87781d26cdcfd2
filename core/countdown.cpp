/*
 * Pure arithmetic and text for a countdown, holding no state, so the same inputs give the same
 * display wherever it is called.
 */
#include "core/countdown.h"

#include <algorithm>
#include <cmath>

namespace quillby {

namespace {

constexpr double kSecondMs = 1000;

std::string twoDigits(int v) {
  const std::string s = std::to_string(std::max(v, 0));
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

int defaultPhaseSeconds(Phase phase, bool longBreak) {
  if (phase != Phase::breakTime) return kFocusSeconds;
  return longBreak ? kLongBreakSeconds : kShortBreakSeconds;
}

int countedSecondsLeft(int secondsLeft, bool running, double elapsedMs) {
  // Zero must leave here, since the clamp below would raise it to 1; negative elapsed time would
  // add seconds.
  if (!running || secondsLeft <= 1 || elapsedMs < 0) return secondsLeft;
  // Read at 10, 2500 ms later gives 8.
  return static_cast<int>(std::max(1.0, secondsLeft - std::floor(elapsedMs / kSecondMs)));
}

std::string twoDigitClock(int secondsLeft) {
  // Floor division, so that a negative count cannot show "-1:59".
  const int minutes = secondsLeft >= 0 ? secondsLeft / 60 : -1;
  const int seconds = secondsLeft >= 0 ? secondsLeft % 60 : -1;
  return twoDigits(minutes) + ":" + twoDigits(seconds);
}

}  // namespace quillby
