// The desktop's services as the page uses them: notifications and holding
// the others back, the screen lock, the user's absence and starting with
// the desktop. Each registers what it hears from the page and tells it what
// it finds.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/context/application_context.h"
#include "shell/desktop/autostart.h"
#include "shell/desktop/away_monitor.h"
#include "shell/desktop/notifications.h"
#include "shell/desktop/quiet_desktop.h"
#include "shell/desktop/screen_lock.h"
#include "shell/page/page_link.h"

namespace quillby {

class DesktopServices {
 public:
  // `present` shows the window, as a click on a notification does.
  DesktopServices(PageLink& link, WebKitWebContext* context, WebKitWebView* view, const ApplicationContext& app,
                  const std::string& dataFolder, std::function<void()> present);
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

 private:
  void watchAbsence(PageLink& link);
  void holdNotifications(PageLink& link, WebKitWebContext* context, WebKitWebView* view,
                         const ApplicationContext& app, const std::string& dataFolder, std::function<void()> present);
  void startWithDesktop(PageLink& link, const PackageIdentity& identity);

  // In the order they were always taken down: the last first.
  std::unique_ptr<QuietDesktop> m_quiet;
  std::unique_ptr<PageNotifications> m_notifications;
  std::unique_ptr<AwayMonitor> m_away;
  std::unique_ptr<Autostart> m_autostart;
  std::unique_ptr<ScreenLockWatcher> m_screenLock;
  PageLink::Subscription m_awayWatch;
  PageLink::Subscription m_quietAsked;
  PageLink::Subscription m_autostartCheck;
  PageLink::Subscription m_autostartSet;
};

}  // namespace quillby
