// What the page tells the native program about the countdown, so that it can
// show it outside the window: a reading of the countdown at a moment of the
// page's monotonic clock, sent only when the shell, counting the seconds on
// its own from the last reading, would show something else; at most once a
// second.
#pragma once

#include <optional>
#include <string>

#include "core/focus_timer.h"
#include "core/page_messages.h"
#include "host/shell_link.h"
#include "host/timers.h"

namespace quillby::ui {

inline constexpr std::string_view kStatusMessage = page_messages::status::kName;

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
  // The chosen cat, which the icon shows while nothing counts.
  std::string breed = {};

  friend bool operator==(const TimerStatus&, const TimerStatus&) = default;
};

// {"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500,"readingMs":81234.5,
// "breed":"tabby"}, and "longBreak":true during a long break.
std::string statusBody(const TimerStatus& status, double readingMs);

// What the shell shows `elapsedMs` after a reading of `status`: a running
// countdown loses a second each whole second, and holds its last second until
// the page says what follows it.
int countedSecondsLeft(const TimerStatus& status, double elapsedMs);

class StatusReporter {
 public:
  StatusReporter(ShellLink& link, Timers& timers, MonotonicClock& clock);
  ~StatusReporter();
  StatusReporter(const StatusReporter&) = delete;
  StatusReporter& operator=(const StatusReporter&) = delete;

  // Called at the end of every event with the status it leaves; only what
  // the shell's own count would not show is sent, and changes closer than a
  // second apart go together when the second is up.
  void report(TimerStatus status);

 private:
  void sendLatest();
  // Whether the shell, counting from the last reading sent, shows `status`
  // at `nowMs` on a second of the same rhythm.
  bool shellCounts(const TimerStatus& status, double nowMs) const;

  ShellLink& m_link;
  Timers& m_timers;
  MonotonicClock& m_clock;
  TimerStatus m_latest;
  std::optional<TimerStatus> m_sent;
  double m_sentAtMs = 0;
  TimerId m_pending = kNoTimer;
};

}  // namespace quillby::ui
