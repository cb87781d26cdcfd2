// The GTK application: its event loop on the main thread, the default window
// icon, the main window and the way the process ends.
#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "shell/application_context.h"
#include "shell/glib_ptr.h"
#include "shell/main_window.h"

namespace quillby {

inline constexpr int kExitStartFailure = 101;

class ShellApplication {
 public:
  explicit ShellApplication(ApplicationContext context);
  ShellApplication(const ShellApplication&) = delete;
  ShellApplication& operator=(const ShellApplication&) = delete;
  ~ShellApplication();

  // Runs the event loop until the window is closed or the process is asked
  // to stop; gives the exit status.
  int run();

 private:
  static void onActivate(GtkApplication* application, gpointer self);
  static gboolean onStopSignal(gpointer self);

  void installDefaultIcon() const;

  ApplicationContext m_context;
  GObjectPtr<GtkApplication> m_application;
  std::unique_ptr<MainWindow> m_window;
  int m_failureStatus = 0;
  SignalConnection m_activate;
  SourceHandle m_sigterm;
  SourceHandle m_sigint;
  SourceHandle m_sighup;
};

}  // namespace quillby
