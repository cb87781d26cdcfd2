// Whether closing the window should first ask the page, which holds the
// question "quit and lose the focus under way?". A focus running or paused
// is asked about; a break or a ready timer closes at once, and so does every
// close that nobody can be asked about: a stop signal, the session's end, a
// page that is gone or does not answer.
#pragma once

namespace quillby {

// How long the page has to say that it shows the question.
inline constexpr int kQuitQuestionAnswerMs = 2000;

enum class CloseStep { closeNow, askPage };

class CloseGuard {
 public:
  // From the page's status: whether a focus is under way.
  void pageStatus(bool focusUnderWay) { m_focusUnderWay = focusUnderWay; }
  // The page's process ended: what it showed is lost either way.
  void pageGone() {
    m_focusUnderWay = false;
    m_awaitingPage = false;
  }
  // Every later close goes without a question.
  void stopAsking() { m_asking = false; }
  bool asking() const { return m_asking; }

  // A close was asked for. On askPage the window stays, the page is sent
  // the question and the answer timer starts.
  CloseStep closeRequested() {
    if (!m_asking || !m_focusUnderWay) return CloseStep::closeNow;
    m_awaitingPage = true;
    return CloseStep::askPage;
  }
  // The page shows the question; the user's answer may take as long as it
  // takes.
  void pageShowsQuestion() { m_awaitingPage = false; }
  // The answer timer ran out: true when the page never said it shows the
  // question, and the window must close after all.
  bool pageSilent() const { return m_awaitingPage; }

 private:
  bool m_asking = true;
  bool m_focusUnderWay = false;
  bool m_awaitingPage = false;
};

}  // namespace quillby
