/*
 * Turns a phase, a count of seconds and a running flag into the texts, widths and classes to draw.
 * Nothing here keeps state, so progressGlides has to be given the width shown before.
 */
#include "ui/timer_view.h"

#include <algorithm>
#include <cmath>

#include "core/countdown.h"
#include "core/number_text.h"

namespace quillby::ui {

std::string formatClock(int secondsLeft) { return twoDigitClock(secondsLeft); }

std::string_view phaseLabel(Phase phase, bool longBreak) {
  switch (phase) {
    case Phase::focus: return "FOCUS";
    case Phase::breakTime: return longBreak ? "LONG BREAK" : "BREAK";
    case Phase::ready: break;
  }
  return "READY?";
}

double progressPercent(Phase phase, int secondsLeft, bool longBreak) {
  return progressPercent(secondsLeft, defaultPhaseSeconds(phase, longBreak));
}

double progressPercent(int secondsLeft, int phaseSeconds) {
  // The cast keeps the fraction that integer division would drop. With 1200 of 1500 seconds left
  // this is 0.2, so 20 percent; a count below zero would pass 100 and is capped.
  const double progress = 1.0 - static_cast<double>(secondsLeft) / phaseSeconds;
  return std::min(100.0, progress * 100.0);
}

bool progressGlides(std::optional<double> shown, double next) {
  // One percent is at most 3.6 px of the widest bar.
  constexpr double kLeastGlide = 1.0;
  // The distance counts both ways, so a fall from 40 to 0 glides like a rise.
  return shown && std::abs(next - *shown) >= kLeastGlide;
}

std::string cssNumber(double value, std::string_view unit) {
  return numberText(value) + std::string(unit);
}

Element stat(std::string label, std::string value) {
  return Element("div")
      .cls("stat")
      .child(Element("span").cls("stat-label").text(std::move(label)))
      .child(Element("span").cls("stat-value").text(std::move(value)));
}

FirstControl firstControl(Phase phase, bool isRunning) {
  if (isRunning) return {.text = "PAUSE", .classes = "btn"};
  return {.text = phase == Phase::ready ? "START" : "RESUME", .classes = "btn btn-primary"};
}

}  // namespace quillby::ui
