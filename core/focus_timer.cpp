#include "core/focus_timer.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"

namespace quillby {

namespace {

// A stored counter is read only when it is a whole number from 0 to
// kMaxCount, the only values the program itself writes. Anything else (text,
// null, a negative, fractional or huge number) is not a count this program
// could have stored, so it reads as 0, like a missing member.
std::optional<int> storedCount(const json::Value& object, std::string_view member) {
  return storedWhole(object.find(member), 0, kMaxCount);
}

bool isCountMember(std::string_view name) {
  for (const StatsCount& count : kStatsCounts) {
    if (count.member == name) return true;
  }
  return false;
}

}  // namespace

StoredStats readStoredStats(std::string_view text) {
  const std::optional<json::Value> object = storedObject(text);
  return object ? readStoredStats(*object) : StoredStats{};
}

StoredStats readStoredStats(const json::Value& object) {
  StoredStats stored;
  if (!object.isObject()) return stored;
  for (const StatsCount& count : kStatsCounts) stored.stats.*count.field = storedCount(object, count.member).value_or(0);
  // Members of other names are not ours to drop: another version of the
  // program may have written them.
  for (std::size_t i = 0; i < object.size(); ++i) {
    const std::string& name = object.keyAt(i);
    if (!isCountMember(name)) stored.others.set(name, object.at(i));
  }
  return stored;
}

TimerStats parseTimerStats(std::string_view text) { return readStoredStats(text).stats; }

std::string serializeTimerStats(const TimerStats& stats, const json::Value& others) {
  if (others.size() == 0) {
    // Written by hand where nothing else is kept: the common case.
    std::string text = "{";
    for (const StatsCount& count : kStatsCounts) {
      if (text.size() > 1) text += ",";
      text += "\"" + std::string(count.member) + "\":" + std::to_string(stats.*count.field);
    }
    return text + "}";
  }
  json::Value out = json::Value::object();
  for (const StatsCount& count : kStatsCounts) out.set(std::string(count.member), json::Value::number(stats.*count.field));
  for (std::size_t i = 0; i < others.size(); ++i) out.set(others.keyAt(i), others.at(i));
  return json::stringify(out);
}

bool StatsFormat::readsAsStored(const json::Value& object) {
  for (const StatsCount& count : kStatsCounts) {
    const json::Value* member = object.find(count.member);
    if (member && !member->isNull() && !storedCount(object, count.member)) return false;
  }
  return true;
}

std::string_view StatsFormat::outOfRange(const json::Value& object) {
  for (const StatsCount& count : kStatsCounts) {
    const json::Value* member = object.find(count.member);
    if (member && member->isNumber() && !storedCount(object, count.member)) return count.name;
  }
  const TimerStats stats = readStoredStats(object).stats;
  if (stats.streak > stats.best) return kStatsCounts[0].name;
  if (stats.best > stats.totalSessions) return kStatsCounts[1].name;
  return {};
}

FocusTimer::FocusTimer(KeyValueStore& store, Timers& timers, MonotonicClock& clock)
    : m_record(store), m_timers(timers), m_clock(clock) {
  // The defaults filled in; held back where the entry could not be read.
  (void)m_record.write();
}

FocusTimer::~FocusTimer() { m_timers.cancel(m_tick); }

void FocusTimer::replaceStored(StoredStats stored) {
  m_record.replace(std::move(stored));
  notifyChange();
}

void FocusTimer::startAfresh() { (void)m_record.startAfresh(Afresh::asShown); }

void FocusTimer::start() {
  if (m_phase == Phase::ready) enterFocus();
  m_pausedByLock = false;
  // A press is input: whoever pressed is here.
  m_pausedByAway = false;
  m_away = false;
  setRunning(true);
  notifyChange();
}

void FocusTimer::pause() {
  m_pausedByLock = false;
  m_pausedByAway = false;
  m_away = false;
  setRunning(false);
  notifyChange();
}

void FocusTimer::enterFocus() {
  m_phase = Phase::focus;
  m_phaseSeconds = m_settings.focusSeconds();
  m_secondsLeft = m_phaseSeconds;
  m_waitedWhileLocked = false;
  m_pausedByAway = false;
  m_focusMarks.clear();
  markFocusClock();
}

void FocusTimer::enterReady() {
  m_phase = Phase::ready;
  m_phaseSeconds = m_settings.focusSeconds();
  m_secondsLeft = m_phaseSeconds;
  m_pausedByLock = false;
  m_waitedWhileLocked = false;
  m_pausedByAway = false;
  m_away = false;
  m_focusMarks.clear();
}

void FocusTimer::setSettings(const TimerSettings& settings) {
  if (settings == m_settings) return;
  m_settings = settings;
  // Turned off while a focus waits for the user: nothing would end the wait.
  if (!m_settings.pauseWhenAway && (m_pausedByAway || m_away)) {
    m_away = false;
    if (m_pausedByAway) {
      m_pausedByAway = false;
      if (!m_pausedByLock) setRunning(true);
    }
  }
  if (m_phase == Phase::ready) enterReady();
  notifyChange();
}

void FocusTimer::setScreenLocked(bool locked) {
  if (locked) {
    if (!m_settings.pauseWhenLocked || m_phase != Phase::focus || !m_running) return;
    setRunning(false);
    m_pausedByLock = true;
    m_waitedWhileLocked = true;
  } else {
    if (!m_pausedByLock) return;
    m_pausedByLock = false;
    if (!m_pausedByAway) setRunning(true);
  }
  notifyChange();
}

void FocusTimer::setAway(bool away, double idleMs) {
  if (!m_settings.pauseWhenAway) return;
  if (!away) {
    m_away = false;
    if (!m_pausedByAway) return;
    m_pausedByAway = false;
    if (!m_pausedByLock) setRunning(true);
    notifyChange();
    return;
  }
  m_away = true;
  // A focus the user paused stays as it is; one the lock holds still ran
  // until the lock came.
  if (m_phase != Phase::focus || m_pausedByAway || !(m_running || m_pausedByLock)) return;
  setRunning(false);
  m_pausedByAway = true;
  // The clock goes back to what it showed when the input stopped.
  const double stoppedAtMs = m_clock.nowMs() - std::max(0.0, idleMs);
  int shown = m_phaseSeconds;
  for (const ClockMark& mark : m_focusMarks) {
    if (mark.atMs > stoppedAtMs) break;
    shown = mark.secondsLeft;
  }
  m_secondsLeft = std::max(m_secondsLeft, std::min(shown, m_phaseSeconds));
  m_focusMarks.clear();
  markFocusClock();
  notifyChange();
}

bool FocusTimer::wantsAwayWatch() const {
  if (!m_settings.pauseWhenAway) return false;
  if (m_phase == Phase::focus) return m_running || m_pausedByAway || m_pausedByLock;
  return m_phase == Phase::breakTime && m_running && m_settings.autoStartFocus;
}

void FocusTimer::markFocusClock() {
  if (m_phase != Phase::focus) return;
  m_focusMarks.push_back({m_clock.nowMs(), m_secondsLeft});
}

void FocusTimer::reset() {
  // The focus keeps the length it started with, whatever the settings say
  // now, so a focus with all of its seconds left is still no abandon.
  const bool abandon = m_phase == Phase::focus && m_secondsLeft > 0 && m_secondsLeft < m_phaseSeconds;
  setRunning(false);
  enterReady();
  if (abandon) {
    if (stats().streak != 0) {
      TimerStats next = stats();
      next.streak = 0;
      writeStats(next);
    }
    // Copied first: the owner may hand over new callbacks from inside one.
    if (auto onAbandon = m_callbacks.onAbandon) onAbandon();
  }
  notifyChange();
}

bool FocusTimer::extend(int minutes) {
  if (m_phase == Phase::ready || minutes < kLeastExtendMinutes || minutes > kMostExtendMinutes) return false;
  const int seconds = minutes * 60;
  if (m_phaseSeconds > kLongestPhaseSeconds - seconds) return false;
  // Both grow, so a focus extended before its first second is still whole,
  // and one extended later is abandoned by a reset as any other would be.
  m_phaseSeconds += seconds;
  m_secondsLeft += seconds;
  notifyChange();
  return true;
}

bool FocusTimer::skipBreak() {
  if (m_phase != Phase::breakTime) return false;
  // A focus that follows counts its whole seconds from now, not from the
  // break's rhythm.
  setRunning(false);
  if (m_settings.autoStartFocus) setRunning(true);
  completeBreak();
  notifyChange();
  return true;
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
  const long long takenBefore = m_secondsTaken;
  m_secondsTaken += seconds;
  takeSeconds(seconds, takenBefore);
  markFocusClock();
  notifyChange();
}

void FocusTimer::takeSeconds(long long seconds, long long takenBefore) {
  long long taken = takenBefore;
  while (seconds > 0 && m_running) {
    const long long step = std::min<long long>(seconds, m_secondsLeft);
    m_secondsLeft -= static_cast<int>(step);
    seconds -= step;
    taken += step;
    if (m_secondsLeft > 0) break;
    if (m_phase == Phase::focus) {
      // The moment the last second ran out, on the clock since the run began;
      // never later than now, since a callback may take a second early.
      completeFocus(std::min(m_runStartMs + static_cast<double>(taken) * kTickMs, m_clock.nowMs()));
    } else if (m_phase == Phase::breakTime) {
      completeBreak();
    } else {
      break;
    }
  }
}

double FocusTimer::focusEndedMsAgo() const { return std::max(0.0, m_clock.nowMs() - m_focusEndedAtMs); }

void FocusTimer::completeFocus(double endedAtMs) {
  m_focusEndedAtMs = endedAtMs;
  m_completedFocusSeconds = m_phaseSeconds;
  // Limited as the reader limits them, so that every count written reads
  // back as itself.
  TimerStats next = stats();
  const int streak = std::min(next.streak + 1, kMaxCount);
  next.streak = streak;
  next.totalSessions = std::min(next.totalSessions + 1, kMaxCount);
  next.best = std::min(std::max(next.best, streak), kMaxCount);
  const bool isLongBreak = streak % m_settings.longBreakEvery == 0;
  m_phase = Phase::breakTime;
  m_phaseSeconds = isLongBreak ? m_settings.longBreakSeconds() : m_settings.shortBreakSeconds();
  m_secondsLeft = m_phaseSeconds;
  m_pausedByLock = false;
  m_waitedWhileLocked = false;
  writeStats(next);
  if (auto onFocusComplete = m_callbacks.onFocusComplete) onFocusComplete(streak, isLongBreak);
}

void FocusTimer::completeBreak() {
  // With auto-start the countdown runs straight on into the next focus, as
  // a focus runs into its break.
  if (m_settings.autoStartFocus) {
    enterFocus();
    // Nobody is there to begin it: it starts when the input does.
    if (m_away && m_settings.pauseWhenAway) {
      setRunning(false);
      m_pausedByAway = true;
    }
  } else {
    setRunning(false);
    enterReady();
  }
  if (auto onBreakComplete = m_callbacks.onBreakComplete) onBreakComplete();
}

void FocusTimer::writeStats(const TimerStats& next) {
  // Neither failure matters here. Counters that started from zero because
  // the store could not be read would replace the real ones, so the entry
  // holds them back; a refused write leaves the counters in memory going on,
  // and the next change writes them all again.
  StoredStats stored = m_record.value();
  stored.stats = next;
  (void)m_record.set(std::move(stored));
}

void FocusTimer::notifyChange() {
  if (m_onChange) m_onChange();
}

}  // namespace quillby
