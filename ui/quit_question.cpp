#include "ui/quit_question.h"

#include "ui/quit_dialog.h"
#include "ui/shell_messages.h"

namespace quillby::ui {

QuitQuestion::QuitQuestion(ShellLink& shell, const FocusTimer& timer, SaveStatus& save)
    : m_shell(shell),
      m_timer(timer),
      m_save(save),
      m_question(receiveMessage(shell, page_messages::quit_question::kMessage, [this](const auto&) { ask(); })) {}

void QuitQuestion::ask() {
  // A break or a ready timer has nothing to lose, unless the store refuses
  // changes.
  if (m_timer.phase() != Phase::focus && !m_save.unsaved()) {
    m_asked = false;
    quit();
    return;
  }
  m_asked = true;
  m_changed();
  // Where no shell listens, nothing waits to hear it; the question shows.
  (void)sendMessage(m_shell, page_messages::quit_question_shown::kMessage);
}

void QuitQuestion::answer(bool quitting) {
  m_asked = false;
  m_changed();
  if (quitting) quit();
}

void QuitQuestion::quit() {
  m_save.markBeforeQuit();
  // Where no shell listens, no window waits for the answer.
  (void)sendMessage(m_shell, page_messages::quit::kMessage);
}

void QuitQuestion::noteTimerChange() {
  if (m_asked && m_timer.phase() != Phase::focus && !m_save.unsaved()) m_asked = false;
}

Element QuitQuestion::dialog(std::function<void()> onExport) {
  return quitDialog({.onKeepFocusing = [this] { answer(false); },
                     .onQuit = [this] { answer(true); },
                     .focusUnderWay = m_timer.phase() == Phase::focus,
                     .unsaved = m_save.unsaved() ? m_save.warning() : std::string(),
                     .onExport = std::move(onExport)})
      .withKey("quit-question");
}

}  // namespace quillby::ui
