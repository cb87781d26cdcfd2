// The question before a close. The shell asks: during a focus, or while
// changes are not saved, the page shows the question and says so; otherwise
// it answers "quit" at once. Every "quit" follows a write mark that the
// shell waits for.
#pragma once

#include <functional>

#include "core/focus_timer.h"
#include "host/shell_link.h"
#include "ui/change_callback.h"
#include "ui/element.h"
#include "ui/save_status.h"

namespace quillby::ui {

class QuitQuestion {
 public:
  QuitQuestion(ShellLink& shell, const FocusTimer& timer, SaveStatus& save);

  bool shown() const { return m_asked; }
  // KEEP FOCUSING (or Escape) and QUIT.
  void answer(bool quit);
  // A focus that ended under the question (it completed, or the status
  // icon's Reset ended it) leaves nothing to lose: the question goes, and
  // the window stays until it is closed again. Changes not saved keep it up.
  void noteTimerChange();
  // The dialog, while the question shows; `onExport` for its EXPORT.
  Element dialog(std::function<void()> onExport);

  void setOnChange(std::function<void()> onChange) { m_changed.set(std::move(onChange)); }

 private:
  void ask();
  void quit();

  ShellLink& m_shell;
  const FocusTimer& m_timer;
  SaveStatus& m_save;
  bool m_asked = false;
  Subscription m_question;
  ChangeCallback m_changed;
};

}  // namespace quillby::ui
