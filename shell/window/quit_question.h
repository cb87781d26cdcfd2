// The question before a close: the shell asks the page, which draws it in
// its own look and says when the user chose to quit. A page that does not
// say in time that it shows the question is not waited for.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "shell/base/glib_ptr.h"
#include "shell/page/page_link.h"
#include "shell/window/close_guard.h"

namespace quillby {

class QuitQuestion {
 public:
  // `closeNow` closes the window, asking nothing.
  QuitQuestion(PageLink& link, std::function<void()> closeNow);
  QuitQuestion(const QuitQuestion&) = delete;
  QuitQuestion& operator=(const QuitQuestion&) = delete;

  // Whether a close asked for now goes ahead; where it does not, the page
  // has been asked.
  bool closeGoesAhead();
  // The page is up and listening, or gone.
  void pageHeard() { m_guard.pageHeard(); }
  void pageGone() { m_guard.pageGone(); }
  // Every close from now on goes without a question.
  void stopAsking() { m_guard.stopAsking(); }
  void closeWithoutAsking();

 private:
  static gboolean onUnanswered(gpointer self);

  PageLink& m_link;
  std::function<void()> m_closeNow;
  CloseGuard m_guard;
  SourceHandle m_unanswered;
  PageLink::Subscription m_shown;
  PageLink::Subscription m_quit;
};

}  // namespace quillby
