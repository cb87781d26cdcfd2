// The limit on reloads after crashes of the web process.
#include "shell/window/crash_reloads.h"

namespace quillby {

bool CrashReloads::reloadAfterCrashAt(std::int64_t nowMs) {
  if (m_gaveUp) return false;
  while (!m_reloads.empty() && nowMs - m_reloads.front() >= kReloadWindowMs) m_reloads.pop_front();
  if (static_cast<int>(m_reloads.size()) >= kMaxReloadsInWindow) {
    m_gaveUp = true;
    return false;
  }
  m_reloads.push_back(nowMs);
  return true;
}

}  // namespace quillby
