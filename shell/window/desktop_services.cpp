#include "shell/window/desktop_services.h"

#include <utility>

namespace quillby {

namespace messages = page_messages;

DesktopServices::DesktopServices(PageLink& link, WebKitWebContext* context, WebKitWebView* view,
                                 const ApplicationContext& app, const std::string& dataFolder,
                                 std::function<void()> present) {
  holdNotifications(link, context, view, app, dataFolder, std::move(present));
  // The page decides what a locked screen does to its countdown.
  m_screenLock = std::make_unique<ScreenLockWatcher>(
      [&link](bool locked) { link.send(messages::screen_lock::kMessage, {.locked = locked}); });
  watchAbsence(link);
  startWithDesktop(link, app.identity);
}

void DesktopServices::watchAbsence(PageLink& link) {
  // So does the page with the user's absence; it says when it is worth
  // watching.
  m_away = std::make_unique<AwayMonitor>(AwayMonitor::Tell{
      .away = [&link](const messages::away::Body& body) { link.send(messages::away::kMessage, body); },
      .idleSource = [&link](const messages::idle_source::Body& body) {
        link.send(messages::idle_source::kMessage, body);
      }});
  m_awayWatch = link.on(messages::away_watch::kMessage,
                        [away = m_away.get()](const messages::away_watch::Body& body) { away->request(body); });
}

void DesktopServices::holdNotifications(PageLink& link, WebKitWebContext* context, WebKitWebView* view,
                                        const ApplicationContext& app, const std::string& dataFolder,
                                        std::function<void()> present) {
  // Notifications held back during a focus; a record left by a start that
  // ended without putting them back is acted on first.
  g_autofree char* quietRecord = g_build_filename(dataFolder.c_str(), "quiet-desktop.json", nullptr);
  m_quiet = std::make_unique<QuietDesktop>(
      quietRecord, app.identity.applicationId,
      [&link](const messages::quiet_source::Body& body) { link.send(messages::quiet_source::kMessage, body); });
  m_quietAsked = link.on(messages::quiet::kMessage,
                         [quiet = m_quiet.get()](const messages::quiet::Body& body) { quiet->want(body.quiet); });
  // The icon is installed under the application id, as is the desktop entry.
  m_notifications = std::make_unique<PageNotifications>(
      context, view, app.build.content.origin,
      NotificationSender{.appName = app.identity.productName,
                         .iconName = app.identity.applicationId,
                         .desktopEntry = app.identity.applicationId},
      std::move(present));
  m_notifications->setUrgent([quiet = m_quiet.get()] { return quiet->holding(); });
}

void DesktopServices::startWithDesktop(PageLink& link, const PackageIdentity& identity) {
  // SETTINGS' switch for starting with the desktop.
  m_autostart = std::make_unique<Autostart>(
      autostartPath(identity.applicationId),
      autostartEntry(identity.productName, identity.description, identity.applicationId),
      [&link](const AutostartState& state) {
        link.send(messages::autostart::kMessage, {.enabled = state.enabled, .problem = state.problem});
      });
  m_autostartCheck = link.on(messages::autostart_check::kMessage,
                             [autostart = m_autostart.get()](const messages::NoFields&) { autostart->check(); });
  m_autostartSet = link.on(messages::autostart_set::kMessage,
                           [autostart = m_autostart.get()](const messages::autostart_set::Body& body) {
                             autostart->set(body.enabled);
                           });
}

}  // namespace quillby
