#include "ui/shell_status.h"

#include <cmath>

#include "core/json.h"

namespace quillby::ui {

namespace {

constexpr double kLeastGapMs = 1000;
// A tick that follows a late one comes a little early on the clock; it is
// still the next second.
constexpr double kTickSlackMs = 100;

}  // namespace

std::string statusBody(const TimerStatus& status) {
  json::Value body = json::Value::object();
  body.set("phase", json::Value::string(std::string(phaseWord(status.phase))));
  body.set("secondsLeft", json::Value::number(status.secondsLeft));
  body.set("running", json::Value::boolean(status.running));
  body.set("phaseSeconds", json::Value::number(status.phaseSeconds));
  if (status.longBreak) body.set("longBreak", json::Value::boolean(true));
  return json::stringify(body);
}

StatusReporter::StatusReporter(ShellLink& link, Timers& timers, MonotonicClock& clock)
    : m_link(link), m_timers(timers), m_clock(clock) {}

StatusReporter::~StatusReporter() { m_timers.cancel(m_pending); }

void StatusReporter::report(TimerStatus status) {
  m_latest = status;
  if (m_pending != kNoTimer || m_sent == m_latest) return;
  const double sinceMs = m_clock.nowMs() - m_sentAtMs;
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
  if (m_sent == m_latest) return;
  // Where no shell listens the status is not sent again until it changes.
  (void)m_link.send(kStatusMessage, statusBody(m_latest));
  m_sent = m_latest;
  m_sentAtMs = m_clock.nowMs();
}

}  // namespace quillby::ui
