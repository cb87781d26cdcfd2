/*
 * Holds the annoyed spell on a one-shot timer and lets it outrank whatever the countdown says.
 */
#include "ui/cat_mood.h"

namespace quillby::ui {

namespace {

constexpr int kAnnoyedMs = 2400;

}  // namespace

void CatMood::annoy() {
  m_annoyed = true;
  // Without this, an abandon 1000 ms into a spell would still end at 2400 ms instead of 3400.
  m_timers.cancel(m_annoyedClear);
  m_annoyedClear = m_timers.startOneShot(
      [this] {
        m_annoyedClear = kNoTimer;
        m_annoyed = false;
        m_changed();
      },
      kAnnoyedMs);
}

CatState CatMood::state(const FocusTimer& timer) const {
  if (m_annoyed) return CatState::annoyed;
  if (timer.phase() == Phase::focus && timer.isRunning()) return CatState::hunt;
  if (timer.phase() == Phase::breakTime) return CatState::sleep;
  // A paused focus also ends up here.
  return CatState::idle;
}

}  // namespace quillby::ui
