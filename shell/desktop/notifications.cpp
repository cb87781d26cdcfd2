// The page's notification permission and what happens to its notifications.
#include "shell/desktop/notifications.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace quillby {

namespace {

using SecurityOriginPtr = std::unique_ptr<WebKitSecurityOrigin, decltype(&webkit_security_origin_unref)>;

SecurityOriginPtr originOf(const char* uri) {
  return {uri ? webkit_security_origin_new_for_uri(uri) : nullptr, &webkit_security_origin_unref};
}

bool sameOrigin(const char* uri, std::string_view origin) {
  if (!uri) {
    return false;
  }
  SecurityOriginPtr asked = originOf(uri);
  if (!asked) {
    return false;
  }
  g_autofree char* text = webkit_security_origin_to_string(asked.get());
  return text && std::string_view(text) == origin;
}

bool isCancelled(const GError* error) {
  return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

PageNotifications::PageNotifications(WebKitWebContext* context, WebKitWebView* view,
                                     std::string origin, NotificationSender sender,
                                     std::function<void()> present)
    : m_origin(std::move(origin)),
      m_sender(std::move(sender)),
      m_present(std::move(present)),
      m_cancellable(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  m_initializePermissions =
      SignalConnection(context, "initialize-notification-permissions",
                       G_CALLBACK(&PageNotifications::onInitializePermissions), this);
  m_permissionRequest = SignalConnection(view, "permission-request",
                                         G_CALLBACK(&PageNotifications::onPermissionRequest), this);
  m_showNotification = SignalConnection(view, "show-notification",
                                        G_CALLBACK(&PageNotifications::onShowNotification), this);
}

PageNotifications::~PageNotifications() {
  // The answers still under way come back cancelled and find nothing here.
  g_cancellable_cancel(m_cancellable.get());
  m_closeOnServer.remove();
  m_serverSignals.remove();
  m_showNotification.disconnect();
  m_permissionRequest.disconnect();
  m_initializePermissions.disconnect();
  m_shown.clear();
}

void PageNotifications::onInitializePermissions(WebKitWebContext* context, gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  SecurityOriginPtr own = originOf((self->m_origin + "/").c_str());
  if (!own) {
    return;
  }
  GList* allowed = g_list_prepend(nullptr, own.get());
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free(allowed);
}

gboolean PageNotifications::onPermissionRequest(WebKitWebView* view,
                                                WebKitPermissionRequest* request, gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  // The page navigates only within its own origin, but the permission is
  // still checked against where the view is now.
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) &&
      sameOrigin(webkit_web_view_get_uri(view), self->m_origin)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// The shell sends the notification itself rather than leaving it to WebKit:
// WebKit asks the bus while the window waits, warns on standard error when
// there is no service, and does not pass the application's icon on.
gboolean PageNotifications::onShowNotification(WebKitWebView*, WebKitNotification* notification,
                                               gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  const char* tag = webkit_notification_get_tag(notification);
  Shown shown{.notification = GObjectPtr<WebKitNotification>::retain(notification),
              .tag = tag ? tag : "",
              .closed = SignalConnection(notification, "closed",
                                         G_CALLBACK(&PageNotifications::onPageClosed), self)};
  // A later notification with the same tag takes the earlier one's place on
  // the desktop (WebKit closes the earlier one for the page just before).
  // Where the server has not numbered the earlier one yet, the later one
  // waits for that number.
  if (!shown.tag.empty()) {
    const auto earlier = std::find_if(self->m_shown.begin(), self->m_shown.end(),
                                      [&shown](const Shown& s) { return s.tag == shown.tag; });
    if (earlier != self->m_shown.end()) {
      shown.replacesId = earlier->serverId;
      if (earlier->sent && earlier->serverId == 0) {
        shown.replacesUnnumbered = GObjectPtr<WebKitNotification>::retain(earlier->notification.get());
      }
      self->m_shown.erase(earlier);
    }
  }
  self->m_shown.push_back(std::move(shown));
  if (self->m_bus) {
    self->sendWaiting();
  } else if (!self->m_askingForBus) {
    self->m_askingForBus = true;
    g_bus_get(G_BUS_TYPE_SESSION, self->m_cancellable.get(), &PageNotifications::onBus, self);
  }
  return TRUE;
}

void PageNotifications::onBus(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, &error));
  if (isCancelled(error)) {
    return;
  }
  auto* self = static_cast<PageNotifications*>(data);
  self->m_askingForBus = false;
  if (!bus || g_dbus_connection_is_closed(bus.get())) {
    // No session bus: there is nobody to show them to, and nothing to say.
    self->m_shown.clear();
    return;
  }
  self->m_serverSignals = BusSignalSubscription(
      bus.get(), g_dbus_connection_signal_subscribe(
                     bus.get(), kNotificationService, kNotificationInterface, nullptr, kNotificationPath,
                     nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &PageNotifications::onServerSignal, self, nullptr));
  self->m_bus = std::move(bus);
  self->sendWaiting();
}

