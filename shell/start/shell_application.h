// The GTK application: its event loop on the main thread, the default window
// icon, the main window and the way the process ends.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "base/result.h"
#include "shell/context/application_context.h"
#include "shell/base/glib_ptr.h"
#include "shell/window/main_window.h"
#include "shell/context/start_problem.h"
#include "shell/start/command_line.h"
#include "shell/desktop/global_shortcuts.h"
#include "shell/desktop/tray_host.h"
#include "shell/records/store_check.h"
#include "shell/base/unique_fd.h"
#include "shell/base/worker_job.h"

namespace quillby {

inline constexpr int kExitStartFailure = 101;
// Read only by the automation build: a named pipe at which the check of the
// stored records waits before it starts, until something opens the pipe for
// writing and closes it again (see shell/base/test_gate.h).
inline constexpr const char* kStoreCheckGateVariable = "QUILLBY_TEST_STORE_CHECK_GATE";
// Read only by the automation build: set to 1, it runs once per session bus
// as the shipped program does, so that a test on its own bus can reach it
// from outside.
inline constexpr const char* kSingleInstanceVariable = "QUILLBY_TEST_SINGLE_INSTANCE";

class ShellApplication {
 public:
  explicit ShellApplication(ApplicationContext context, StartOptions options = {});
  ShellApplication(const ShellApplication&) = delete;
  ShellApplication& operator=(const ShellApplication&) = delete;
  ~ShellApplication();

  // Runs the event loop until the window is closed or the process is asked
  // to stop; gives the exit status.
  int run();

 private:
  static void onActivate(GtkApplication* application, gpointer self);
  // The application's actions: toggle, start, pause, reset, skip-break,
  // extend (int32 minutes), show and quit, each the same way in as the
  // status icon's menu and the D-Bus service, and extend-5 for the
  // desktop entry, whose actions take no parameter. An action that comes before
  // the window (a start by D-Bus activation) opens it first.
  void addTimerActions();
  void serveTimer();
  // The page's SETTINGS row for the shortcuts.
  void listenForShortcuts();
  void sendShortcuts();
  // Started hidden, the window follows the status icon's host: it shows
  // whenever none is there to bring it back, and goes back into the tray
  // when one comes, unless someone asked for it meanwhile.
  void showUnlessTrayHost();
  void followTrayHost(bool present);
  void showWindow();
  static void onTimerAction(GSimpleAction* action, GVariant* parameter, gpointer self);
  static gboolean onStopSignal(gpointer self);
  static void onLockFileChanged(GFileMonitor* monitor, GFile* file, GFile* other, GFileMonitorEvent event,
                                gpointer self);

  enum class InstanceLock { taken, heldByAnother, heldByStopped };

  void installDefaultIcon() const;
  // Where no session bus can be reached, GApplication cannot tell a second
  // start from the first; a lock file in the data folder does. When another
  // instance holds it, that one has been asked to come forward. A lock that
  // cannot be made could let two instances run on the same records, so it
  // fails the start; the reason is on standard error and, once the loop
  // runs, in a dialog, which the error says.
  Result<InstanceLock, StartProblem> becomeTheOnlyInstance();
  // Checks and copies the stored records off the main loop while the window
  // shows; the page loads once they are known to open. Where WebKit could
  // not open them, the page must never load, since WebKit would take the
  // records for none and delete them when the page closes: the window goes,
  // and the user is shown why.
  void prepareRecordsThenOpenPage(GtkApplication* application);
  void recordsPrepared(GtkApplication* application, const std::string& dataFolder, const StorePrepared& prepared);
  // Creates the window of every window setting made at start, then has the
  // records checked before its page loads.
  void openWindows(GtkApplication* application);
  // The "Quillby cannot start" dialog for records that would open as
  // something else, with the user's ways back where there is one.
  void showStoreProblem(GtkApplication* application, const std::string& dataFolder, const StorePrepared& prepared);
  static void onStoreProblemAnswered(GtkDialog* dialog, int response, gpointer self);
  // Does the repair the user chose off the main loop, then starts again
  // from the check.
  void repairThenStart(GtkApplication* application, StoreRepair repair);

  ApplicationContext m_context;
  StartOptions m_options;
  // Cancelled when this goes, so that a late answer finds nobody.
  GObjectPtr<GCancellable> m_cancellable;
  GObjectPtr<GtkApplication> m_application;
  std::unique_ptr<MainWindow> m_window;
  // On the bus from the registration on, before any window: a command that
  // comes first opens the window and waits for its page.
  std::unique_ptr<TimerService> m_timer;
  // Keys anywhere on the desktop for toggle and reset, where the portal
  // binds them.
  std::unique_ptr<GlobalShortcuts> m_shortcuts;
  std::unique_ptr<TrayHostWatch> m_trayHost;
  // Shown only because no host was there to show the status icon.
  bool m_shownForNoTrayHost = false;
  int m_failureStatus = 0;
  // Why the start was refused before the loop ran, for the dialog that the
  // first activation shows.
  std::optional<StartProblem> m_startProblem;
  // The open lock file, held for the life of the process.
  UniqueFd m_lockFile;
  // The store's check and copy while they run.
  std::unique_ptr<WorkerJob<StorePrepared>> m_storePreparing;
  // What the dialog about the records offers, while it shows.
  std::string m_problemDataFolder;
  std::optional<StoreCopy> m_offeredCopy;
  // The repair the user chose while it runs.
  std::unique_ptr<WorkerJob<Result<std::string, std::string>>> m_repairing;
  GObjectPtr<GFileMonitor> m_lockMonitor;
  SignalConnection m_lockChanged;
  SignalConnection m_activate;
  SourceHandle m_sigterm;
  SourceHandle m_sigint;
  SourceHandle m_sighup;
};

}  // namespace quillby
