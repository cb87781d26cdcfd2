/*
 * Links the countdown to the desktop through shell messages. Lock and absence reports go straight
 * to the timer, while reports of what the desktop supports are kept here and announced to the
 * owner. In the other direction, ask() works out the wanted state afresh and sends it only where
 * it differs from what was last sent, so calling it after every event is cheap.
 */
#include "ui/desktop_watch.h"

#include "ui/shell_messages.h"

namespace quillby::ui {

DesktopWatch::DesktopWatch(ShellLink& shell, FocusTimer& timer, const SettingsModel& settings)
    : m_shell(shell), m_timer(timer), m_settings(settings) {
  namespace messages = page_messages;
  m_fromShell.push_back(receiveMessage(shell, messages::screen_lock::kMessage, [this](const auto& body) {
    m_timer.setScreenLocked(body.locked);
  }));
  m_fromShell.push_back(receiveMessage(shell, messages::away::kMessage, [this](const auto& body) {
    m_timer.setAway(body.away, body.idleMs);
  }));
  m_fromShell.push_back(receiveMessage(shell, messages::idle_source::kMessage, [this](const auto& body) {
    m_idleKnown = body.available;
    m_changed();
  }));
  m_fromShell.push_back(receiveMessage(shell, messages::quiet_source::kMessage, [this](const auto& body) {
    m_quietKnown = body.available;
    m_changed();
  }));
}

void DesktopWatch::ask() {
  askForAwayWatch();
  askForQuiet();
}

void DesktopWatch::askForQuiet() {
  // All three must hold, so pausing a focus lifts the quiet and resuming it asks again.
  const bool quiet =
      m_settings.settings().quietDuringFocus && m_timer.phase() == Phase::focus && m_timer.isRunning();
  if (m_quietSent == quiet) return;
  m_quietSent = quiet;
  (void)sendMessage(m_shell, page_messages::quiet::kMessage, {.quiet = quiet});
}

void DesktopWatch::askForAwayWatch() {
  const TimerSettings& settings = m_settings.settings();
  // With the option off the minutes are 0 whatever awayMinutes holds, so editing awayMinutes then
  // sends nothing.
  const page_messages::away_watch::Body body{.minutes = settings.pauseWhenAway ? settings.awayMinutes : 0,
                                             .watch = m_timer.wantsAwayWatch()};
  if (m_awayWatchSent == body) return;
  m_awayWatchSent = body;
  (void)sendMessage(m_shell, page_messages::away_watch::kMessage, body);
}

}  // namespace quillby::ui
