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

// The countdown as the shell is told it: the status message's own body,
// its reading moment set as it is sent.
using TimerStatus = page_messages::status::Body;

// The status's text, read at `readingMs`.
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
