/*
 * Decides whether a close goes ahead at once or the page is asked first, with a timer running
 * meanwhile. The page's word that its question is showing stops that timer; its quit message, or a
 * silence that the guard confirms, closes the window without asking again.
 */
#include "shell/window/quit_question.h"

#include <utility>

namespace quillby {

namespace messages = page_messages;

QuitQuestion::QuitQuestion(PageLink& link, std::function<void()> closeNow)
    : m_link(link), m_closeNow(std::move(closeNow)) {
  m_shown = link.on(messages::quit_question_shown::kMessage, [this](const messages::NoFields&) {
    m_guard.pageShowsQuestion();
    m_unanswered.remove();
  });
  m_quit = link.on(messages::quit::kMessage, [this](const messages::NoFields&) { closeWithoutAsking(); });
}

bool QuitQuestion::closeGoesAhead() {
  if (m_guard.closeRequested() == CloseStep::closeNow) return true;
  m_link.send(messages::quit_question::kMessage, {});
  // A repeated close drops the older timer, so the wait counts from the latest question.
  m_unanswered.remove();
  m_unanswered = SourceHandle(g_timeout_add(kQuitQuestionAnswerMs, &QuitQuestion::onUnanswered, this));
  return false;
}

void QuitQuestion::closeWithoutAsking() {
  m_guard.stopAsking();
  m_unanswered.remove();
  m_closeNow();
}

gboolean QuitQuestion::onUnanswered(gpointer data) {
  auto* self = static_cast<QuitQuestion*>(data);
  self->m_unanswered.remove();
  if (self->m_guard.pageSilent()) self->closeWithoutAsking();
  return G_SOURCE_REMOVE;
}

}  // namespace quillby
