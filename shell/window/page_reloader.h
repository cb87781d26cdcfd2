// The page, loaded, and loaded again after its web process ends: a few
// times a minute at most, then the user is told.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/base/glib_ptr.h"
#include "shell/window/crash_reloads.h"

namespace quillby {

class PageReloader {
 public:
  // `pageGone` hears every end of the web process.
  PageReloader(WebKitWebView* view, GtkWindow* window, std::string uri, std::function<void()> pageGone);
  PageReloader(const PageReloader&) = delete;
  PageReloader& operator=(const PageReloader&) = delete;
  ~PageReloader();

  void load();

 private:
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean onReload(gpointer self);
  void sayStopped();

  WebKitWebView* m_view;
  GtkWindow* m_window;
  std::string m_uri;
  std::function<void()> m_pageGone;
  CrashReloads m_crashReloads;
  SourceHandle m_reload;
  SignalConnection m_terminated;
};

}  // namespace quillby
