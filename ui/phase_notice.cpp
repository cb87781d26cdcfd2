#include "ui/phase_notice.h"

namespace quillby::ui {

namespace {

// Lengths are whole minutes; a part of a minute counts as one, so that a
// notice never promises less than the phase runs.
int minutesOf(int seconds) { return seconds <= 0 ? 0 : (seconds + 59) / 60; }

}  // namespace

PhaseNotice focusCompleteNotice(int breakSeconds) {
  return {.title = "Focus complete",
          .body = "Time for a " + std::to_string(minutesOf(breakSeconds)) + "-minute break."};
}

PhaseNotice breakOverNotice(AfterBreak after, int focusSeconds) {
  if (after == AfterBreak::focusStarted) {
    return {.title = "Break over",
            .body = "The next " + std::to_string(minutesOf(focusSeconds)) + "-minute focus has started."};
  }
  return {.title = "Break over", .body = "Ready for the next focus."};
}

PhaseNotice breakOverAwayNotice() {
  return {.title = "Break over", .body = "The next focus starts when you are back."};
}

// False covers both a focused page and a failed show.
bool notifyIfAway(Notifier& notifier, const PhaseNotice& notice) {
  if (notifier.pageHasFocus()) return false;
  return notifier.show(notice.title, notice.body).ok();
}

}  // namespace quillby::ui
