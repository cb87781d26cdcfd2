#include "shell/window/page_reloader.h"

#include <utility>

namespace quillby {

PageReloader::PageReloader(WebKitWebView* view, GtkWindow* window, std::string uri, std::function<void()> pageGone)
    : m_view(view), m_window(window), m_uri(std::move(uri)), m_pageGone(std::move(pageGone)) {
  m_terminated =
      SignalConnection(view, "web-process-terminated", G_CALLBACK(&PageReloader::onWebProcessTerminated), this);
}

PageReloader::~PageReloader() {
  m_reload.remove();
  m_terminated.disconnect();
}

void PageReloader::load() { webkit_web_view_load_uri(m_view, m_uri.c_str()); }

void PageReloader::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  // Without its web process the window keeps its last frame and answers no
  // key. Loading the page again brings back what it had stored; a running
  // countdown starts over, as after a restart.
  auto* self = static_cast<PageReloader*>(data);
  self->m_pageGone();
  if (self->m_crashReloads.reloadAfterCrashAt(g_get_monotonic_time() / 1000)) {
    // WebKit is still taking down the old process when it reports the end;
    // the new one is asked for once that is done.
    self->m_reload = SourceHandle(g_idle_add(&PageReloader::onReload, self));
    return;
  }
  self->sayStopped();
}

void PageReloader::sayStopped() {
  GtkWidget* dialog = gtk_message_dialog_new(m_window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "Quillby's screen stopped working.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Quillby stopped");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "It stopped %d times within a minute, so Quillby no longer starts it again. Your records are kept. "
      "Close Quillby and start it again.",
      kMaxReloadsInWindow + 1);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(dialog);
}

gboolean PageReloader::onReload(gpointer data) {
  auto* self = static_cast<PageReloader*>(data);
  self->m_reload.remove();
  self->load();
  return G_SOURCE_REMOVE;
}

}  // namespace quillby
