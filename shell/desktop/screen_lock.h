// Watches whether the user's session is locked, from logind on the system
// bus and from the screen savers on the session bus, without ever waiting
// on either: every call is asynchronous. Where no bus or no lock service
// answers, nothing is reported and nothing is printed.
#pragma once

#include <gio/gio.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "shell/base/glib_ptr.h"

namespace quillby {

// The screen counts as locked while any one source says so.
class LockSources {
 public:
  enum Source { logindHint, logindSignal, freedesktopSaver, gnomeSaver, count };

  // True when the combined state changed.
  bool set(Source source, bool locked);
  bool locked() const;

 private:
  std::array<bool, count> m_locked{};
};

// The source a screen saver speaks for, by its bus name, which is also its
// interface: the name a start-up question went to, or a signal came from.
LockSources::Source saverSource(std::string_view interface);

class ScreenLockWatcher {
 public:
  explicit ScreenLockWatcher(std::function<void(bool locked)> onChange);
  ~ScreenLockWatcher();
  ScreenLockWatcher(const ScreenLockWatcher&) = delete;
  ScreenLockWatcher& operator=(const ScreenLockWatcher&) = delete;

 private:
  static void onSystemBus(GObject*, GAsyncResult* result, gpointer self);
  static void onSessionBus(GObject*, GAsyncResult* result, gpointer self);
  static void onSessionByPid(GObject* bus, GAsyncResult* result, gpointer self);
  static void onSessionAuto(GObject* bus, GAsyncResult* result, gpointer self);
  static void onLockedHint(GObject* bus, GAsyncResult* result, gpointer self);
  static void onSaverActive(GObject* bus, GAsyncResult* result, gpointer self);
  static void onSignal(GDBusConnection*, const char* sender, const char* path, const char* interface,
                       const char* signal, GVariant* parameters, gpointer self);
  void watchSession(const char* path);
  void watchSaver(const char* name, const char* path);
  void set(LockSources::Source source, bool locked);

  std::function<void(bool)> m_onChange;
  GObjectPtr<GCancellable> m_cancel;
  GObjectPtr<GDBusConnection> m_system;
  GObjectPtr<GDBusConnection> m_session;
  std::string m_sessionPath;
  LockSources m_sources;
  guint m_sessionSignals = 0;
  guint m_sessionProperties = 0;
  guint m_freedesktopSaver = 0;
  guint m_gnomeSaver = 0;
};

}  // namespace quillby
