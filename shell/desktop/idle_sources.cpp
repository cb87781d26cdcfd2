/*
 * Finds out how long the user has been idle from several desktop services, each behind the same
 * `ask`, which answers in milliseconds or with nothing when the service cannot say. The bus
 * sources share BusIdleSource::call, whose callback onCallDone runs the source's own reader on the
 * reply. The Mutter source can also be told of idleness and activity through watches, and the
 * logind source first looks up its session. Destroying a bus source cancels its calls, and their
 * callbacks then return without answering or touching it.
 */
#include "shell/desktop/idle_sources.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>
#endif
#include <unistd.h>

#include <cstring>
#include <string>

#include "shell/desktop/dbus_names.h"

namespace quillby {

namespace {

constexpr int kIdleCallTimeoutMs = 5000;
constexpr const char* kIdleProperties = "org.freedesktop.DBus.Properties";

bool cancelledError(GError* error) { return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

// Travels as the call's user data; onCallDone takes ownership and frees it on every path, a
// cancelled one included.
struct PendingCall {
  std::optional<double> (*read)(GVariant*);
  IdleSource::Answer answer;
};

void onCallDone(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  const bool cancelled = cancelledError(error);
  if (error) g_error_free(error);
  // A cancelled call belongs to a source that is gone.
  if (cancelled) return;
  std::optional<double> idleMs;
  if (reply) {
    idleMs = call->read(reply);
    g_variant_unref(reply);
  }
  call->answer(idleMs);
}

// The readers unpack without a check because the reply type given to the call makes GDBus turn a
// reply of another shape into an error.
std::optional<double> readMutterIdle(GVariant* reply) {
  guint64 ms = 0;
  g_variant_get(reply, "(t)", &ms);
  return static_cast<double>(ms);
}

// KDE's answer is in milliseconds, whatever the interface's older
// description says.
// The interface's own description names the answer "seconds", but KDE, the
// desktop that answers it, gives its idle-time library's count, which is in
// milliseconds. Milliseconds is also the safe way to be wrong: a server that
// answers in seconds reads as a user who is never away, never as one who
// left long ago.
std::optional<double> readSessionIdle(GVariant* reply) {
  guint32 ms = 0;
  g_variant_get(reply, "(u)", &ms);
  return static_cast<double>(ms);
}

// Not idle reads as input just now; idle, as input last seen when the hint
// was set, on the monotonic clock logind shares with this process.
std::optional<double> readLogindIdle(GVariant* reply) {
  GVariant* properties = g_variant_get_child_value(reply, 0);
  gboolean idle = FALSE;
  guint64 sinceUs = 0;
  const bool hasHint = g_variant_lookup(properties, "IdleHint", "b", &idle);
  const bool hasSince = g_variant_lookup(properties, "IdleSinceHintMonotonic", "t", &sinceUs);
  g_variant_unref(properties);
  // Without the hint nothing is known, so the answer is empty; an idle hint without its time
  // counts as input just now.
  if (!hasHint) return std::nullopt;
  if (!idle) return 0.0;
  if (!hasSince || sinceUs == 0) return 0.0;
  const double nowUs = static_cast<double>(g_get_monotonic_time());
  // With the clock at 90,000,000 us and the hint set at 30,000,000 us this gives 60,000 ms. A hint
  // later than the clock reading is held at 0.
  return std::max(0.0, (nowUs - static_cast<double>(sinceUs)) / 1000.0);
}

}  // namespace

BusIdleSource::BusIdleSource(GDBusConnection* bus)
    : m_bus(bus ? GObjectPtr<GDBusConnection>::adopt(G_DBUS_CONNECTION(g_object_ref(bus))) : GObjectPtr<GDBusConnection>()),
      m_cancel(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

BusIdleSource::~BusIdleSource() { g_cancellable_cancel(m_cancel.get()); }

void BusIdleSource::call(const char* name, const char* path, const char* interface, const char* method,
                         GVariant* parameters, const GVariantType* replyType, Read read, Answer answer) {
  if (!m_bus) {
    // GDBus would have taken the floating parameters; with no call made they are released here.
    // The answer then comes before this function returns, not later from the main loop.
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    answer(std::nullopt);
    return;
  }
  // The flag keeps a question from starting a service that is not running; its absence comes back
  // as an error and so as an empty answer.
  g_dbus_connection_call(m_bus.get(), name, path, interface, method, parameters, replyType,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kIdleCallTimeoutMs, m_cancel.get(), &onCallDone,
                         new PendingCall{read, std::move(answer)});
}

MutterIdleSource::MutterIdleSource(GDBusConnection* session) : BusIdleSource(session) {
  if (!bus()) return;
  // Any sender: the monitor may speak from its unique name alone.
  m_signal = g_dbus_connection_signal_subscribe(bus(), nullptr, dbus_names::kMutterIdleMonitor, "WatchFired",
                                                dbus_names::kMutterIdleMonitorPath, nullptr,
                                                G_DBUS_SIGNAL_FLAGS_NONE, &MutterIdleSource::onWatchFired, this,
                                                nullptr);
}

MutterIdleSource::~MutterIdleSource() {
  // Runs before the base destructor cancels, while the bus is still held. The removals are sent
  // without the cancellable, so that cancel does not withdraw them.
  stopWatching();
  if (m_signal != 0) g_dbus_connection_signal_unsubscribe(bus(), m_signal);
}

void MutterIdleSource::ask(Answer answer) {
  call(dbus_names::kMutterIdleMonitor, dbus_names::kMutterIdleMonitorPath, dbus_names::kMutterIdleMonitor,
       "GetIdletime", nullptr, G_VARIANT_TYPE("(t)"), &readMutterIdle, std::move(answer));
}

// The watch stays listed after it fires, so `fired` runs at each signal for it until stopWatching.
// A fraction of a millisecond is cut off: 1500.7 asks for 1500.
void MutterIdleSource::watchIdle(double ms, Fired fired) {
  addWatch("AddIdleWatch", g_variant_new("(t)", static_cast<guint64>(ms)), std::move(fired), false);
}

void MutterIdleSource::watchActive(Fired fired) { addWatch("AddUserActiveWatch", nullptr, std::move(fired), true); }

namespace {

// `turn` is m_turn as it stood when the watch was asked for, by which a late reply is known.
struct PendingWatch {
  MutterIdleSource* source;
  int turn;
  IdleSource::Fired fired;
  bool once;
};

}  // namespace

void MutterIdleSource::addWatch(const char* method, GVariant* parameters, Fired fired, bool once) {
  if (!bus()) {
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  struct Added {
    static void done(GObject* busObject, GAsyncResult* result, gpointer data) {
      std::unique_ptr<PendingWatch> pending(static_cast<PendingWatch*>(data));
      GError* error = nullptr;
      GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(busObject), result, &error);
      if (error) g_error_free(error);
      // No reply may mean a cancelled call, whose source is gone, so this return has to precede
      // any use of pending->source.
      if (!reply) return;
      guint32 id = 0;
      g_variant_get(reply, "(u)", &id);
      g_variant_unref(reply);
      MutterIdleSource* self = pending->source;
      // stopWatching may have run while the call was out. A watch asked for in turn 3 whose id
      // arrives in turn 4 is in no list, so it is removed at once; otherwise Mutter would keep it
      // with nothing here to remove it.
      if (pending->turn != self->m_turn) {
        self->removeWatch(id);
        return;
      }
      self->m_watches.push_back({id, std::move(pending->fired), pending->once});
    }
  };
  g_dbus_connection_call(bus(), dbus_names::kMutterIdleMonitor, dbus_names::kMutterIdleMonitorPath,
                         dbus_names::kMutterIdleMonitor, method, parameters, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kIdleCallTimeoutMs, cancellable(), &Added::done,
                         new PendingWatch{this, m_turn, std::move(fired), once});
}

void MutterIdleSource::removeWatch(guint32 id) {
  g_dbus_connection_call(bus(), dbus_names::kMutterIdleMonitor, dbus_names::kMutterIdleMonitorPath,
                         dbus_names::kMutterIdleMonitor, "RemoveWatch", g_variant_new("(u)", id), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kIdleCallTimeoutMs, nullptr, nullptr, nullptr);
}

void MutterIdleSource::stopWatching() {
  // Raised even when no watch is listed, since one may still be awaiting its id.
  ++m_turn;
  if (!bus()) return;
  for (const Watch& watch : m_watches) {
    // A watch that fired once is gone already.
    removeWatch(watch.id);
  }
  m_watches.clear();
}

void MutterIdleSource::onWatchFired(GDBusConnection*, const char*, const char*, const char*, const char*,
                                    GVariant* parameters, gpointer data) {
  auto* self = static_cast<MutterIdleSource*>(data);
  // Unlike a call's reply, a signal's parameters are not checked against a type by GDBus, and this
  // signal is taken from any sender.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)"))) return;
  guint32 id = 0;
  g_variant_get(parameters, "(u)", &id);
  for (auto it = self->m_watches.begin(); it != self->m_watches.end(); ++it) {
    if (it->id != id) continue;
    // Copied first, as erasing destroys the stored function and the callback may itself call
    // stopWatching, which empties m_watches. The loop is left right after the call for the same
    // reason.
    Fired fired = it->fired;
    if (it->once) self->m_watches.erase(it);
    if (fired) fired();
    return;
  }
}

void ScreenSaverIdleSource::ask(Answer answer) {
  call(dbus_names::kFreedesktopSaver, dbus_names::kFreedesktopSaverPath, dbus_names::kFreedesktopSaver,
       "GetSessionIdleTime", nullptr, G_VARIANT_TYPE("(u)"), &readSessionIdle, std::move(answer));
}

namespace {

struct PendingSession {
  LogindIdleSource* source;
  IdleSource::Answer answer;
};

}  // namespace

void LogindIdleSource::ask(Answer answer) {
  if (!bus()) {
    answer(std::nullopt);
    return;
  }
  // The session's path is looked up once and kept, so the first ask makes two calls and later ones
  // a single call. A failed lookup leaves it empty, to be tried again.
  if (!m_sessionPath.empty()) {
    askSession(std::move(answer));
    return;
  }
  g_dbus_connection_call(bus(), dbus_names::kLogind, dbus_names::kLogindPath, dbus_names::kLogindManager,
                         "GetSessionByPID", g_variant_new("(u)", static_cast<guint32>(getpid())),
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kIdleCallTimeoutMs, cancellable(),
                         &LogindIdleSource::onSession, new PendingSession{this, std::move(answer)});
}

void LogindIdleSource::onSession(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingSession> pending(static_cast<PendingSession*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  const bool cancelled = cancelledError(error);
  if (error) g_error_free(error);
  if (cancelled) return;
  if (!reply) {
    pending->answer(std::nullopt);
    return;
  }
  const char* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  pending->source->m_sessionPath = path;
  g_variant_unref(reply);
  pending->source->askSession(std::move(pending->answer));
}

// Fetches all the properties in one reply, so that the hint and its time are read together.
void LogindIdleSource::askSession(Answer answer) {
  call(dbus_names::kLogind, m_sessionPath.c_str(), kIdleProperties, "GetAll",
       g_variant_new("(s)", dbus_names::kLogindSession), G_VARIANT_TYPE("(a{sv})"), &readLogindIdle,
       std::move(answer));
}

// Asks the X server directly and answers before it returns. On a display that is not X11, or in a
// build without X11 support, the answer is empty.
void XScreenSaverIdleSource::ask(Answer answer) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) {
    Display* x = gdk_x11_display_get_xdisplay(display);
    int eventBase = 0;
    int errorBase = 0;
    if (XScreenSaverQueryExtension(x, &eventBase, &errorBase)) {
      XScreenSaverInfo* info = XScreenSaverAllocInfo();
      const bool read = info && XScreenSaverQueryInfo(x, DefaultRootWindow(x), info);
      // Copied before the info is freed. A failed query falls through to the empty answer at the
      // end, so `answer` runs exactly once.
      const double idleMs = read ? static_cast<double>(info->idle) : 0;
      if (info) XFree(info);
      if (read) {
        answer(idleMs);
        return;
      }
    }
  }
#endif
  answer(std::nullopt);
}

// logind is asked on the system bus, Mutter and the screen saver on the session bus. Either bus
// may be null; the sources on it then answer with nothing.
std::vector<std::unique_ptr<IdleSource>> desktopIdleSources(GDBusConnection* session, GDBusConnection* system) {
  std::vector<std::unique_ptr<IdleSource>> sources;
  sources.push_back(std::make_unique<MutterIdleSource>(session));
  sources.push_back(std::make_unique<ScreenSaverIdleSource>(session));
  sources.push_back(std::make_unique<XScreenSaverIdleSource>());
  sources.push_back(std::make_unique<LogindIdleSource>(system));
  return sources;
}

}  // namespace quillby
