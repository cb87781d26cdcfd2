/*
 * Keeps a yes-or-no answer to whether a tray host is present and calls back when it changes. The
 * watcher appearing on the bus, or one of its signals, leads to a fresh question, and the reply
 * comes back later through the main loop; a vanished watcher or a missing bus counts as no.
 * Questions are numbered so that a late reply cannot overwrite a newer one, and a shared
 * cancellable keeps replies from touching a destroyed watch.
 */
#include "shell/desktop/tray_host.h"

#include <memory>
#include <string_view>
#include <utility>

#include "shell/desktop/dbus_names.h"

namespace quillby {

namespace {

// A watcher silent for this long gives an error instead of a reply, which counts as no host.
constexpr int kHostAnswerMs = 2000;

// Kept by a question in flight; the watch is there while `asker` is not
// cancelled.
struct Question {
  TrayHostWatch* watch;
  unsigned number;
  // A reference of its own, since the question can outlive the watch and its member.
  GObjectPtr<GCancellable> asker;
};

}  // namespace

TrayHostWatch::TrayHostWatch(GDBusConnection* bus, std::function<void(bool present)> onChange)
    : m_cancellable(GObjectPtr<GCancellable>::adopt(g_cancellable_new())), m_onChange(std::move(onChange)) {
  if (!bus) {
    // Reported from the loop, as an answer from the bus would be.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
          auto* question = static_cast<Question*>(data);
          // The destructor does not remove this idle source, so the cancellable must be checked
          // before the watch is touched.
          if (!g_cancellable_is_cancelled(question->asker.get())) question->watch->take(false);
          return G_SOURCE_REMOVE;
        },
        new Question{this, 0, GObjectPtr<GCancellable>::retain(m_cancellable.get())},
        [](gpointer data) { delete static_cast<Question*>(data); });
    return;
  }
  m_bus = GObjectPtr<GDBusConnection>::retain(bus);
  // The watcher says when a host comes or goes; a desktop's watcher may only
  // change the property.
  m_signalId = g_dbus_connection_signal_subscribe(bus, dbus_names::kWatcher, nullptr, nullptr,
                                                  dbus_names::kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                  &TrayHostWatch::onHostSignal, this, nullptr);
  // GLib calls one of the two handlers even if the name has no owner now, so the first answer
  // needs no separate question here.
  m_watchId = g_bus_watch_name_on_connection(bus, dbus_names::kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             &TrayHostWatch::onWatcherAppeared, &TrayHostWatch::onWatcherVanished,
                                             this, nullptr);
}

TrayHostWatch::~TrayHostWatch() {
  // A call still in flight then ends as cancelled, and onAnswer returns without using the watch.
  g_cancellable_cancel(m_cancellable.get());
  if (m_watchId != 0) g_bus_unwatch_name(m_watchId);
  if (m_signalId != 0) g_dbus_connection_signal_unsubscribe(m_bus.get(), m_signalId);
}

void TrayHostWatch::onWatcherAppeared(GDBusConnection*, const char*, const char*, gpointer data) {
  static_cast<TrayHostWatch*>(data)->ask();
}

// With 3 questions asked and 1 answered, replies 2 and 3 are now dropped, while question 4, to a
// new watcher, still counts.
void TrayHostWatch::onWatcherVanished(GDBusConnection*, const char*, gpointer data) {
  auto* self = static_cast<TrayHostWatch*>(data);
  // An answer still coming is from the watcher that has gone.
  self->m_answered = self->m_asked;
  self->take(false);
}

void TrayHostWatch::onHostSignal(GDBusConnection*, const char*, const char*, const char* interface,
                                 const char* signal, GVariant*, gpointer data) {
  const std::string_view name = signal;
  // The signal's contents are not read: an unrelated property change costs one more question, and
  // take() ignores an unchanged answer.
  if ((std::string_view(interface) == dbus_names::kWatcher &&
       (name == "StatusNotifierHostRegistered" || name == "StatusNotifierHostUnregistered")) ||
      name == "PropertiesChanged") {
    static_cast<TrayHostWatch*>(data)->ask();
  }
}

void TrayHostWatch::ask() {
  g_dbus_connection_call(m_bus.get(), dbus_names::kWatcher, dbus_names::kWatcherPath,
                         "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", dbus_names::kWatcher, "IsStatusNotifierHostRegistered"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kHostAnswerMs, m_cancellable.get(),
                         &TrayHostWatch::onAnswer,
                         new Question{this, ++m_asked, GObjectPtr<GCancellable>::retain(m_cancellable.get())});
}

void TrayHostWatch::onAnswer(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Question> question(static_cast<Question*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  TrayHostWatch* self = question->watch;
  // If reply 2 comes before reply 1, reply 1 is dropped; in the order asked, both are taken.
  if (question->number <= self->m_answered) return;
  self->m_answered = question->number;
  bool host = false;
  if (reply) {
    g_autoptr(GVariant) value = nullptr;
    g_variant_get(reply, "(v)", &value);
    host = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  }
  self->take(host);
}

void TrayHostWatch::take(bool present) {
  // Empty until the first answer, so a first false is reported too.
  if (m_present == present) return;
  m_present = present;
  if (m_onChange) m_onChange(present);
}

}  // namespace quillby
