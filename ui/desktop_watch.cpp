#include "ui/desktop_watch.h"

#include "core/json.h"

namespace quillby::ui {

namespace {

// The boolean member `name` of a message's body, where it has one.
std::optional<bool> booleanMember(std::string_view body, const char* name) {
  const auto message = json::parse(body);
  const json::Value* value = message && message->isObject() ? message->find(name) : nullptr;
  if (!value || !value->isBoolean()) return std::nullopt;
  return value->asBoolean();
}

}  // namespace

DesktopWatch::DesktopWatch(ShellLink& shell, FocusTimer& timer, const SettingsModel& settings)
    : m_shell(shell), m_timer(timer), m_settings(settings) {
  namespace messages = page_messages;
  m_fromShell.push_back(
      shell.receive(messages::screen_lock::kName, [this](std::string_view body) { onScreenLock(body); }));
  m_fromShell.push_back(shell.receive(messages::away::kName, [this](std::string_view body) { onAway(body); }));
  m_fromShell.push_back(
      shell.receive(messages::idle_source::kName, [this](std::string_view body) { onIdleSource(body); }));
  m_fromShell.push_back(
      shell.receive(messages::quiet_source::kName, [this](std::string_view body) { onQuietSource(body); }));
}

void DesktopWatch::onScreenLock(std::string_view body) {
  if (const std::optional<bool> locked = booleanMember(body, page_messages::screen_lock::kLocked)) {
    m_timer.setScreenLocked(*locked);
  }
}

void DesktopWatch::onAway(std::string_view body) {
  const auto message = json::parse(body);
  if (!message || !message->isObject()) return;
  const json::Value* away = message->find(page_messages::away::kAway);
  if (!away || !away->isBoolean()) return;
  const json::Value* idle = message->find(page_messages::away::kIdleMs);
  const double idleMs = idle && idle->isNumber() && idle->asNumber() >= 0 ? idle->asNumber() : 0;
  m_timer.setAway(away->asBoolean(), idleMs);
}

void DesktopWatch::onIdleSource(std::string_view body) {
  if (const std::optional<bool> available = booleanMember(body, page_messages::idle_source::kAvailable)) {
    m_idleKnown = *available;
    changed();
  }
}

void DesktopWatch::onQuietSource(std::string_view body) {
  if (const std::optional<bool> available = booleanMember(body, page_messages::quiet_source::kAvailable)) {
    m_quietKnown = *available;
    changed();
  }
}

void DesktopWatch::ask() {
  askForAwayWatch();
  askForQuiet();
}

void DesktopWatch::askForQuiet() {
  const bool quiet =
      m_settings.settings().quietDuringFocus && m_timer.phase() == Phase::focus && m_timer.isRunning();
  if (m_quietSent == quiet) return;
  m_quietSent = quiet;
  (void)m_shell.send(page_messages::quiet::kName, page_messages::quiet::write(quiet));
}

void DesktopWatch::askForAwayWatch() {
  const TimerSettings& settings = m_settings.settings();
  const page_messages::away_watch::Body body{.minutes = settings.pauseWhenAway ? settings.awayMinutes : 0,
                                             .watch = m_timer.wantsAwayWatch()};
  if (m_awayWatchSent == body) return;
  m_awayWatchSent = body;
  (void)m_shell.send(page_messages::away_watch::kName, page_messages::away_watch::write(body));
}

}  // namespace quillby::ui
