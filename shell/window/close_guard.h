// Whether closing the window should first ask the page, which holds the
// question "quit and lose the focus under way?". The page knows best whether
// a focus is under way, so every close asks it, and it answers "quit" at once
// when nothing is at stake. A close that nobody can be asked about goes at
// once: a stop signal, the session's end, a page that has not spoken since
// it loaded or whose process ended, and a page that does not answer in time.
#pragma once

namespace quillby {

// How long the page has to answer, or to say that it shows the question.
inline constexpr int kQuitQuestionAnswerMs = 1500;

enum class CloseStep { closeNow, askPage };

class CloseGuard {
 public:
  // The page spoke on the link: it is up and listening.
  void pageHeard() { m_pageListening = true; }
  // The page's process ended, or a new page is loading.
  void pageGone() {
    m_pageListening = false;
    m_awaitingPage = false;
  }
  // Every later close goes without a question.
  void stopAsking() { m_asking = false; }

  // A close was asked for. On askPage the window stays, the page is sent
  // the question and the answer timer starts.
  CloseStep closeRequested() {
    if (!m_asking || !m_pageListening) return CloseStep::closeNow;
    m_awaitingPage = true;
    return CloseStep::askPage;
  }
  // The page shows the question; the user's answer may take as long as it
  // takes.
  void pageShowsQuestion() { m_awaitingPage = false; }
  // The answer timer ran out: true when the page neither answered nor said
  // it shows the question, and the window must close after all.
  bool pageSilent() const { return m_awaitingPage; }

 private:
  bool m_asking = true;
  bool m_pageListening = false;
  bool m_awaitingPage = false;
};

}  // namespace quillby
