// The focus countdown: a focus rolling into a short or long break (25, 5 and
// 15 minutes unless the user's settings say otherwise), the streak counters
// and their stored form.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/phase.h"
#include "core/stored_record.h"
#include "core/timer_settings.h"
#include "host/key_value_store.h"
#include "host/timers.h"

namespace quillby {

inline constexpr int kFocusSeconds = 1500;
inline constexpr int kShortBreakSeconds = 300;
inline constexpr int kLongBreakSeconds = 900;
inline constexpr int kTickMs = 1000;
inline constexpr std::string_view kStatsKey = "quillby-stats";
// How much one extend may add, in whole minutes, and how long a phase may
// grow: the length must still fit the page's status to the shell.
inline constexpr int kLeastExtendMinutes = 1;
inline constexpr int kMostExtendMinutes = 60;
inline constexpr int kLongestPhaseSeconds = 24 * 60 * 60;

struct TimerStats {
  int streak = 0;
  int best = 0;
  int totalSessions = 0;

  friend bool operator==(const TimerStats&, const TimerStats&) = default;
};

// Counters are never written above this, and a stored count is read back
// only up to it. A real count never comes near it.
inline constexpr int kMaxCount = 1'000'000'000;

// The stored record: the counters, and the stored object's other members,
// which are written back after the counters as they were.
struct StoredStats {
  TimerStats stats;
  json::Value others = json::Value::object();
};

// One stored counter: its member, its field, and how a refusal names it.
struct StatsCount {
  std::string_view member;
  int TimerStats::*field;
  std::string_view name;
};

// The counters in the order they are stored: the one list of their members.
inline constexpr std::array<StatsCount, 3> kStatsCounts = {{
    {"streak", &TimerStats::streak, "the streak"},
    {"best", &TimerStats::best, "the best streak"},
    {"totalSessions", &TimerStats::totalSessions, "the session total"},
}};

// Reads the stored text; anything that is not a JSON object gives zeros, and
// a member that is missing or not a usable count gives 0.
StoredStats readStoredStats(std::string_view text);
StoredStats readStoredStats(const json::Value& object);
TimerStats parseTimerStats(std::string_view text);
std::string serializeTimerStats(const TimerStats& stats, const json::Value& others = json::Value::object());

// The counters' entry, as StoredRecord keeps it and an import checks it.
struct StatsFormat : JsonObjectFormat {
  using Value = StoredStats;
  static constexpr std::string_view kKey = kStatsKey;
  Value none() const { return {}; }
  Value read(std::string_view text) const { return readStoredStats(text); }
  std::string write(const Value& stored) const { return serializeTimerStats(stored.stats, stored.others); }

  // Whether every counter present reads as itself; null reads as 0 by the
  // stored form's own rule.
  static bool readsAsStored(const json::Value& object);
  // The first counter that is not one the program writes (a whole number
  // from 0 to kMaxCount, a streak no greater than the best, the best no
  // greater than the total), as a refusal names it; empty where there is
  // none.
  static std::string_view outOfRange(const json::Value& object);
};

struct FocusTimerCallbacks {
  std::function<void(int streak, bool isLongBreak)> onFocusComplete;
  std::function<void()> onBreakComplete;
  std::function<void()> onAbandon;
};

class FocusTimer {
 public:
  // Reads the stored counters and writes them back at once with their
  // defaults filled in. When the store cannot be read, the counters start
  // from zero in memory and the entry is never written while this engine
  // lives: whatever it holds is kept for a later start that can read it.
  FocusTimer(KeyValueStore& store, Timers& timers, MonotonicClock& clock);
  ~FocusTimer();
  FocusTimer(const FocusTimer&) = delete;
  FocusTimer& operator=(const FocusTimer&) = delete;

  void start();
  void pause();
  void reset();
  // Adds whole minutes to the focus or break under way, running or paused;
  // its length grows with it, so that the progress is against the longer
  // one. Refused (false) in `ready`, outside kLeastExtendMinutes to
  // kMostExtendMinutes, and past kLongestPhaseSeconds.
  bool extend(int minutes);
  // Ends a break, running or paused, now, as if it had run out: the owner
  // hears onBreakComplete, and the next step is `ready`, or the next focus
  // with auto-start on. Refused (false) outside a break.
  bool skipBreak();

