// Decides whether a page whose web process has gone is loaded again, so that
// a page that keeps crashing does not loop.
#pragma once

#include <cstdint>
#include <deque>

namespace quillby {

inline constexpr int kMaxReloadsInWindow = 3;
inline constexpr std::int64_t kReloadWindowMs = 60 * 1000;

class CrashReloads {
 public:
  // Called when the web process has gone, at a moment of a steady clock in
  // milliseconds. True while fewer than kMaxReloadsInWindow reloads were
  // made in the kReloadWindowMs before it; after the first refusal every
  // later crash is refused too, since the user has been told.
  bool reloadAfterCrashAt(std::int64_t nowMs);

 private:
  std::deque<std::int64_t> m_reloads;
  bool m_gaveUp = false;
};

}  // namespace quillby
