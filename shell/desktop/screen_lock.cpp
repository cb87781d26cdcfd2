/*
 * Starts two independent chains, one per bus. The system bus leads to this process's logind
 * session, whose signals are subscribed to and whose LockedHint is read once; the session bus
 * leads to two screen savers, each subscribed to and asked once. Every answer and signal ends in
 * ScreenLockWatcher::set, which keeps one flag per source and reports only when the combined state
 * flips. Callbacks carry a raw pointer to the watcher, so they must see that their call was not
 * cancelled before they use it.
 */
#include "shell/desktop/screen_lock.h"

#include <unistd.h>

#include <cstring>
#include <memory>

#include "shell/desktop/dbus_names.h"

namespace quillby {

namespace {

constexpr const char* kLogind = dbus_names::kLogind;
constexpr const char* kLogindPath = dbus_names::kLogindPath;
constexpr const char* kManager = dbus_names::kLogindManager;
constexpr const char* kSession = dbus_names::kLogindSession;
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kFreedesktopSaver = dbus_names::kFreedesktopSaver;
constexpr const char* kGnomeSaver = dbus_names::kGnomeSaver;
// Five seconds. A call that runs out of time counts as failed like any other: GetSessionByPID then
// falls back to GetSession, and the other questions are dropped.
constexpr int kCallTimeoutMs = 5000;

// A saver's GetActive question in flight. The reply does not say which
// saver answered, so the call carries the source it asked for.
struct SaverCall {
  // Not owned, and dangling once the watcher is destroyed; follow it only after the call has
  // returned a reply.
  ScreenLockWatcher* watcher;
  LockSources::Source source;
};

// A finished call's reply, or nothing: an error (no such service, no such
// method, a cancelled call) is the same as no answer, and is not printed.
GVariant* finishCall(GObject* bus, GAsyncResult* result) {
  // The caller owns the reply and must unref it. On null it must return without touching its user
  // data, as the watcher may be gone.
  return g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
}

}  // namespace

// Compares the text, not the pointer. Any name other than GNOME's counts as the freedesktop saver,
// so pass only the two names given to watchSaver.
LockSources::Source saverSource(std::string_view interface) {
  return interface == kGnomeSaver ? LockSources::gnomeSaver : LockSources::freedesktopSaver;
}

bool LockSources::set(Source source, bool locked) {
  // Compares the combined state before and after. With logindHint already true, setting gnomeSaver
  // returns false; clearing logindHint then returns false too, as gnomeSaver still holds; only
  // clearing gnomeSaver returns true.
  const bool before = this->locked();
  m_locked[source] = locked;
  return this->locked() != before;
}

bool LockSources::locked() const {
  for (bool l : m_locked) {
    if (l) return true;
  }
  return false;
}

ScreenLockWatcher::ScreenLockWatcher(std::function<void(bool locked)> onChange)
    : m_onChange(std::move(onChange)), m_cancel(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  // The replies arrive through the main context of the constructing thread, so nothing is known
  // until that loop runs. Since the sources start out unlocked, an unlocked session at start
  // causes no onChange call.
  g_bus_get(G_BUS_TYPE_SYSTEM, m_cancel.get(), &ScreenLockWatcher::onSystemBus, this);
  g_bus_get(G_BUS_TYPE_SESSION, m_cancel.get(), &ScreenLockWatcher::onSessionBus, this);
}

ScreenLockWatcher::~ScreenLockWatcher() {
  // Calls still under way finish with "cancelled" and never reach this.
  g_cancellable_cancel(m_cancel.get());
  // Zero means the subscription was never made, in which case the connection may be null as well.
  // Each id belongs to the connection that issued it, so the two pairs must not be mixed.
  for (guint id : {m_sessionSignals, m_sessionProperties}) {
    if (id != 0) g_dbus_connection_signal_unsubscribe(m_system.get(), id);
  }
  for (guint id : {m_freedesktopSaver, m_gnomeSaver}) {
    if (id != 0) g_dbus_connection_signal_unsubscribe(m_session.get(), id);
  }
}

void ScreenLockWatcher::onSystemBus(GObject*, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  // Null also covers a cancelled request, so `data` is cast only after this check.
  if (!bus) return;
  auto* self = static_cast<ScreenLockWatcher*>(data);
  self->m_system = GObjectPtr<GDBusConnection>::adopt(bus);
  // The session this process belongs to; a process outside any session
  // (started by a service manager) asks for the caller's own with "auto".
  g_dbus_connection_call(bus, kLogind, kLogindPath, kManager, "GetSessionByPID",
                         g_variant_new("(u)", static_cast<guint32>(getpid())), G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, self->m_cancel.get(),
                         &ScreenLockWatcher::onSessionByPid, self);
}

void ScreenLockWatcher::onSessionByPid(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  // Not finishCall: the error is needed here to tell a cancelled call, after which the watcher may
  // be gone, from a real failure, which goes on to the fallback and uses the watcher.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!reply) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    if (cancelled) return;
    auto* self = static_cast<ScreenLockWatcher*>(data);
    g_dbus_connection_call(G_DBUS_CONNECTION(bus), kLogind, kLogindPath, kManager, "GetSession",
                           g_variant_new("(s)", "auto"), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
                           kCallTimeoutMs, self->m_cancel.get(), &ScreenLockWatcher::onSessionAuto, self);
    return;
  }
  const char* path = nullptr;
  // "&o" borrows the string from the reply, so the reply is released only after watchSession has
  // returned.
  g_variant_get(reply, "(&o)", &path);
  static_cast<ScreenLockWatcher*>(data)->watchSession(path);
  g_variant_unref(reply);
}

