// The application's life on the main thread.
#include "shell/shell_application.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include "shell/window_icon.h"

namespace quillby {

ShellApplication::ShellApplication(ApplicationContext context) : m_context(std::move(context)) {}

namespace {
constexpr const char* kLockFileName = "instance.lock";
}

ShellApplication::~ShellApplication() {
  m_sighup.remove();
  m_sigint.remove();
  m_sigterm.remove();
  m_activate.disconnect();
  m_lockChanged.disconnect();
  m_window.reset();
  if (m_lockFd >= 0) {
    close(m_lockFd);
  }
}

bool ShellApplication::becomeTheOnlyInstance() {
  g_autofree char* folder =
      g_build_filename(g_get_user_data_dir(), m_context.identity.packageName.c_str(), nullptr);
  // A folder that cannot be made is reported when the window is built.
  if (g_mkdir_with_parents(folder, 0700) != 0) {
    return true;
  }
  g_autofree char* path = g_build_filename(folder, kLockFileName, nullptr);
  const int fd = g_open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return true;
  }
  // The kernel drops the lock with the process, however it ends.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    // The holder watches the file: touching it asks for its window.
    utimes(path, nullptr);
    return false;
  }
  m_lockFd = fd;
  g_autoptr(GFile) file = g_file_new_for_path(path);
  m_lockMonitor = GObjectPtr<GFileMonitor>::adopt(g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr));
  if (m_lockMonitor) {
    m_lockChanged = SignalConnection(m_lockMonitor.get(), "changed",
                                     G_CALLBACK(&ShellApplication::onLockFileChanged), this);
  }
  return true;
}

void ShellApplication::onLockFileChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
  auto* self = static_cast<ShellApplication*>(data);
  if (event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED && self->m_window) {
    self->m_window->present();
  }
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

  g_autoptr(GError) error = nullptr;
  if (!g_application_register(G_APPLICATION(m_application.get()), nullptr, &error)) {
    std::fprintf(stderr, "error while running the %s application: %s\n", identity.productName.c_str(),
                 error->message);
    return kExitStartFailure;
  }
  // A start that reached the running instance over the session bus hands
  // it the activation and ends; one that reached no bus checks the lock.
  const bool remote = g_application_get_is_remote(G_APPLICATION(m_application.get()));
  if (!remote && m_context.build.automation != Automation::allowed && !becomeTheOnlyInstance()) {
    return 0;
  }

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
  // Asked to stop, the program closes its windows as their close buttons
  // do, so the page goes the usual way; a window not yet on screen cannot
  // be closed like that, and then the loop simply ends.
  auto* self = static_cast<ShellApplication*>(data);
  std::vector<GtkWindow*> windows;
  bool realized = true;
  for (GList* l = gtk_application_get_windows(self->m_application.get()); l; l = l->next) {
    windows.push_back(GTK_WINDOW(l->data));
    realized = realized && gtk_widget_get_realized(GTK_WIDGET(l->data));
  }
  if (windows.empty() || !realized) {
    g_application_quit(G_APPLICATION(self->m_application.get()));
    return G_SOURCE_CONTINUE;
  }
  for (GtkWindow* window : windows) {
    gtk_window_close(window);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace quillby
