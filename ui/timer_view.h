// What the timer tab shows, worked out from the countdown's state: the clock
// text, the progress bar, the phase label and the first control.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/focus_timer.h"
#include "ui/element.h"

namespace quillby::ui {

// "mm:ss", each part at least two digits; a negative count shows 00:00.
std::string formatClock(int secondsLeft);

// The phase label: "READY?", "FOCUS", "BREAK" or "LONG BREAK".
std::string_view phaseLabel(Phase phase, bool longBreak);

// How full the progress bar is, in percent, at most 100.
double progressPercent(Phase phase, int secondsLeft, bool longBreak);
// The same for a phase of the given full length.
double progressPercent(int secondsLeft, int phaseSeconds);

// Whether the bar glides from one width to the next, in percent. A second of
// a focus moves the bar by a quarter of a pixel, of a break by about one:
// gliding that keeps the page drawing sixty frames a second for the whole
// session while the edge moves once, the same as a jump. So only a change the
// eye could follow glides: a reset, a new phase, a catch-up after a pause in
// the page's timers. The first width shown has nothing to glide from.
bool progressGlides(std::optional<double> shown, double next);

// A CSS length or percentage written the way the browser would read it back:
// shortest digits, no trailing ".0".
std::string cssNumber(double value, std::string_view unit);

// One statistic: its label over its value, as the timer tab and the
// HISTORY tab show them.
Element stat(std::string label, std::string value);

struct FirstControl {
  std::string_view text;
  std::string_view classes;
};

FirstControl firstControl(Phase phase, bool isRunning);

}  // namespace quillby::ui
