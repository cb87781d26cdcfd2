// The desktop's file dialogs for tests: remembers what was saved, and holds
// the pending choice until the test answers it. Also a wall clock that stands
// still until set.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/file_exchange.h"

namespace quillby {

class FakeFiles final : public FileExchange {
 public:
  struct Saved {
    std::string name;
    std::string text;
  };

  Result<void, SaveProblem> save(std::string_view suggestedName, std::string_view text) override {
    saved.push_back({std::string(suggestedName), std::string(text)});
    return {};
  }

  void choose(std::size_t maxBytes, std::function<void(ChosenFile)> onChosen) override {
    m_maxBytes = maxBytes;
    m_pending = std::move(onChosen);
  }

  bool choosing() const { return static_cast<bool>(m_pending); }
  // The user picks a file with these bytes; one above the limit is not read.
  void pick(std::string bytes) {
    if (bytes.size() > m_maxBytes) answer(Failure{ChooseProblem::tooLarge});
    else answer(std::move(bytes));
  }
  void answer(ChosenFile file) {
    auto pending = std::exchange(m_pending, nullptr);
    if (pending) pending(std::move(file));
  }
  // The user closes the dialog without a file: nothing is called.
  void cancel() { m_pending = nullptr; }

  std::vector<Saved> saved;

 private:
  std::size_t m_maxBytes = 0;
  std::function<void(ChosenFile)> m_pending;
};

class FixedWallClock final : public WallClock {
 public:
  double unixMs() override { return ms; }
  double ms = 1772877600000.0;  // 2026-03-07 10:00 UTC
};

}  // namespace quillby
