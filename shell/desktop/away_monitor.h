// Tells the page when the user goes away from the desk and comes back, as
// the page asks: over the first of the desktop's idle services that answers,
// asked only while the page says an absence would matter.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/away_watch.h"
#include "core/page_messages.h"
#include "shell/base/glib_ptr.h"
#include "shell/base/glib_timers.h"

namespace quillby {

class AwayMonitor {
 public:
  // What the page is told: the user went away or came back, and whether
  // anything tells the idle time.
  struct Tell {
    std::function<void(const page_messages::away::Body&)> away;
    std::function<void(const page_messages::idle_source::Body&)> idleSource;
  };

  explicit AwayMonitor(Tell tell);
  ~AwayMonitor();
  AwayMonitor(const AwayMonitor&) = delete;
  AwayMonitor& operator=(const AwayMonitor&) = delete;

  // The page's away-watch message.
  void request(const page_messages::away_watch::Body& body);

 private:
  static void onBus(GObject*, GAsyncResult* result, gpointer self);
  void apply();

  Tell m_tell;
  GObjectPtr<GCancellable> m_cancel;
  GObjectPtr<GDBusConnection> m_session;
  GObjectPtr<GDBusConnection> m_system;
  int m_busesToCome = 2;
  GLibTimers m_timers;
  // Declared before the watch that asks them.
  std::unique_ptr<FirstAnsweringSource> m_sources;
  std::unique_ptr<AwayWatch> m_watch;
  std::optional<page_messages::away_watch::Body> m_asked;
  bool m_probed = false;
};

}  // namespace quillby