void ScreenLockWatcher::onSessionAuto(GObject* bus, GAsyncResult* result, gpointer data) {
  GVariant* reply = finishCall(bus, result);
  // The fallback failed too: logind is left unwatched, and the savers remain as sources.
  if (!reply) return;
  const char* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  static_cast<ScreenLockWatcher*>(data)->watchSession(path);
  g_variant_unref(reply);
}

// Runs at most once per watcher, from either onSessionByPid or onSessionAuto. A second run would
// overwrite the ids and leave the first subscriptions with no way to end them.
void ScreenLockWatcher::watchSession(const char* path) {
  m_sessionPath = path;
  GDBusConnection* bus = m_system.get();
  // The null member takes in every signal of the session interface; onSignal picks out Lock and
  // Unlock.
  m_sessionSignals = g_dbus_connection_signal_subscribe(bus, kLogind, kSession, nullptr, path, nullptr,
                                                        G_DBUS_SIGNAL_FLAGS_NONE, &ScreenLockWatcher::onSignal,
                                                        this, nullptr);
  // The first argument of PropertiesChanged names the interface that changed, so matching on it
  // keeps out changes to unrelated interfaces of the same object.
  m_sessionProperties = g_dbus_connection_signal_subscribe(bus, kLogind, kProperties, "PropertiesChanged", path,
                                                           kSession, G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE,
                                                           &ScreenLockWatcher::onSignal, this, nullptr);
  // Signals tell only of changes, so the starting value has to be asked for. Asking after
  // subscribing leaves no gap in which a change could be missed.
  g_dbus_connection_call(bus, kLogind, path, kProperties, "Get", g_variant_new("(ss)", kSession, "LockedHint"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, m_cancel.get(),
                         &ScreenLockWatcher::onLockedHint, this);
}

void ScreenLockWatcher::onLockedHint(GObject* bus, GAsyncResult* result, gpointer data) {
  GVariant* reply = finishCall(bus, result);
  if (!reply) return;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  // The call's reply type guarantees only a variant, not what is inside it, and
  // g_variant_get_boolean needs a boolean.
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
    static_cast<ScreenLockWatcher*>(data)->set(LockSources::logindHint, g_variant_get_boolean(value));
  }
  g_variant_unref(value);
  g_variant_unref(reply);
}

