/*
 * Opens a session with the desktop portal, asks which shortcuts it already holds keys for, and
 * binds them on demand. A portal method answers in two parts: the call returns a request path to
 * onCalled, and the result follows as a Response signal, which onResponse hands to the member
 * function kept in m_pending. The constructor starts the chain, sessionCreated continues it with
 * the list, and bind works only once a session is open. The requests share one subscription,
 * handler and pair of paths, so a new request replaces a waiting one.
 */
#include "shell/desktop/global_shortcuts.h"

#include <string_view>
#include <utility>

namespace quillby {

namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr int kCallTimeoutMs = 5000;
// The user may take a while in the desktop's dialog; the answer is a signal,
// so only the call itself is timed.
constexpr const char* kSessionToken = "quillby";

// The portal's request path for this connection and token.
std::string requestPath(GDBusConnection* bus, const std::string& token) {
  // A connection named ":1.42" with the token "quillby_session" gives a path ending in
  // "/request/1_42/quillby_session": an object path allows neither colon nor dot.
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// Whether a portal's list of shortcuts holds any of ours.
bool holdsOurs(GVariant* shortcuts) {
  if (!shortcuts) return false;
  GVariantIter iter;
  const char* id = nullptr;
  g_variant_iter_init(&iter, shortcuts);
  // The id is borrowed and the properties are skipped, so the early return has nothing to free.
  // One match is enough: a list with only "reset" counts as bound.
  while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, nullptr)) {
    if (std::string_view(id) == "toggle" || std::string_view(id) == "reset") return true;
  }
  return false;
}

}  // namespace

GlobalShortcuts::GlobalShortcuts(GDBusConnection* bus, std::function<void(const ShortcutsState&)> onState,
                                 std::function<void(const std::string& id)> onActivated)
    : m_cancellable(GObjectPtr<GCancellable>::adopt(g_cancellable_new())),
      m_onState(std::move(onState)),
      m_onActivated(std::move(onActivated)) {
  // Without a bus the state is known at once, but onState is not called; the owner has to read
  // state().
  if (!bus) {
    m_state.known = true;
    return;
  }
  m_bus = GObjectPtr<GDBusConnection>::retain(bus);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  const std::string token = "quillby_session";
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(kSessionToken));
  // The token passed on must be the one in handle_token, since the awaited path is built from it.
  request("CreateSession", g_variant_new("(a{sv})", &options), token, &GlobalShortcuts::sessionCreated);
}

GlobalShortcuts::~GlobalShortcuts() {
  // The call and the subscriptions carry a bare pointer to this object. A cancelled call still
  // reaches onCalled, which has to leave before it touches that pointer.
  g_cancellable_cancel(m_cancellable.get());
  if (m_responseSubscription != 0) g_dbus_connection_signal_unsubscribe(m_bus.get(), m_responseSubscription);
  if (m_activatedSubscription != 0) g_dbus_connection_signal_unsubscribe(m_bus.get(), m_activatedSubscription);
  if (m_changedSubscription != 0) g_dbus_connection_signal_unsubscribe(m_bus.get(), m_changedSubscription);
}

void GlobalShortcuts::request(const char* method, GVariant* parameters, const std::string& token,
                              void (GlobalShortcuts::*answered)(guint32, GVariant*)) {
  // One answer is awaited at a time: the earlier request's subscription ends here, and its handler
  // is overwritten without being run.
  if (m_responseSubscription != 0) g_dbus_connection_signal_unsubscribe(m_bus.get(), m_responseSubscription);
  m_pending = answered;
  m_expectedPath = requestPath(m_bus.get(), token);
  m_returnedPath.clear();
  // Listened to before the call, so that an answer cannot come first.
  m_responseSubscription = g_dbus_connection_signal_subscribe(
      m_bus.get(), kPortalName, kRequestInterface, "Response", nullptr, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      &GlobalShortcuts::onResponse, this, nullptr);
  g_dbus_connection_call(m_bus.get(), kPortalName, kPortalPath, kGlobalShortcutsInterface, method, parameters,
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, m_cancellable.get(),
                         &GlobalShortcuts::onCalled, this);
}

void GlobalShortcuts::onCalled(GObject* bus, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  // Comes before any use of `data`, since a cancelled call means the object has been destroyed.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  if (reply) {
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    static_cast<GlobalShortcuts*>(data)->m_returnedPath = path;
    return;
  }
  // No portal, or one without global shortcuts: the user binds the command
  // in the desktop's own settings instead.
  auto* self = static_cast<GlobalShortcuts*>(data);
  g_debug("no global shortcuts through the portal: %s", error->message);
  // A session once made stays the way to bind, whatever call failed after.
  self->setState({.portal = !self->m_session.empty(), .bound = self->m_state.bound, .known = true});
}

