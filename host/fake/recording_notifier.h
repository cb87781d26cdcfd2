// A notifier for tests that records what it was asked to show and can be told
// whether the page has the focus.
#pragma once

#include <string>
#include <vector>

#include "host/notifier.h"

namespace quillby {

struct ShownNotification {
  std::string title;
  std::string body;

  friend bool operator==(const ShownNotification&, const ShownNotification&) = default;
};

class RecordingNotifier final : public Notifier {
 public:
  bool pageHasFocus() override {
    ++m_focusQueries;
    return hasFocus;
  }

  Result<void, NoticeProblem> show(std::string_view title, std::string_view body) override {
    if (refuse) return Failure{NoticeProblem::refused};
    m_shown.push_back({std::string(title), std::string(body)});
    return {};
  }

  const std::vector<ShownNotification>& shown() const { return m_shown; }
  int focusQueries() const { return m_focusQueries; }

  bool hasFocus = true;
  bool refuse = false;

 private:
  std::vector<ShownNotification> m_shown;
  int m_focusQueries = 0;
};

}  // namespace quillby
