// The countdown as both the page and the shell show it: the default length
// of a phase, the seconds a running countdown shows some time after it was
// read, and the clock's text. The shell counts the seconds on its own clock
// by the same rule the page's reports rely on.
#pragma once

#include <string>

#include "core/focus_timer.h"

namespace quillby {

// A phase's length with the default settings; a break's by whether it is
// the long one.
int defaultPhaseSeconds(Phase phase, bool longBreak);

// What a countdown read at `secondsLeft` shows `elapsedMs` later: while it
// runs, a second less each whole second, holding its last second until the
// page says what follows it.
int countedSecondsLeft(int secondsLeft, bool running, double elapsedMs);

// The time as the screen shows it, two digits each: "24:13"; a negative
// count shows "00:00".
std::string twoDigitClock(int secondsLeft);

}  // namespace quillby
