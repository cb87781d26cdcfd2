// The page's notification permission and what happens to its notifications.
#include "shell/notifications.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace quillby {

namespace {

constexpr const char* kNotificationService = "org.freedesktop.Notifications";
// Bounds each of the two blocking calls below. A bus that answers neither holds the caller for
// about two seconds before the notification is dropped.
constexpr int kBusCallTimeoutMs = 1000;

using SecurityOriginPtr = std::unique_ptr<WebKitSecurityOrigin, decltype(&webkit_security_origin_unref)>;

// A null uri gives an empty pointer, for which the deleter is not run.
SecurityOriginPtr originOf(const char* uri) {
  return {uri ? webkit_security_origin_new_for_uri(uri) : nullptr, &webkit_security_origin_unref};
}

// Compares WebKit's text form of the origin, so the path and query of the uri play no part. The
// origin passed in must be in that same form, without a trailing slash; a null uri, or one whose
// origin has no text form, never matches.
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

// Asks the bus whether the service is running now. A failed or timed-out call leaves no reply and
// counts as not running.
bool nameHasOwner(GDBusConnection* bus, const char* name) {
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs,
      nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
  }
  return owned;
}

// Asks whether the bus could start the service on demand, which covers a desktop where it is
// installed but not yet running. A failed call counts as no.
bool isActivatable(GDBusConnection* bus, const char* name) {
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
      kBusCallTimeoutMs, nullptr, nullptr);
  if (!reply) {
    return false;
  }
  // The format allocates only the array; the strings in it still belong to the reply. So the array
  // alone is freed, and the reply has to outlive the loop.
  g_autofree const char** names = nullptr;
  g_variant_get(reply, "(^a&s)", &names);
  for (const char** n = names; n && *n; ++n) {
    if (std::string_view(*n) == name) {
      return true;
    }
  }
  return false;
}

// WebKit looks for the notification service once, on the first notification,
// and warns on standard error when there is none; so a notification goes to
// WebKit only while the service is running or can be started.
bool notificationServiceReachable() {
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus || g_dbus_connection_is_closed(bus)) {
    return false;
  }
  // The list of activatable names is fetched only when nobody owns the name, so a running service
  // costs one call.
  return nameHasOwner(bus, kNotificationService) ||
         isActivatable(bus, kNotificationService);
}

}  // namespace

PageNotifications::PageNotifications(WebKitWebContext* context, WebKitWebView* view,
                                     std::string origin, std::function<void()> present)
    : m_origin(std::move(origin)), m_present(std::move(present)) {
  m_initializePermissions =
      SignalConnection(context, "initialize-notification-permissions",
                       G_CALLBACK(&PageNotifications::onInitializePermissions), this);
  m_permissionRequest = SignalConnection(view, "permission-request",
                                         G_CALLBACK(&PageNotifications::onPermissionRequest), this);
  m_showNotification = SignalConnection(view, "show-notification",
                                        G_CALLBACK(&PageNotifications::onShowNotification), this);
}

// The callbacks carry a raw pointer to this object, so the signals are disconnected before any
// member goes. Clearing the list then drops the connections of notifications still on screen while
// the members their callbacks use still exist.
PageNotifications::~PageNotifications() {
  m_showNotification.disconnect();
  m_permissionRequest.disconnect();
  m_initializePermissions.disconnect();
  m_shown.clear();
}

void PageNotifications::onInitializePermissions(WebKitWebContext* context, gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  // The slash turns the bare origin into a full URI to parse.
  SecurityOriginPtr own = originOf((self->m_origin + "/").c_str());
  if (!own) {
    return;
  }
  // The list only borrows the origin: g_list_free releases the links, and the smart pointer
  // releases the origin itself.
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
  // TRUE marks the request as decided in both branches. Requests for anything other than
  // notifications are denied here too, so a new kind of permission needs its own case above.
  return TRUE;
}

// Checks the service anew for each notification, so one that starts later is picked up. Returning
// TRUE ends the matter here; returning FALSE lets WebKit's default handler show the notification.
gboolean PageNotifications::onShowNotification(WebKitWebView*, WebKitNotification* notification,
                                               gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  if (!notificationServiceReachable()) {
    // Handled by dropping it: with no service there is nobody to show it to.
    return TRUE;
  }
  // The entry is made before WebKit shows the notification, so its click and close are already
  // listened for. It keeps the bare pointer without a reference of its own, and onClosed removes
  // it.
  self->m_shown.push_back(
      {notification,
       SignalConnection(notification, "clicked", G_CALLBACK(&PageNotifications::onClicked), self),
       SignalConnection(notification, "closed", G_CALLBACK(&PageNotifications::onClosed), self)});
  return FALSE;
}

void PageNotifications::onClicked(WebKitNotification*, gpointer data) {
  static_cast<PageNotifications*>(data)->m_present();
}

// The stored pointer is only compared, never followed. Erasing the entry also drops its two
// connections.
void PageNotifications::onClosed(WebKitNotification* notification, gpointer data) {
  auto& shown = static_cast<PageNotifications*>(data)->m_shown;
  std::erase_if(shown, [notification](const Shown& s) { return s.notification == notification; });
}

}  // namespace quillby
