// What the page tells the native program about the countdown, so that it can
// show it outside the window: sent when it changes, at most once a second.
#pragma once

#include <optional>
#include <string>

#include "core/focus_timer.h"
#include "host/shell_link.h"
#include "host/timers.h"

namespace quillby::ui {

inline constexpr std::string_view kStatusMessage = "status";

struct TimerStatus {
  Phase phase = Phase::ready;
  int secondsLeft = kFocusSeconds;
  bool running = false;
  // The length of the phase, so that the shell can tell a long break and
  // show how far the phase has come.
  int phaseSeconds = kFocusSeconds;
  // Whether the break under way is the long one: with the user's own
  // lengths a short break may be longer than the usual long one.
  bool longBreak = false;

  friend bool operator==(const TimerStatus&, const TimerStatus&) = default;
};

// {"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500}, and
// "longBreak":true during a long break.
std::string statusBody(const TimerStatus& status);

class StatusReporter {
 public:
  StatusReporter(ShellLink& link, Timers& timers, MonotonicClock& clock);
  ~StatusReporter();
  StatusReporter(const StatusReporter&) = delete;
  StatusReporter& operator=(const StatusReporter&) = delete;

  // Called at the end of every event with the status it leaves; only a
  // change is sent, and changes closer than a second apart go together
  // when the second is up.
  void report(TimerStatus status);

 private:
  void sendLatest();

  ShellLink& m_link;
  Timers& m_timers;
  MonotonicClock& m_clock;
  TimerStatus m_latest;
  std::optional<TimerStatus> m_sent;
  double m_sentAtMs = 0;
  TimerId m_pending = kNoTimer;
};

}  // namespace quillby::ui
