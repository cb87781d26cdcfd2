#include "ui/shell_status.h"

#include <algorithm>
#include <cmath>

#include "core/countdown.h"

namespace quillby::ui {

namespace {

constexpr double kLeastGapMs = 1000;
constexpr double kSecondMs = 1000;
// A tick that follows a late one comes a little early on the clock; it is
// still the next second.
constexpr double kTickSlackMs = 100;
// A countdown whose ticks have wandered this far from the rhythm of the last
// reading is read again, so that the shell's seconds turn with the screen's.
constexpr double kDriftMs = 200;

}  // namespace

std::string statusBody(const TimerStatus& status, double readingMs) {
  TimerStatus read = status;
  read.readingMs = readingMs;
  return page_messages::status::write(read);
}

int countedSecondsLeft(const TimerStatus& status, double elapsedMs) {
  return quillby::countedSecondsLeft(status.secondsLeft, status.running, elapsedMs);
}

bool StatusReporter::shellCounts(const TimerStatus& status, double nowMs) const {
  if (!m_sent) return false;
  const TimerStatus& sent = *m_sent;
  if (status.phase != sent.phase || status.running != sent.running || status.phaseSeconds != sent.phaseSeconds ||
      status.streak != sent.streak || status.sessions != sent.sessions || status.breed != sent.breed ||
      status.intent != sent.intent) {
    return false;
  }
  if (!status.running) return status.secondsLeft == sent.secondsLeft;
  // The page's ticks come a little before or after the whole seconds since
  // the reading; the shell's turn on them exactly.
  const double elapsed = nowMs - m_sentAtMs;
  const double seconds = std::round(elapsed / kSecondMs);
  if (std::abs(elapsed - seconds * kSecondMs) > kDriftMs) return false;
  return status.secondsLeft == countedSecondsLeft(sent, seconds * kSecondMs);
}

StatusReporter::StatusReporter(ShellLink& link, Timers& timers, MonotonicClock& clock)
    : m_link(link), m_timers(timers), m_clock(clock) {}

StatusReporter::~StatusReporter() { m_timers.cancel(m_pending); }

void StatusReporter::report(TimerStatus status) {
  // Between the countdown's ticks the status stands, and whatever the shell
  // counts meanwhile the page's next tick will confirm or correct.
  const bool changed = status != m_latest;
  m_latest = status;
  const double now = m_clock.nowMs();
  if (m_pending != kNoTimer || (m_sent && !changed) || shellCounts(m_latest, now)) return;
  const double sinceMs = now - m_sentAtMs;
  if (!m_sent || sinceMs >= kLeastGapMs - kTickSlackMs) {
    sendLatest();
    return;
  }
  // A running countdown's next tick comes within the second and sends what
  // has changed by then; a timer of its own would wake the page again.
  if (m_latest.running) return;
  m_pending = m_timers.startOneShot(
      [this] {
        m_pending = kNoTimer;
        sendLatest();
      },
      static_cast<int>(std::ceil(kLeastGapMs - sinceMs)));
}

void StatusReporter::sendLatest() {
  const double now = m_clock.nowMs();
  if (shellCounts(m_latest, now)) return;
  // Where no shell listens the status is not sent again until it changes.
  (void)m_link.send(page_messages::status::kName, statusBody(m_latest, now));
  m_sent = m_latest;
  m_sentAtMs = now;
}

}  // namespace quillby::ui
