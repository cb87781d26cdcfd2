/*
 * Feeds the page's countdown status to the status icon and, when one is set, to the timer service.
 * The constructor builds notifier, desktop status and counter, each from the one before, and then
 * subscribes to the page's messages. Menu commands take two ways back: start, pause and reset are
 * sent to the page, while extending and skipping a break go to the timer service through
 * timerCommand.
 */
#include "shell/window/desktop_countdown.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "shell/base/unique_fd.h"

namespace quillby {

namespace {

namespace messages = page_messages;

// Test builds may write the status icon's count to a file, for a test that
// sets it against the page's clock; the shipped program writes none.
CountdownCounter::Counted statusTrace(bool automation) {
  const char* path = automation ? g_getenv(kStatusTraceVariable) : nullptr;
  if (!path) return {};
  // Shared, so that every copy of the returned callback writes to the same descriptor. O_APPEND
  // without O_TRUNC keeps the lines of earlier runs.
  auto trace = std::make_shared<UniqueFd>(::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  return [trace](const CountedStatus& counted) {
    const std::string line = statusTraceLine(counted);
    // A failed write loses that line of the trace and nothing else.
    if (::write(trace->get(), line.data(), line.size()) < 0) return;
  };
}

}  // namespace

DesktopCountdown::DesktopCountdown(PageLink& link, GtkApplication* application, const PackageIdentity& identity,
                                   bool automation, Hooks hooks)
    : m_link(link), m_hooks(std::move(hooks)) {
  // The menu's commands go to the page, which acts on them as on its keys.
  m_statusNotifier = std::make_unique<StatusNotifier>(
      G_APPLICATION(application), identity.applicationId, identity.productName,
      StatusCommands{.start = [this] { m_link.send(messages::start::kMessage, {}); },
                     .pause = [this] { m_link.send(messages::pause::kMessage, {}); },
                     .reset = [this] { m_link.send(messages::reset::kMessage, {}); },
                     .extendOne = [this] { timerCommand(TimerCommand::extend, 1); },
                     .extendFive = [this] { timerCommand(TimerCommand::extend, 5); },
                     .skipBreak = [this] { timerCommand(TimerCommand::skipBreak, 0); },
                     .show = [this] { m_hooks.present(); },
                     .quit = [this] { m_hooks.close(); }});
  m_desktopStatus = std::make_unique<DesktopStatus>(*m_statusNotifier);
  m_counter = std::make_unique<CountdownCounter>(*m_desktopStatus, m_secondTicker, statusTrace(automation));
  // Subscribed only now because take() uses m_counter without a check.
  m_status = link.on(messages::status::kMessage, [this](const messages::status::Body& body) { take(body); });
  m_phaseFinished = link.on(messages::phase_finished::kMessage, [this](const messages::phase_finished::Body& body) {
    if (m_timerService) m_timerService->phaseFinished(body.phase);
  });
}

void DesktopCountdown::timerCommand(TimerCommand command, int minutes) {
  // Until serveTimer() has set a service, these menu entries do nothing.
  if (m_timerService) m_timerService->command(command, minutes);
}

void DesktopCountdown::take(const messages::status::Body& body) {
  const std::optional<CountdownReading> reading = countdownReading(body);
  // Such a status changes nothing: the counter keeps its last reading and a pending unsaved notice
  // waits for the next status.
  if (!reading) return m_link.logIgnored("a status from the page without the moment of its reading");
  m_counter->take(*reading);
  m_hooks.pageHeard();
  // Comes after the counter's take(), so that readAtMs() is asked once this reading is in.
  if (m_timerService) m_timerService->take(reading->status, body.streak, body.sessions, m_counter->readAtMs());
  if (m_tellUnsavedTakenBack) {
    // Cleared before sending, so one call of sayUnsavedTakenBack() gives one message.
    m_tellUnsavedTakenBack = false;
    m_link.send(messages::unsaved_taken_back::kMessage, {});
  }
}

}  // namespace quillby
