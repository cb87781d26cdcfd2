// Whether a status notifier host is there to show the status icon, and so
// a way back to a hidden window: the StatusNotifierWatcher's
// IsStatusNotifierHostRegistered, read when the watcher comes and again on
// its host signals, and false while no watcher is on the bus. Asynchronous;
// reports each change, and the first answer.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>

#include "shell/base/glib_ptr.h"

namespace quillby {

class TrayHostWatch {
 public:
  // `bus` may be null: no host is ever there.
  TrayHostWatch(GDBusConnection* bus, std::function<void(bool present)> onChange);
  ~TrayHostWatch();
  TrayHostWatch(const TrayHostWatch&) = delete;
  TrayHostWatch& operator=(const TrayHostWatch&) = delete;

  std::optional<bool> present() const { return m_present; }

 private:
  static void onWatcherAppeared(GDBusConnection* bus, const char* name, const char* owner, gpointer self);
  static void onWatcherVanished(GDBusConnection* bus, const char* name, gpointer self);
  static void onHostSignal(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                           const char* signal, GVariant* parameters, gpointer self);
  static void onAnswer(GObject* bus, GAsyncResult* result, gpointer self);
  void ask();
  void take(bool present);

  GObjectPtr<GDBusConnection> m_bus;
  GObjectPtr<GCancellable> m_cancellable;
  std::function<void(bool)> m_onChange;
  std::optional<bool> m_present;
  guint m_watchId = 0;
  guint m_signalId = 0;
  // Answers to questions asked before the newest are stale.
  unsigned m_asked = 0;
  unsigned m_answered = 0;
};

}  // namespace quillby
