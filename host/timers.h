// Event-loop timers, the monotonic clock, the local calendar date and the
// random source that the UI layer takes from its host.
#pragma once

#include <cstdint>
#include <functional>

namespace quillby {

// Our own numbering of live timers; the host's handles behind them are kept
// at whatever width the host gives them. 0 is never a live timer, so it can
// stand for "no timer".
using TimerId = std::uint32_t;
inline constexpr TimerId kNoTimer = 0;

class Timers {
 public:
  virtual ~Timers() = default;

  // Runs the callback once per period until cancelled.
  virtual TimerId startRepeating(std::function<void()> callback, int periodMs) = 0;
  // Runs the callback once after the delay.
  virtual TimerId startOneShot(std::function<void()> callback, int delayMs) = 0;
  // Afterwards the timer's callback never runs again. Stale ids and kNoTimer
  // are accepted and change nothing.
  virtual void cancel(TimerId id) = 0;
};

// Milliseconds on a clock that never steps back; its origin means nothing.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual double nowMs() = 0;
};

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Dates in the local time zone, read anew at every call.
class LocalCalendar {
 public:
  virtual ~LocalCalendar() = default;
  virtual CivilDate today() = 0;
  // The local date at the moment that lies the given milliseconds before
  // now, on the wall clock.
  virtual CivilDate dateMsAgo(double ms) = 0;
  // The local time of day at that moment, in whole minutes after midnight
  // (0 to 1439).
  virtual int minuteOfDayMsAgo(double ms) = 0;
};

// A uniform number in [0, 1).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual double next() = 0;
};

}  // namespace quillby
