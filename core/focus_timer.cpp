#include "core/focus_timer.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"

namespace quillby {

namespace {

// The largest count read from the store. A real count never comes near it,
// and anything up to it can still be counted on without overflow.
constexpr double kMaxCount = 1'000'000'000;

// A stored counter is read only when it is a whole number from 0 to
// kMaxCount, the only values the program itself writes. Anything else (text,
// null, a negative, fractional or huge number) is not a count this program
// could have stored, so it reads as 0, like a missing member.
int readCount(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  if (!member || !member->isNumber()) return 0;
  const double v = member->asNumber();
  if (!(v >= 0 && v <= kMaxCount) || std::floor(v) != v) return 0;
  return static_cast<int>(v);
}

}  // namespace

std::string_view phaseWord(Phase phase) {
  switch (phase) {
    case Phase::focus: return "focus";
    case Phase::breakTime: return "break";
    case Phase::ready: break;
  }
  return "ready";
}

TimerStats parseTimerStats(std::string_view text) {
  auto value = json::parse(text);
  if (!value || !value->isObject()) return {};
  return {.streak = readCount(*value, "streak"),
          .best = readCount(*value, "best"),
          .totalSessions = readCount(*value, "totalSessions")};
}

std::string serializeTimerStats(const TimerStats& stats) {
  return "{\"streak\":" + std::to_string(stats.streak) + ",\"best\":" + std::to_string(stats.best) +
         ",\"totalSessions\":" + std::to_string(stats.totalSessions) + "}";
}

FocusTimer::FocusTimer(KeyValueStore& store, Timers& timers, MonotonicClock& clock)
    : m_store(store), m_timers(timers), m_clock(clock) {
  if (auto text = readText(m_store, kStatsKey)) m_stats = parseTimerStats(*text);
  writeStats();
}

FocusTimer::~FocusTimer() { m_timers.cancel(m_tick); }

void FocusTimer::start() {
  if (m_phase == Phase::ready) {
    m_phase = Phase::focus;
    m_secondsLeft = kFocusSeconds;
  }
  setRunning(true);
  notifyChange();
}

void FocusTimer::pause() {
  setRunning(false);
  notifyChange();
}

void FocusTimer::reset() {
  const bool abandon = m_phase == Phase::focus && m_secondsLeft > 0 && m_secondsLeft < kFocusSeconds;
  setRunning(false);
  m_phase = Phase::ready;
  m_secondsLeft = kFocusSeconds;
  if (abandon) {
    if (m_stats.streak != 0) {
      m_stats.streak = 0;
      writeStats();
    }
    // Copied first: the owner may hand over new callbacks from inside one.
    if (auto onAbandon = m_callbacks.onAbandon) onAbandon();
  }
  notifyChange();
}

void FocusTimer::setRunning(bool running) {
  if (running == m_running) return;
  m_running = running;
  if (running) {
    // A resume starts whole new seconds: the part of a second that was under
    // way when the countdown stopped is dropped.
    m_runStartMs = m_clock.nowMs();
    m_secondsTaken = 0;
    m_tick = m_timers.startRepeating([this] { tick(); }, kTickMs);
  } else {
    m_timers.cancel(m_tick);
    m_tick = kNoTimer;
  }
}

void FocusTimer::tick() {
  // Callbacks come late whenever the host throttles the page, so each one
  // takes off the seconds that have really passed rather than just one.
  const double elapsedMs = m_clock.nowMs() - m_runStartMs;
  const long long due = std::llround(elapsedMs / 1000.0);
  const long long seconds = std::max(1LL, due - m_secondsTaken);
  m_secondsTaken += seconds;
  takeSeconds(seconds);
  notifyChange();
}

void FocusTimer::takeSeconds(long long seconds) {
  while (seconds > 0 && m_running) {
    const long long step = std::min<long long>(seconds, m_secondsLeft);
    m_secondsLeft -= static_cast<int>(step);
    seconds -= step;
    if (m_secondsLeft > 0) break;
    if (m_phase == Phase::focus) {
      completeFocus();
    } else if (m_phase == Phase::breakTime) {
      completeBreak();
    } else {
      break;
    }
  }
}

void FocusTimer::completeFocus() {
  const int streak = m_stats.streak + 1;
  m_stats.streak = streak;
  m_stats.totalSessions = std::min(m_stats.totalSessions + 1, static_cast<int>(kMaxCount));
  m_stats.best = std::max(m_stats.best, streak);
  const bool isLongBreak = streak % kLongBreakInterval == 0;
  m_phase = Phase::breakTime;
  m_secondsLeft = isLongBreak ? kLongBreakSeconds : kShortBreakSeconds;
  writeStats();
  if (auto onFocusComplete = m_callbacks.onFocusComplete) onFocusComplete(streak, isLongBreak);
}

void FocusTimer::completeBreak() {
  setRunning(false);
  m_phase = Phase::ready;
  m_secondsLeft = kFocusSeconds;
  if (auto onBreakComplete = m_callbacks.onBreakComplete) onBreakComplete();
}

void FocusTimer::writeStats() {
  // A refused write is ignored: the counters in memory go on and the next
  // change writes them all again.
  (void)m_store.setItem(kStatsKey, serializeTimerStats(m_stats));
}

void FocusTimer::notifyChange() {
  if (m_onChange) m_onChange();
}

}  // namespace quillby
