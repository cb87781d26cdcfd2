// The cat's mood on screen: annoyed for a while after the latest abandon, a
// pulse of hearts at each care action, and from those and the countdown the
// state the timer tab's cat is in.
#pragma once

#include <functional>

#include "core/focus_timer.h"
#include "host/timers.h"
#include "sprites/cat.h"
#include "ui/change_callback.h"

namespace quillby::ui {

class CatMood {
 public:
  explicit CatMood(Timers& timers) : m_timers(timers) {}
  ~CatMood() { m_timers.cancel(m_annoyedClear); }
  CatMood(const CatMood&) = delete;
  CatMood& operator=(const CatMood&) = delete;

  // The cat stays annoyed until a while after the latest abandon.
  void annoy();
  void raisePulse() { ++m_pulse; }
  int pulse() const { return m_pulse; }
  // The timer tab's cat: annoyed, hunting while a focus runs, asleep in a
  // break, idle otherwise.
  CatState state(const FocusTimer& timer) const;

  void setOnChange(std::function<void()> onChange) { m_changed.set(std::move(onChange)); }

 private:
  Timers& m_timers;
  bool m_annoyed = false;
  TimerId m_annoyedClear = kNoTimer;
  int m_pulse = 0;
  ChangeCallback m_changed;
};

}  // namespace quillby::ui