  // The lengths and rhythm to use. A phase under way keeps the length it
  // started with; the next phase takes the new one, and `ready` shows the
  // new focus length at once.
  void setSettings(const TimerSettings& settings);
  const TimerSettings& settings() const { return m_settings; }

  // The screen's lock state. With pauseWhenLocked set, a running focus
  // stops when the screen locks and runs on when it unlocks; a break runs
  // on regardless.
  void setScreenLocked(bool locked);
  // Whether the focus under way stood still for a locked screen.
  bool waitedWhileLocked() const { return m_waitedWhileLocked; }

  // No input has reached the session for `idleMs`, or input has come back.
  // With pauseWhenAway set, a running focus stops as of the moment the input
  // stopped: the seconds it ran since then go back on the clock. It runs on
  // when input returns. A break runs on, but with auto-start the focus after
  // it waits for the input.
  void setAway(bool away, double idleMs);
  // Whether the focus stands still until input returns.
  bool waitingForInput() const { return m_pausedByAway; }
  // Whether the idle time is worth watching: something here would change
  // when the user goes away or comes back.
  bool wantsAwayWatch() const;

  Phase phase() const { return m_phase; }
  bool isRunning() const { return m_running; }
  int secondsLeft() const { return m_secondsLeft; }
  // The full length of the phase under way; in `ready`, of the next focus.
  int phaseSeconds() const { return m_phaseSeconds; }
  const TimerStats& stats() const { return m_record.value().stats; }
  int streak() const { return stats().streak; }
  int best() const { return stats().best; }
  int totalSessions() const { return stats().totalSessions; }

  // How long ago the last second of the focus that has just completed ran
  // out, for the owner's onFocusComplete: more than 0 when a late callback
  // found the focus already over, as after the host throttled the timers.
  double focusEndedMsAgo() const;
  // The full length of the focus that completed last, for the owner's
  // onFocusComplete: the break has already taken its place.
  int completedFocusSeconds() const { return m_completedFocusSeconds; }

  // Takes over counters read from a newly stored entry, as a restart would
  // read them, without writing them again: the entry already holds them.
  void replaceStored(StoredStats stored);

  // The stored entry, for what could not be read of it.
  const PersistentEntry& entry() const { return m_record; }
  // The user's word on counters that could not be read: the ones in memory
  // are stored in their place.
  void startAfresh();

  // The owner may hand over new callbacks at any time; each event calls the
  // ones current at that moment.
  void setCallbacks(FocusTimerCallbacks callbacks) { m_callbacks = std::move(callbacks); }

  // Called once after every change of state, after the event callbacks, so
  // the owner redraws the engine's changes and its own together.
  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:
  void setRunning(bool running);
  void tick();
  // Takes seconds off the countdown, completing phases on the way. Seconds
  // left over when the countdown stops are dropped.
  void takeSeconds(long long seconds, long long takenBefore);
  void completeFocus(double endedAtMs);
  void completeBreak();
  void enterFocus();
  void enterReady();
  void writeStats(const TimerStats& next);
  void notifyChange();

  StoredRecord<StatsFormat> m_record;
  Timers& m_timers;
  MonotonicClock& m_clock;
  FocusTimerCallbacks m_callbacks;
  std::function<void()> m_onChange;

  Phase m_phase = Phase::ready;
  bool m_running = false;
  int m_secondsLeft = kFocusSeconds;
  int m_phaseSeconds = kFocusSeconds;
  TimerSettings m_settings;
  // Set while a focus stands still for a locked screen, so that the unlock
  // resumes only what the lock paused.
  bool m_pausedByLock = false;
  bool m_waitedWhileLocked = false;
  // Set while a focus stands still for the user's absence, and while the
  // last word from the desktop is that the user is away.
  bool m_pausedByAway = false;
  bool m_away = false;
  // What the clock of the focus under way showed from each moment on the
  // monotonic clock, in order: its start and every tick.
  struct ClockMark {
    double atMs;
    int secondsLeft;
  };
  std::vector<ClockMark> m_focusMarks;
  void markFocusClock();
  double m_focusEndedAtMs = 0;
  int m_completedFocusSeconds = 0;

  TimerId m_tick = kNoTimer;
  // Where the monotonic clock stood when the countdown was last set running,
  // and how many whole seconds have come off since.
  double m_runStartMs = 0;
  long long m_secondsTaken = 0;
};

}  // namespace quillby
