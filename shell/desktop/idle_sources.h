// The desktop services that tell how long the session has had no input,
// each speaking only its own protocol: GNOME's idle monitor (with watches),
// org.freedesktop.ScreenSaver's session idle time (KDE), the X server's
// screen saver extension, and logind's idle hint. Every D-Bus call is
// asynchronous and starts no service.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <vector>

#include "core/away_watch.h"
#include "shell/base/glib_ptr.h"

namespace quillby {

// A source over a bus that may be missing (none answers then).
class BusIdleSource : public IdleSource {
 public:
  explicit BusIdleSource(GDBusConnection* bus);
  ~BusIdleSource() override;
  BusIdleSource(const BusIdleSource&) = delete;
  BusIdleSource& operator=(const BusIdleSource&) = delete;

 protected:
  // Calls the method and hands its reply, or nothing, to `read`, which
  // turns it into the idle time.
  using Read = std::optional<double> (*)(GVariant* reply);
  void call(const char* name, const char* path, const char* interface, const char* method, GVariant* parameters,
            const GVariantType* replyType, Read read, Answer answer);
  GDBusConnection* bus() const { return m_bus.get(); }
  GCancellable* cancellable() const { return m_cancel.get(); }

 private:
  GObjectPtr<GDBusConnection> m_bus;
  GObjectPtr<GCancellable> m_cancel;
};

class MutterIdleSource final : public BusIdleSource {
 public:
  explicit MutterIdleSource(GDBusConnection* session);
  ~MutterIdleSource() override;

  void ask(Answer answer) override;
  bool watches() const override { return true; }
  void watchIdle(double ms, Fired fired) override;
  void watchActive(Fired fired) override;
  void stopWatching() override;

 private:
  struct Watch {
    guint32 id = 0;
    Fired fired;
    bool once = false;
  };
  static void onWatchFired(GDBusConnection*, const char*, const char*, const char*, const char*,
                           GVariant* parameters, gpointer self);
  void addWatch(const char* method, GVariant* parameters, Fired fired, bool once);
  void removeWatch(guint32 id);

  guint m_signal = 0;
  // Raised by stopWatching, so that a watch whose id comes back after it is
  // removed at once.
  int m_turn = 0;
  std::vector<Watch> m_watches;
};

class ScreenSaverIdleSource final : public BusIdleSource {
 public:
  using BusIdleSource::BusIdleSource;
  void ask(Answer answer) override;
};

// logind's IdleHint for this process's session, with the moment it was set.
class LogindIdleSource final : public BusIdleSource {
 public:
  using BusIdleSource::BusIdleSource;
  void ask(Answer answer) override;

 private:
  static void onSession(GObject* bus, GAsyncResult* result, gpointer call);
  void askSession(Answer answer);
  std::string m_sessionPath;
};

// The X server's own count, where the display is an X display with the
// screen saver extension; nothing under Wayland.
class XScreenSaverIdleSource final : public IdleSource {
 public:
  void ask(Answer answer) override;
};

// The sources in the order they are tried.
std::vector<std::unique_ptr<IdleSource>> desktopIdleSources(GDBusConnection* session, GDBusConnection* system);

}  // namespace quillby
