// The application's life on the main thread.
#include "shell/shell_application.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>

#include "shell/window_icon.h"

namespace quillby {

ShellApplication::ShellApplication(ApplicationContext context) : m_context(std::move(context)) {}

ShellApplication::~ShellApplication() {
  m_sighup.remove();
  m_sigint.remove();
  m_sigterm.remove();
  m_activate.disconnect();
  m_window.reset();
}

void ShellApplication::installDefaultIcon() const {
  const auto& pixels = m_context.defaultWindowIcon;
  g_autoptr(GBytes) bytes = g_bytes_new(pixels.data(), pixels.size());
  auto icon = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes, GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSize, kWindowIconSize, kWindowIconSize * 4));
  gtk_window_set_default_icon(icon.get());
}

int ShellApplication::run() {
  const PackageIdentity& identity = m_context.identity;
  g_set_prgname(identity.packageName.c_str());
  g_set_application_name(identity.productName.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running the %s application: cannot open the display\n",
                 identity.productName.c_str());
    return kExitStartFailure;
  }
  installDefaultIcon();

  // A second start of the shipped program brings the open window forward;
  // automation runs stand alone so that they never reach a user's instance.
  const GApplicationFlags flags = m_context.build.automation == Automation::allowed
                                      ? G_APPLICATION_NON_UNIQUE
                                      : G_APPLICATION_DEFAULT_FLAGS;
  m_application = GObjectPtr<GtkApplication>::adopt(
      gtk_application_new(identity.applicationId.c_str(), flags));
  m_activate = SignalConnection(m_application.get(), "activate",
                                G_CALLBACK(&ShellApplication::onActivate), this);
  m_sigterm = SourceHandle(g_unix_signal_add(SIGTERM, &ShellApplication::onStopSignal, this));
  m_sigint = SourceHandle(g_unix_signal_add(SIGINT, &ShellApplication::onStopSignal, this));
  m_sighup = SourceHandle(g_unix_signal_add(SIGHUP, &ShellApplication::onStopSignal, this));

  // The program reads no arguments of its own.
  const int status = g_application_run(G_APPLICATION(m_application.get()), 0, nullptr);
  m_window.reset();
  return m_failureStatus != 0 ? m_failureStatus : status;
}

void ShellApplication::onActivate(GtkApplication* application, gpointer data) {
  auto* self = static_cast<ShellApplication*>(data);
  if (self->m_window) {
    self->m_window->present();
    return;
  }
  for (const WindowSettings& settings : self->m_context.windows) {
    if (!settings.createdAtStart) {
      continue;
    }
    MainWindowResult result = MainWindow::create(application, self->m_context, settings);
    if (!result.window) {
      std::fprintf(stderr, "Failed to setup app: %s\n", result.error.c_str());
      self->m_failureStatus = kExitStartFailure;
      g_application_quit(G_APPLICATION(application));
      return;
    }
    self->m_window = std::move(result.window);
  }
}

gboolean ShellApplication::onStopSignal(gpointer data) {
  auto* self = static_cast<ShellApplication*>(data);
  g_application_quit(G_APPLICATION(self->m_application.get()));
  return G_SOURCE_CONTINUE;
}

}  // namespace quillby
