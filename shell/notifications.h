// Desktop notifications from the page: allowed for the application's own
// origin alone, shown by the desktop's notification service, and a click on
// one brings the window forward.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/glib_ptr.h"

namespace quillby {

class PageNotifications {
 public:
  // `origin` is the only origin granted the permission; `present` is called
  // when the user clicks one of the page's notifications.
  PageNotifications(WebKitWebContext* context, WebKitWebView* view, std::string origin,
                    std::function<void()> present);
  PageNotifications(const PageNotifications&) = delete;
  PageNotifications& operator=(const PageNotifications&) = delete;
  ~PageNotifications();

 private:
  struct Shown {
    WebKitNotification* notification;
    SignalConnection clicked;
    SignalConnection closed;
  };

  static void onInitializePermissions(WebKitWebContext* context, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer self);
  static gboolean onShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                     gpointer self);
  static void onClicked(WebKitNotification* notification, gpointer self);
  static void onClosed(WebKitNotification* notification, gpointer self);

  std::string m_origin;
  std::function<void()> m_present;
  std::vector<Shown> m_shown;
  SignalConnection m_initializePermissions;
  SignalConnection m_permissionRequest;
  SignalConnection m_showNotification;
};

}  // namespace quillby
