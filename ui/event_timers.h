// Timers whose every callback is followed by the owner's end-of-event step,
// so that what a timer callback changes is drawn once, when it has run; and,
// where asked, preceded by a start-of-event step.
#pragma once

#include <functional>
#include <utility>

#include "host/timers.h"

namespace quillby::ui {

class EventTimers final : public Timers {
 public:
  EventTimers(Timers& inner, std::function<void()> afterEvent, std::function<void()> beforeEvent = {})
      : m_inner(inner), m_afterEvent(std::move(afterEvent)), m_beforeEvent(std::move(beforeEvent)) {}

  TimerId startRepeating(std::function<void()> callback, int periodMs) override {
    return m_inner.startRepeating(wrap(std::move(callback)), periodMs);
  }
  TimerId startOneShot(std::function<void()> callback, int delayMs) override {
    return m_inner.startOneShot(wrap(std::move(callback)), delayMs);
  }
  void cancel(TimerId id) override { m_inner.cancel(id); }

 private:
  std::function<void()> wrap(std::function<void()> callback) {
    return [this, callback = std::move(callback)] {
      if (m_beforeEvent) m_beforeEvent();
      callback();
      m_afterEvent();
    };
  }

  Timers& m_inner;
  std::function<void()> m_afterEvent;
  std::function<void()> m_beforeEvent;
};

}  // namespace quillby::ui
