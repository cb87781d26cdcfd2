#include "core/focus_timer.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"

namespace quillby {

namespace {

constexpr std::string_view kStreak = "streak";
constexpr std::string_view kBest = "best";
constexpr std::string_view kTotalSessions = "totalSessions";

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

StoredStats readStoredStats(std::string_view text) {
  StoredStats stored;
  auto value = json::parse(text);
  if (!value || !value->isObject()) return stored;
  stored.stats = {.streak = readCount(*value, kStreak),
                  .best = readCount(*value, kBest),
                  .totalSessions = readCount(*value, kTotalSessions)};
  // Members of other names are not ours to drop: another version of the
  // program may have written them.
  for (std::size_t i = 0; i < value->size(); ++i) {
    const std::string& name = value->keyAt(i);
    if (name != kStreak && name != kBest && name != kTotalSessions) stored.others.set(name, value->at(i));
  }
  return stored;
}

TimerStats parseTimerStats(std::string_view text) { return readStoredStats(text).stats; }

std::string serializeTimerStats(const TimerStats& stats, const json::Value& others) {
  const std::string counters = "{\"streak\":" + std::to_string(stats.streak) +
                               ",\"best\":" + std::to_string(stats.best) +
                               ",\"totalSessions\":" + std::to_string(stats.totalSessions);
  if (others.size() == 0) return counters + "}";
  json::Value out = json::Value::object();
  out.set(std::string(kStreak), json::Value::number(stats.streak));
  out.set(std::string(kBest), json::Value::number(stats.best));
  out.set(std::string(kTotalSessions), json::Value::number(stats.totalSessions));
  for (std::size_t i = 0; i < others.size(); ++i) out.set(others.keyAt(i), others.at(i));
  return json::stringify(out);
}

FocusTimer::FocusTimer(KeyValueStore& store, Timers& timers, MonotonicClock& clock)
    : m_entry(store, kStatsKey, &isJsonObjectText), m_timers(timers), m_clock(clock) {
  if (const std::optional<std::string> text = m_entry.read()) {
    StoredStats stored = readStoredStats(*text);
    m_stats = stored.stats;
    m_otherMembers = std::move(stored.others);
  }
  writeStats();
}

FocusTimer::~FocusTimer() { m_timers.cancel(m_tick); }

void FocusTimer::replaceStored(StoredStats stored) {
  m_stats = stored.stats;
  m_otherMembers = std::move(stored.others);
  m_entry.takeOver();
  notifyChange();
}

void FocusTimer::startAfresh() {
  m_entry.takeOver();
  writeStats();
}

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
    if (m_stats.streak != 0) {
      m_stats.streak = 0;
      writeStats();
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
  const int streak = std::min(m_stats.streak + 1, kMaxCount);
  m_stats.streak = streak;
  m_stats.totalSessions = std::min(m_stats.totalSessions + 1, kMaxCount);
  m_stats.best = std::min(std::max(m_stats.best, streak), kMaxCount);
  const bool isLongBreak = streak % m_settings.longBreakEvery == 0;
  m_phase = Phase::breakTime;
  m_phaseSeconds = isLongBreak ? m_settings.longBreakSeconds() : m_settings.shortBreakSeconds();
  m_secondsLeft = m_phaseSeconds;
  m_pausedByLock = false;
  m_waitedWhileLocked = false;
  writeStats();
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

void FocusTimer::writeStats() {
  // Neither failure matters here. Counters that started from zero because
  // the store could not be read would replace the real ones, so the entry
  // holds them back; a refused write leaves the counters in memory going on,
  // and the next change writes them all again.
  (void)m_entry.write(serializeTimerStats(m_stats, m_otherMembers));
}

void FocusTimer::notifyChange() {
  if (m_onChange) m_onChange();
}

}  // namespace quillby
