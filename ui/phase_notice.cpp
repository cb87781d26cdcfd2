#include "ui/phase_notice.h"

namespace quillby::ui {

PhaseNotice focusCompleteNotice(bool longBreak) {
  return {.title = "Focus complete",
          .body = longBreak ? "Time for a 15-minute break." : "Time for a 5-minute break."};
}

PhaseNotice breakOverNotice() {
  return {.title = "Break over", .body = "Ready for the next focus."};
}

PhaseNotice breakOverAwayNotice() {
  return {.title = "Break over", .body = "The next focus starts when you are back."};
}

bool notifyIfAway(Notifier& notifier, const PhaseNotice& notice) {
  if (notifier.pageHasFocus()) return false;
  return notifier.show(notice.title, notice.body).ok();
}

}  // namespace quillby::ui
