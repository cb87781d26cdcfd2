// Keeps a log line that a fault may repeat endlessly to a few a minute, and
// counts the ones held back, so that a flood of bad input neither fills the
// disk nor hides that it happened.
#pragma once

#include <cstdint>
#include <optional>

namespace quillby {

inline constexpr int kThrottledLinesPerWindow = 5;
inline constexpr std::int64_t kThrottleWindowUs = 60'000'000;

class LogThrottle {
 public:
  explicit LogThrottle(int linesPerWindow = kThrottledLinesPerWindow, std::int64_t windowUs = kThrottleWindowUs)
      : m_linesPerWindow(linesPerWindow), m_windowUs(windowUs) {}

  // Whether a line may be written at `nowUs` (a monotonic clock): nothing
  // when it is held back, otherwise how many were held back before it.
  std::optional<int> admit(std::int64_t nowUs) {
    if (m_lines == 0 || nowUs - m_windowStartUs >= m_windowUs) {
      m_windowStartUs = nowUs;
      m_lines = 0;
    }
    if (m_lines >= m_linesPerWindow) {
      ++m_heldBack;
      return std::nullopt;
    }
    ++m_lines;
    const int heldBack = m_heldBack;
    m_heldBack = 0;
    return heldBack;
  }
  // The lines held back since the last one written.
  int heldBack() const { return m_heldBack; }

 private:
  int m_linesPerWindow;
  std::int64_t m_windowUs;
  std::int64_t m_windowStartUs = 0;
  int m_lines = 0;
  int m_heldBack = 0;
};

}  // namespace quillby
