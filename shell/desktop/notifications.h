// Desktop notifications from the page: allowed for the application's own
// origin alone, sent by the shell to the desktop's notification service
// without waiting on it, and a click on one brings the window forward.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shell/desktop/desktop_notification.h"
#include "shell/base/glib_ptr.h"

namespace quillby {

// Who the notifications come from, as the desktop knows the application.
struct NotificationSender {
  std::string appName;
  std::string iconName;
  std::string desktopEntry;
};

// One subscription to a bus signal, removed when this goes away.
class BusSignalSubscription {
 public:
  BusSignalSubscription() = default;
  BusSignalSubscription(GDBusConnection* bus, guint id) : m_bus(GObjectPtr<GDBusConnection>::retain(bus)), m_id(id) {}
  BusSignalSubscription(const BusSignalSubscription&) = delete;
  BusSignalSubscription& operator=(const BusSignalSubscription&) = delete;
  BusSignalSubscription(BusSignalSubscription&& other) noexcept
      : m_bus(std::move(other.m_bus)), m_id(std::exchange(other.m_id, 0)) {}
  BusSignalSubscription& operator=(BusSignalSubscription&& other) noexcept {
    if (this != &other) {
      remove();
      m_bus = std::move(other.m_bus);
      m_id = std::exchange(other.m_id, 0);
    }
    return *this;
  }
  ~BusSignalSubscription() { remove(); }

  void remove() {
    if (m_id != 0) {
      g_dbus_connection_signal_unsubscribe(m_bus.get(), std::exchange(m_id, 0));
    }
    m_bus.reset();
  }

 private:
  GObjectPtr<GDBusConnection> m_bus;
  guint m_id = 0;
};

class PageNotifications {
 public:
  // `origin` is the only origin granted the permission; `present` is called
  // when the user clicks one of the page's notifications.
  PageNotifications(WebKitWebContext* context, WebKitWebView* view, std::string origin,
                    NotificationSender sender, std::function<void()> present);
  PageNotifications(const PageNotifications&) = delete;
  PageNotifications& operator=(const PageNotifications&) = delete;
  ~PageNotifications();

  // Whether a notification sent now should be marked urgent: while the
  // desktop's other notifications are held back.
  void setUrgent(std::function<bool()> urgent) { m_urgent = std::move(urgent); }

 private:
  // One of the page's notifications, from the moment the page shows it until
  // the server or the page closes it.
  struct Shown {
    GObjectPtr<WebKitNotification> notification;
    std::string tag;
    std::uint32_t replacesId = 0;
    // The one it replaces while the server has not numbered it yet: this one
    // waits for that number.
    GObjectPtr<WebKitNotification> replacesUnnumbered{};
    std::uint32_t serverId = 0;  // 0 until the server answers
    bool sent = false;
    // The page closed it; it stays until the main loop is idle, so that a
    // notification with the same tag shown in the same turn replaces it.
    bool closedByPage = false;
    SignalConnection closed;
  };
  // What an answer from the bus needs to find its way back; owned by the
  // call, so that it outlives a PageNotifications that is gone.
  struct Call {
    PageNotifications* self;
    GObjectPtr<WebKitNotification> notification;
  };

  static void onInitializePermissions(WebKitWebContext* context, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer self);
  static gboolean onShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                     gpointer self);
  static void onPageClosed(WebKitNotification* notification, gpointer self);
  static gboolean onIdleAfterClose(gpointer self);
  static void onBus(GObject* source, GAsyncResult* result, gpointer self);
  static void onNotified(GObject* source, GAsyncResult* result, gpointer call);
  static void onServerSignal(GDBusConnection* bus, const char* sender, const char* path,
                             const char* interface, const char* signal, GVariant* parameters,
                             gpointer self);

  void sendWaiting();
  void closeOnServer(std::uint32_t serverId);
  std::vector<Shown>::iterator findShown(WebKitNotification* notification);
  std::vector<Shown>::iterator findShown(std::uint32_t serverId);

  std::string m_origin;
  NotificationSender m_sender;
  std::function<bool()> m_urgent;
  std::function<void()> m_present;
  // Cancelled when this goes away, so that no answer comes back to it.
  GObjectPtr<GCancellable> m_cancellable;
  GObjectPtr<GDBusConnection> m_bus;
  bool m_askingForBus = false;
  BusSignalSubscription m_serverSignals;
  std::vector<Shown> m_shown;
  SourceHandle m_closeOnServer;
  SignalConnection m_initializePermissions;
  SignalConnection m_permissionRequest;
  SignalConnection m_showNotification;
};

}  // namespace quillby