void PageNotifications::sendWaiting() {
  for (Shown& shown : m_shown) {
    if (shown.sent || shown.replacesUnnumbered) {
      continue;
    }
    shown.sent = true;
    WebKitNotification* notification = shown.notification.get();
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    GVariant* parameters = notifyParameters({.appName = m_sender.appName,
                                             .iconName = m_sender.iconName,
                                             .desktopEntry = m_sender.desktopEntry,
                                             .title = title ? title : "",
                                             .body = body ? body : "",
                                             .replacesId = shown.replacesId,
                                             .urgent = m_urgent && m_urgent()});
    // Without a service that is running or can be started, the bus answers
    // with an error, and the notification is dropped.
    g_dbus_connection_call(m_bus.get(), kNotificationService, kNotificationPath, kNotificationInterface,
                           "Notify", parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
                           m_cancellable.get(), &PageNotifications::onNotified,
                           new Call{this, GObjectPtr<WebKitNotification>::retain(notification)});
  }
}

void PageNotifications::onNotified(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (isCancelled(error)) {
    return;
  }
  PageNotifications* self = call->self;
  guint32 serverId = 0;
  if (reply) {
    g_variant_get(reply, "(u)", &serverId);
  }
  const auto shown = self->findShown(call->notification.get());
  if (shown != self->m_shown.end()) {
    if (serverId == 0) {
      self->m_shown.erase(shown);
    } else {
      shown->serverId = serverId;
    }
    return;
  }
  // Gone before the server answered: a later one with the same tag takes its
  // place, or else the page closed it.
  const auto later = std::find_if(self->m_shown.begin(), self->m_shown.end(), [&call](const Shown& s) {
    return s.replacesUnnumbered.get() == call->notification.get();
  });
  if (later != self->m_shown.end()) {
    later->replacesId = serverId;
    later->replacesUnnumbered.reset();
    self->sendWaiting();
  } else if (serverId != 0) {
    self->closeOnServer(serverId);
  }
}

void PageNotifications::onServerSignal(GDBusConnection*, const char*, const char*, const char*,
                                       const char* signal, GVariant* parameters, gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  const std::string_view name(signal);
  if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 serverId = 0;
    const char* action = nullptr;
    g_variant_get(parameters, "(u&s)", &serverId, &action);
    const auto shown = self->findShown(serverId);
    // Every client on the bus hears every click: only its own are answered.
    if (shown == self->m_shown.end() || shown->closedByPage || std::string_view(action) != kDefaultAction) {
      return;
    }
    auto notification = GObjectPtr<WebKitNotification>::retain(shown->notification.get());
    self->m_present();
    webkit_notification_clicked(notification.get());
  } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 serverId = 0;
    guint32 reason = 0;
    g_variant_get(parameters, "(uu)", &serverId, &reason);
    const auto shown = self->findShown(serverId);
    if (shown == self->m_shown.end()) {
      return;
    }
    // Forgotten before the page hears of it, so that its "closed" is not
    // sent back to the server.
    GObjectPtr<WebKitNotification> notification = std::move(shown->notification);
    const bool pageKnows = shown->closedByPage;
    self->m_shown.erase(shown);
    if (!pageKnows) {
      webkit_notification_close(notification.get());
    }
  }
}

void PageNotifications::onPageClosed(WebKitNotification* notification, gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  const auto shown = self->findShown(notification);
  if (shown == self->m_shown.end() || shown->closedByPage) {
    return;
  }
  shown->closedByPage = true;
  self->m_closeOnServer = SourceHandle(g_idle_add(&PageNotifications::onIdleAfterClose, self));
}

gboolean PageNotifications::onIdleAfterClose(gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  self->m_closeOnServer.remove();
  std::erase_if(self->m_shown, [self](const Shown& shown) {
    if (!shown.closedByPage) {
      return false;
    }
    // Not numbered yet: closed on the server when the number comes.
    if (shown.serverId != 0) {
      self->closeOnServer(shown.serverId);
    }
    return true;
  });
  return G_SOURCE_REMOVE;
}

void PageNotifications::closeOnServer(std::uint32_t serverId) {
  if (!m_bus) {
    return;
  }
  // Nothing to do with the answer: a notification already gone is as good.
  g_dbus_connection_call(m_bus.get(), kNotificationService, kNotificationPath, kNotificationInterface,
                         "CloseNotification", g_variant_new("(u)", serverId), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
}

std::vector<PageNotifications::Shown>::iterator PageNotifications::findShown(
    WebKitNotification* notification) {
  return std::find_if(m_shown.begin(), m_shown.end(),
                      [notification](const Shown& s) { return s.notification.get() == notification; });
}

std::vector<PageNotifications::Shown>::iterator PageNotifications::findShown(std::uint32_t serverId) {
  if (serverId == 0) {
    return m_shown.end();
  }
  return std::find_if(m_shown.begin(), m_shown.end(),
                      [serverId](const Shown& s) { return s.serverId == serverId; });
}

}  // namespace quillby
