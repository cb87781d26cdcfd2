// A clock for tests that moves only when told to, running due timers in order
// as it advances, and a local calendar that follows it.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "host/timers.h"

namespace quillby {

class ManualClock final : public Timers, public MonotonicClock, public LocalCalendar {
 public:
  ManualClock() = default;
  ManualClock(CivilDate date, int hour = 12, int minute = 0) { setLocalTime(date, hour, minute); }

  TimerId startRepeating(std::function<void()> callback, int periodMs) override {
    return add(std::move(callback), periodMs, true);
  }
  TimerId startOneShot(std::function<void()> callback, int delayMs) override {
    return add(std::move(callback), delayMs, false);
  }
  void cancel(TimerId id) override { m_timers.erase(id); }

  double nowMs() override { return m_now; }
  CivilDate today() override { return dateMsAgo(0); }
  CivilDate dateMsAgo(double ms) override;
  int minuteOfDayMsAgo(double ms) override;

  // Puts the local wall clock at the given date and time without running
  // any timer; the monotonic clock is left where it is.
  void setLocalTime(CivilDate date, int hour = 12, int minute = 0, int second = 0);

  // Moves time forward, running every timer callback that falls due on the
  // way, in order of due time and then of creation, each at its due time.
  void advance(double ms);

  // Moves time forward the way a throttled page sees it: no callback runs on
  // the way, then every timer that is due runs once, and a repeating timer's
  // next period starts now.
  void fastForward(double ms);

  int liveTimers() const { return static_cast<int>(m_timers.size()); }
  bool isLive(TimerId id) const { return m_timers.count(id) != 0; }

 private:
  struct Entry {
    std::function<void()> callback;
    double due = 0;
    int period = 0;
    bool repeating = false;
  };

  TimerId add(std::function<void()> callback, int ms, bool repeating);
  void fire(TimerId id);

  std::map<TimerId, Entry> m_timers;
  TimerId m_nextId = 1;
  double m_now = 0;
  // Local wall-clock milliseconds since 1970-01-01T00:00 at m_now == 0.
  double m_localEpochMs = 0;
};

}  // namespace quillby
