/*
 * Keeps one monotonic counter and derives local time from it by adding an offset, so moving the
 * counter moves the calendar too. Setting the local time changes only the offset. Both ways of
 * moving time run timers through one function, which ignores ids cancelled meanwhile.
 */
#include "host/fake/manual_clock.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace quillby {

namespace {
constexpr double kMsPerDay = 86'400'000.0;
}

CivilDate ManualClock::dateMsAgo(double ms) {
  using namespace std::chrono;
  const double localMs = m_localEpochMs + m_now - ms;
  // Floor, unlike a plain cast, puts moments before 1970 on the earlier day: -1 ms gives day -1,
  // 1969-12-31.
  const auto days = sys_days{} + std::chrono::days{static_cast<long>(std::floor(localMs / kMsPerDay))};
  const year_month_day ymd{days};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int ManualClock::minuteOfDayMsAgo(double ms) {
  const double localMs = m_localEpochMs + m_now - ms;
  const double intoDay = localMs - std::floor(localMs / kMsPerDay) * kMsPerDay;
  return static_cast<int>(std::floor(intoDay / 60'000.0));
}

void ManualClock::setLocalTime(CivilDate date, int hour, int minute, int second) {
  using namespace std::chrono;
  const sys_days day{year{date.year} / month{static_cast<unsigned>(date.month)} /
                     std::chrono::day{static_cast<unsigned>(date.day)}};
  const double localMs = static_cast<double>(day.time_since_epoch().count()) * kMsPerDay +
                         ((hour * 60.0 + minute) * 60.0 + second) * 1000.0;
  m_localEpochMs = localMs - m_now;
}

TimerId ManualClock::add(std::function<void()> callback, int ms, bool repeating) {
  const TimerId id = m_nextId++;
  m_timers[id] = Entry{std::move(callback), m_now + ms, ms, repeating};
  return id;
}

void ManualClock::fire(TimerId id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return;
  // The callback may cancel its own timer or start new ones, so it runs from
  // a copy and the entry is looked up again afterwards.
  auto callback = it->second.callback;
  if (it->second.repeating) {
    // Counted from the current time, so missed periods are dropped: a 1000 ms timer fast-forwarded
    // from 0 to 3500 runs once and is next due at 4500.
    it->second.due = m_now + it->second.period;
  } else {
    m_timers.erase(it);
  }
  callback();
}

void ManualClock::advance(double ms) {
  const double target = m_now + ms;
  for (;;) {
    TimerId next = kNoTimer;
    double due = std::numeric_limits<double>::infinity();
    // Scanned afresh each round, since callbacks may add or cancel timers; the strict comparison
    // over ascending ids lets the older timer win a tie.
    for (const auto& [id, entry] : m_timers) {
      if (entry.due < due) {
        due = entry.due;
        next = id;
      }
    }
    if (next == kNoTimer || due > target) break;
    m_now = due;
    fire(next);
  }
  m_now = target;
}

void ManualClock::fastForward(double ms) {
  m_now += ms;
  // Ids are collected first because callbacks change the map; timers they start wait for a later
  // call.
  std::vector<TimerId> due;
  for (const auto& [id, entry] : m_timers) {
    if (entry.due <= m_now) due.push_back(id);
  }
  for (TimerId id : due) fire(id);
}

}  // namespace quillby