void ScreenLockWatcher::onSessionBus(GObject*, GAsyncResult* result, gpointer data) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (!bus) return;
  auto* self = static_cast<ScreenLockWatcher*>(data);
  // Must be stored before watchSaver runs, which subscribes and calls through m_session.
  self->m_session = GObjectPtr<GDBusConnection>::adopt(bus);
  self->watchSaver(kFreedesktopSaver, dbus_names::kFreedesktopSaverPath);
  self->watchSaver(kGnomeSaver, dbus_names::kGnomeSaverPath);
}

void ScreenLockWatcher::watchSaver(const char* name, const char* path) {
  // `name` serves as the bus name for the call and as the interface for both call and signal.
  // `path` matters only to the call; the subscription accepts any object path.
  const LockSources::Source source = saverSource(name);
  // Any sender: a saver may speak from its unique name alone.
  const guint id = g_dbus_connection_signal_subscribe(m_session.get(), nullptr, name, "ActiveChanged", nullptr,
                                                      nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                      &ScreenLockWatcher::onSignal, this, nullptr);
  (source == LockSources::gnomeSaver ? m_gnomeSaver : m_freedesktopSaver) = id;
  // Already active at start; a saver that is not there answers with an
  // error, which is dropped. No service is started for the question.
  g_dbus_connection_call(m_session.get(), name, path, name, "GetActive", nullptr, G_VARIANT_TYPE("(b)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, m_cancel.get(),
                         &ScreenLockWatcher::onSaverActive, new SaverCall{this, source});
}

void ScreenLockWatcher::onSaverActive(GObject* bus, GAsyncResult* result, gpointer data) {
  // Every call ends here once, a cancelled one too, which frees its
  // question before looking at the reply.
  const std::unique_ptr<SaverCall> call(static_cast<SaverCall*>(data));
  GVariant* reply = finishCall(bus, result);
  if (!reply) return;
  gboolean active = FALSE;
  g_variant_get(reply, "(b)", &active);
  g_variant_unref(reply);
  // An inactive answer tells no more than no answer; an active one holds
  // until that same saver's ActiveChanged clears it.
  if (active) call->watcher->set(call->source, true);
}

void ScreenLockWatcher::onSignal(GDBusConnection*, const char*, const char*, const char* interface,
                                 const char* signal, GVariant* parameters, gpointer data) {
  // One handler serves all four subscriptions, told apart by interface first and then by signal
  // name.
  auto* self = static_cast<ScreenLockWatcher*>(data);
  if (std::strcmp(interface, kSession) == 0) {
    if (std::strcmp(signal, "Lock") == 0) self->set(LockSources::logindSignal, true);
    else if (std::strcmp(signal, "Unlock") == 0) self->set(LockSources::logindSignal, false);
  } else if (std::strcmp(interface, kProperties) == 0) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    // Child 1 holds the changed properties with their values. The lookup succeeds only for a
    // boolean LockedHint, so a change to some other property leaves the source as it was.
    GVariant* changed = g_variant_get_child_value(parameters, 1);
    gboolean hint = FALSE;
    if (g_variant_lookup(changed, "LockedHint", "b", &hint)) self->set(LockSources::logindHint, hint);
    g_variant_unref(changed);
  } else if (std::strcmp(signal, "ActiveChanged") == 0) {
    // Unlike a call, a subscription checks no argument types, so the shape is tested before
    // unpacking.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean active = FALSE;
    g_variant_get(parameters, "(b)", &active);
    self->set(saverSource(interface), active);
  }
}

void ScreenLockWatcher::set(LockSources::Source source, bool locked) {
  // The source is recorded even without a callback. The callback receives the combined state, not
  // `locked`, which speaks for one source alone.
  if (m_sources.set(source, locked) && m_onChange) m_onChange(m_sources.locked());
}

}  // namespace quillby
