#include "ui/announcer.h"

#include "ui/phase_notice.h"
#include "ui/shell_messages.h"

namespace quillby::ui {

void Announcer::focusComplete(const FocusTimer& timer, bool isLongBreak) {
  m_longBreak = isLongBreak;
  m_cues.playFocusComplete(m_muted);
  // The break under way is the one the notice names: its length was fixed
  // when it began.
  notifyIfAway(m_notifier, focusCompleteNotice(timer.phaseSeconds()));
  // Where no shell listens, nobody waits to hear it.
  (void)sendMessage(m_shell, page_messages::phase_finished::kMessage, {.phase = Phase::focus});
}

void Announcer::breakComplete(const FocusTimer& timer) {
  m_cues.playBreakComplete(m_muted);
  (void)sendMessage(m_shell, page_messages::phase_finished::kMessage, {.phase = Phase::breakTime});
  if (timer.waitingForInput()) {
    notifyIfAway(m_notifier, breakOverAwayNotice());
    return;
  }
  const bool focusStarted = timer.phase() == Phase::focus && timer.isRunning();
  notifyIfAway(m_notifier,
               breakOverNotice(focusStarted ? AfterBreak::focusStarted : AfterBreak::ready, timer.phaseSeconds()));
}

}  // namespace quillby::ui