void GlobalShortcuts::onResponse(GDBusConnection*, const char*, const char* path, const char*, const char*,
                                 GVariant* parameters, gpointer data) {
  auto* self = static_cast<GlobalShortcuts*>(data);
  // The subscription names no object path, so responses to other requests may arrive too; they are
  // passed over and this request goes on waiting.
  if (path != self->m_expectedPath && path != self->m_returnedPath) return;
  guint32 code = 2;
  g_autoptr(GVariant) results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  // Handler and subscription are both cleared before the handler runs, because it may send the
  // next request: sessionCreated calls request, which sets both again. Clearing them afterwards
  // would lose the new request's answer.
  auto pending = std::exchange(self->m_pending, nullptr);
  if (self->m_responseSubscription != 0) {
    g_dbus_connection_signal_unsubscribe(self->m_bus.get(), std::exchange(self->m_responseSubscription, 0));
  }
  if (pending) (self->*pending)(code, results);
}

void GlobalShortcuts::sessionCreated(guint32 code, GVariant* results) {
  const char* session = nullptr;
  if (code != 0 || !g_variant_lookup(results, "session_handle", "&s", &session)) {
    setState({.portal = false, .bound = false, .known = true});
    return;
  }
  m_session = session;
  // Subscribed once m_session is set, as both signal handlers compare against it, and before the
  // list is asked for, so that a change made meanwhile is heard.
  m_activatedSubscription = g_dbus_connection_signal_subscribe(
      m_bus.get(), kPortalName, kGlobalShortcutsInterface, "Activated", kPortalPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, &GlobalShortcuts::onActivatedSignal, this, nullptr);
  m_changedSubscription = g_dbus_connection_signal_subscribe(
      m_bus.get(), kPortalName, kGlobalShortcutsInterface, "ShortcutsChanged", kPortalPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, &GlobalShortcuts::onShortcutsChanged, this, nullptr);
  // The desktop keeps what the user bound at an earlier start: the row shows
  // once the portal has said whether it holds keys for this session.
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  // List and bind requests share the counter, so each gets a path of its own: the list is
  // "quillby_list_1" and the first bind after it "quillby_bind_2".
  const std::string token = "quillby_list_" + std::to_string(++m_requests);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  request("ListShortcuts", g_variant_new("(oa{sv})", m_session.c_str(), &options), token,
          &GlobalShortcuts::shortcutsListed);
}

void GlobalShortcuts::shortcutsListed(guint32 code, GVariant* results) {
  // A failed request or a missing list gives null, which holdsOurs reads as no keys; the portal
  // still counts as present, so binding stays possible.
  g_autoptr(GVariant) listed =
      code == 0 ? g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")) : nullptr;
  setState({.portal = true, .bound = holdsOurs(listed), .known = true});
}

void GlobalShortcuts::bind() {
  // A bind that comes before the portal is reported present is dropped, not queued.
  if (!m_state.portal || m_session.empty()) return;
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  for (const auto& [id, description] : {std::pair{"toggle", "Start or pause the focus"},
                                        std::pair{"reset", "Reset the countdown"}}) {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(description));
    g_variant_builder_add(&shortcuts, "(sa{sv})", id, &properties);
  }
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  const std::string token = "quillby_bind_" + std::to_string(++m_requests);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  request("BindShortcuts",
          g_variant_new("(oa(sa{sv})sa{sv})", m_session.c_str(), &shortcuts, "", &options), token,
          &GlobalShortcuts::shortcutsBound);
}

void GlobalShortcuts::shortcutsBound(guint32 code, GVariant* results) {
  // A dialog the user cancelled leaves what the desktop held.
  if (code != 0) {
    setState({.portal = true, .bound = m_state.bound, .known = true});
    return;
  }
  // The returned list decides, not the success code: if it holds neither id, `bound` is false
  // although the request succeeded.
  g_autoptr(GVariant) bound = g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"));
  setState({.portal = true, .bound = holdsOurs(bound), .known = true});
}

void GlobalShortcuts::onShortcutsChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                                         GVariant* parameters, gpointer data) {
  auto* self = static_cast<GlobalShortcuts*>(data);
  const char* session = nullptr;
  g_variant_get_child(parameters, 0, "&o", &session);
  // A change to another session says nothing of these keys. For this one the new list replaces
  // what was known, so `bound` turns false when both ids are gone.
  if (self->m_session != session) return;
  g_autoptr(GVariant) shortcuts = g_variant_get_child_value(parameters, 1);
  self->setState({.portal = true, .bound = holdsOurs(shortcuts), .known = true});
}

void GlobalShortcuts::onActivatedSignal(GDBusConnection*, const char*, const char*, const char*, const char*,
                                        GVariant* parameters, gpointer data) {
  auto* self = static_cast<GlobalShortcuts*>(data);
  const char* session = nullptr;
  const char* id = nullptr;
  g_variant_get_child(parameters, 0, "&o", &session);
  g_variant_get_child(parameters, 1, "&s", &id);
  if (self->m_session == session && self->m_onActivated) self->m_onActivated(id);
}

void GlobalShortcuts::setState(ShortcutsState state) {
  // Stored before the callback runs, so a callback that reads state() sees the new value. The
  // callback hears each report, even one that changes nothing.
  m_state = state;
  if (m_onState) m_onState(m_state);
}

}  // namespace quillby
