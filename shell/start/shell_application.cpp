// The application's life on the main thread.
#include "shell/start/shell_application.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/icon/icon_pixbuf.h"
#include "shell/base/shell_log.h"
#include "shell/base/test_gate.h"
#include "shell/context/start_problem.h"
#include "shell/start/stop_signals.h"
#include "shell/records/store_check.h"
#include "shell/icon/window_icon.h"
#include "core/page_messages.h"
#include "shell/desktop/dbus_names.h"
#include "shell/desktop/timer_remote.h"

namespace quillby {

ShellApplication::ShellApplication(ApplicationContext context, StartOptions options)
    : m_context(std::move(context)),
      m_options(options),
      m_cancellable(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

namespace {

constexpr const char* kLockFileName = "instance.lock";
constexpr const char* kStartProblemTitle = "Quillby cannot start";
// How long a second start waits for the running instance to answer on the
// session bus; GApplication's own wait is D-Bus's 25 seconds.
constexpr int kFirstInstanceAnswerMs = 3000;

enum class FirstInstance { none, answers, silent };

// Whether another instance holds the application's name on the session bus,
// and answers. GApplication would ask it for its actions and, when it is
// stopped or hangs, wait 25 seconds and give up with "Timeout was reached".
// The question asked here is the same one, with a shorter wait; the loop
// does not run yet.
// Whether the process whose id the lock file names is stopped (SIGSTOP, or
// held by a debugger): it holds the lock but can never bring its window
// forward.
bool lockHolderStopped(int lockFile) {
  char text[32] = {};
  const ssize_t got = pread(lockFile, text, sizeof text - 1, 0);
  if (got <= 0) return false;
  const long pid = std::strtol(text, nullptr, 10);
  if (pid <= 0) return false;
  g_autofree char* statPath = g_strdup_printf("/proc/%ld/stat", pid);
  g_autofree char* stat = nullptr;
  if (!g_file_get_contents(statPath, &stat, nullptr, nullptr)) return false;
  const char* end = std::strrchr(stat, ')');
  return end && end[1] == ' ' && (end[2] == 'T' || end[2] == 't');
}

void showNotAnswering() {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                             "Quillby cannot start: Quillby is already running, but not answering.");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      "The Quillby that is running holds your records, so this one does not open them. It may be stopped or "
      "busy: bring its window back, or close it, then start Quillby again.");
  gtk_window_set_title(GTK_WINDOW(dialog), kStartProblemTitle);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  (void)gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

FirstInstance askFirstInstance(const std::string& applicationId) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return FirstInstance::none;
  g_autoptr(GVariant) owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", applicationId.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      kFirstInstanceAnswerMs, nullptr, &error);
  gboolean hasOwner = FALSE;
  if (owned) g_variant_get(owned, "(b)", &hasOwner);
  if (!hasOwner) return FirstInstance::none;
  std::string path = "/" + applicationId;
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  g_autoptr(GError) askError = nullptr;
  g_autoptr(GVariant) actions = g_dbus_connection_call_sync(
      bus, applicationId.c_str(), path.c_str(), "org.gtk.Actions", "DescribeAll", nullptr, nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kFirstInstanceAnswerMs, nullptr, &askError);
  if (!actions && g_error_matches(askError, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return FirstInstance::silent;
  return FirstInstance::answers;
}

std::string dataFolderOf(const PackageIdentity& identity) {
  g_autofree char* folder = g_build_filename(g_get_user_data_dir(), identity.packageName.c_str(), nullptr);
  return folder;
}

// The dialog belongs to the application, so the loop ends when it closes,
// and a request to stop closes it like any window.
void showStartProblem(GtkApplication* application, const StartProblem& problem) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                             problem.headline.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", problem.advice.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), kStartProblemTitle);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_application(GTK_WINDOW(dialog), application);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(dialog);
}

}  // namespace

ShellApplication::~ShellApplication() {
  g_cancellable_cancel(m_cancellable.get());
  m_sighup.remove();
  m_sigint.remove();
  m_sigterm.remove();
  m_activate.disconnect();
  m_lockChanged.disconnect();
  m_storePreparing.reset();
  m_repairing.reset();
  m_window.reset();
  m_shortcuts.reset();
  m_timer.reset();
}

Result<ShellApplication::InstanceLock, StartProblem> ShellApplication::becomeTheOnlyInstance() {
  const std::string folder = dataFolderOf(m_context.identity);
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    const int error = errno;
    logLine("Failed to setup app: unable to create the folder %s: %s", folder.c_str(), g_strerror(error));
    return Failure{folderProblem(error, "Quillby's folder", folder)};
  }
  g_autofree char* path = g_build_filename(folder.c_str(), kLockFileName, nullptr);
  UniqueFd lock(g_open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.ok()) {
    const int error = errno;
    logLine("Failed to setup app: unable to open the lock file %s, which keeps a second Quillby off the same "
            "records: %s", path, g_strerror(error));
    return Failure{folderProblem(error, "Quillby's folder", folder)};
  }
  // The kernel drops the lock with the process, however it ends.
  if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error != EWOULDBLOCK) {
      logLine("Failed to setup app: unable to lock %s: %s", path, g_strerror(error));
      return Failure{folderProblem(error, "Quillby's folder", folder)};
    }
    if (lockHolderStopped(lock.get())) return InstanceLock::heldByStopped;
    // The holder watches the file: touching it asks for its window. One
    // that cannot be touched leaves that window where it is, and this start
    // still ends, as the other one holds the records.
    if (utimes(path, nullptr) != 0) {
      logLine("quillby: Quillby is already running, and could not be asked for its window: %s",
              g_strerror(errno));
    }
    return InstanceLock::heldByAnother;
  }
  // The holder's process id, for a second start to see whether it is
  // stopped; without it, that start only asks for the window.
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(lock.get(), 0) != 0 || pwrite(lock.get(), pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    logLine("quillby: the lock file %s does not name this process: %s", path, g_strerror(errno));
  }
  m_lockFile = std::move(lock);
  g_autoptr(GFile) file = g_file_new_for_path(path);
  g_autoptr(GError) error = nullptr;
  m_lockMonitor = GObjectPtr<GFileMonitor>::adopt(g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, &error));
  if (!m_lockMonitor) {
    // The lock still keeps a second instance off the records; only its
    // request for this window goes unheard.
    logLine("quillby: a second start will not bring this window forward: %s", error->message);
    return InstanceLock::taken;
  }
  m_lockChanged =
      SignalConnection(m_lockMonitor.get(), "changed", G_CALLBACK(&ShellApplication::onLockFileChanged), this);
  return InstanceLock::taken;
}

void ShellApplication::prepareRecordsThenOpenPage(GtkApplication* application) {
  std::string dataFolder = dataFolderOf(m_context.identity);
  const char* gate =
      m_context.build.automation == Automation::allowed ? g_getenv(kStoreCheckGateVariable) : nullptr;
  auto prepare = [dataFolder, gate = std::string(gate ? gate : "")] {
    if (!gate.empty()) waitAtGate(gate);
    FileSystemSpace space;
    return prepareStore(dataFolder, space);
  };
  m_storePreparing = std::make_unique<WorkerJob<StorePrepared>>(
      std::move(prepare), [this, application, dataFolder](StorePrepared prepared) {
        recordsPrepared(application, dataFolder, prepared);
      });
}

void ShellApplication::recordsPrepared(GtkApplication* application, const std::string& dataFolder,
                                       const StorePrepared& prepared) {
  m_storePreparing.reset();
  if (!prepared.check) {
    const StoreFailure& failure = prepared.check.error();
    logLine("Failed to setup app: Quillby cannot open its records in %s: %s (%s)", dataFolder.c_str(),
            describeStoreFault(failure.fault).c_str(), failure.detail.c_str());
    m_failureStatus = kExitStartFailure;
    // The dialog comes first, so that the application always has a window
    // and its loop goes on until the dialog is closed.
    showStoreProblem(application, dataFolder, prepared);
    m_window.reset();
    return;
  }
  if (!prepared.copy) logLine("Quillby could not copy its records: %s", prepared.copy.error().c_str());
  if (!prepared.reserve) {
    logLine("quillby: no room is kept for changes a full disk would refuse: %s", prepared.reserve.error().c_str());
  }
  if (!prepared.unsaved) {
    logLine("quillby: the changes the last run could not save were not put back yet: %s",
            prepared.unsaved.error().c_str());
  } else if (*prepared.unsaved == UnsavedTakeBack::takenBack) {
    logLine("quillby: the changes the last run could not save are put back");
    if (m_window) m_window->sayUnsavedTakenBack();
  } else if (*prepared.unsaved == UnsavedTakeBack::setAside) {
    logLine("quillby: a file of unsaved changes in %s could not be read, and was set aside", dataFolder.c_str());
  }
  if (m_window) m_window->openPage();
}

namespace {

// Responses of the dialog about the records, beside GTK's own.
constexpr int kRestoreCopyResponse = 1;
constexpr int kSetJournalAsideResponse = 2;

std::string whenTaken(std::int64_t seconds) {
  g_autoptr(GDateTime) taken = g_date_time_new_from_unix_local(seconds);
  g_autofree char* text = taken ? g_date_time_format(taken, "%-d %B %Y, %H:%M") : nullptr;
  return text ? text : "an earlier start";
}

// Faults that a copy put back mends; the others are about the disk or
// another program, and a copy would fail the same way.
bool mendedByACopy(StoreFault fault) {
  return fault == StoreFault::damaged || fault == StoreFault::emptied || fault == StoreFault::foreignJournal ||
         fault == StoreFault::misplaced;
}

}  // namespace

void ShellApplication::showStoreProblem(GtkApplication* application, const std::string& dataFolder,
                                        const StorePrepared& prepared) {
  const StoreFault fault = prepared.check.error().fault;
  std::string advice = storeFaultAdvice(fault, dataFolder);
  const bool offerCopy = prepared.goodCopy && mendedByACopy(fault);
  if (offerCopy) {
    advice += "\nQuillby can put back the newest good copy, taken on " + whenTaken(prepared.goodCopy->takenAt) +
              ", which holds " + std::to_string(prepared.goodCopy->entries) +
              " entries. What it replaces is moved to " + dataFolder + "/" + kSetAsideFolderName + ", not deleted.";
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s",
                                             ("Quillby cannot open its records: " + describeStoreFault(fault) + ".").c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", advice.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), kStartProblemTitle);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_application(GTK_WINDOW(dialog), application);
  if (fault == StoreFault::foreignJournal) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Open without that journal", kSetJournalAsideResponse);
  }
  if (offerCopy) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), ("_Restore the copy of " + whenTaken(prepared.goodCopy->takenAt)).c_str(),
                          kRestoreCopyResponse);
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Close", GTK_RESPONSE_CLOSE);
  // Closing changes nothing, so it is what a stray Return does.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  m_problemDataFolder = dataFolder;
  m_offeredCopy = offerCopy ? prepared.goodCopy : std::nullopt;
  g_signal_connect(dialog, "response", G_CALLBACK(&ShellApplication::onStoreProblemAnswered), this);
  gtk_widget_show_all(dialog);
}

void ShellApplication::onStoreProblemAnswered(GtkDialog* dialog, int response, gpointer data) {
  auto* self = static_cast<ShellApplication*>(data);
  GtkApplication* application = gtk_window_get_application(GTK_WINDOW(dialog));
  if (response == kRestoreCopyResponse || response == kSetJournalAsideResponse) {
    // The loop goes on without a window while the files are moved.
    g_application_hold(G_APPLICATION(application));
    self->repairThenStart(application,
                          response == kRestoreCopyResponse ? StoreRepair::restoreCopy : StoreRepair::setJournalAside);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void ShellApplication::repairThenStart(GtkApplication* application, StoreRepair repair) {
  const std::string dataFolder = m_problemDataFolder;
  const std::string copy = m_offeredCopy ? m_offeredCopy->path : std::string();
  m_repairing = std::make_unique<WorkerJob<Result<std::string, std::string>>>(
      [dataFolder, repair, copy] { return repairStore(dataFolder, repair, copy); },
      [this, application, repair, copy](Result<std::string, std::string> repaired) {
        m_repairing.reset();
        if (!repaired) {
          logLine("Failed to setup app: Quillby could not mend its records: %s", repaired.error().c_str());
          showStartProblem(application, {"Quillby cannot start: its records could not be mended.",
                                         repaired.error() + "\nNothing more was changed."});
        } else {
          logLine("quillby: %s; what it replaced is kept in %s",
                  repair == StoreRepair::restoreCopy ? ("put back the copy " + copy).c_str()
                                                     : "set the journal that was not the records' own aside",
                  repaired->c_str());
          m_failureStatus = 0;
          openWindows(application);
        }
        g_application_release(G_APPLICATION(application));
      });
}

void ShellApplication::onLockFileChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
  auto* self = static_cast<ShellApplication*>(data);
  if (event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED && self->m_window) {
    self->m_window->present();
  }
}

void ShellApplication::installDefaultIcon() const {
  // The desktop picks the size it draws: a title bar, a task switcher, a
  // dock each want their own, and a scaled-up 32-pixel cat looks blurred.
  const auto& pixels = m_context.defaultWindowIcon;
  g_autoptr(GBytes) bytes = g_bytes_new(pixels.data(), pixels.size());
  std::vector<GObjectPtr<GdkPixbuf>> icons;
  icons.push_back(GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes, GDK_COLORSPACE_RGB, TRUE, 8, kWindowIconSize, kWindowIconSize, kWindowIconSize * 4)));
  for (const int size : kWindowIconSizes) {
    if (size != kWindowIconSize) icons.push_back(catIconPixbuf(size));
  }
  GList* list = nullptr;
  for (const auto& icon : icons) {
    if (icon) list = g_list_append(list, icon.get());
  }
  gtk_window_set_default_icon_list(list);
  g_list_free(list);
}

int ShellApplication::run() {
  const PackageIdentity& identity = m_context.identity;
  g_set_prgname(identity.packageName.c_str());
  g_set_application_name(identity.productName.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    logLine("error while running the %s application: cannot open the display", identity.productName.c_str());
    return kExitStartFailure;
  }
  installDefaultIcon();

  // A second start of the shipped program brings the open window forward;
  // automation runs stand alone so that they never reach a user's instance.
  const bool standAlone = m_context.build.automation == Automation::allowed &&
                          g_strcmp0(g_getenv(kSingleInstanceVariable), "1") != 0;
  const GApplicationFlags flags = standAlone ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
  m_application = GObjectPtr<GtkApplication>::adopt(
      gtk_application_new(identity.applicationId.c_str(), flags));
  m_activate = SignalConnection(m_application.get(), "activate",
                                G_CALLBACK(&ShellApplication::onActivate), this);
  m_sigterm = SourceHandle(g_unix_signal_add(SIGTERM, &ShellApplication::onStopSignal, this));
  m_sigint = SourceHandle(g_unix_signal_add(SIGINT, &ShellApplication::onStopSignal, this));
  m_sighup = SourceHandle(g_unix_signal_add(SIGHUP, &ShellApplication::onStopSignal, this));
  takeStopSignals();
  addTimerActions();

  if (m_context.build.automation != Automation::allowed &&
      askFirstInstance(identity.applicationId) == FirstInstance::silent) {
    logLine("Failed to setup app: %s is already running, but did not answer within %d seconds",
            identity.productName.c_str(), kFirstInstanceAnswerMs / 1000);
    showNotAnswering();
    return kExitStartFailure;
  }

  g_autoptr(GError) error = nullptr;
  if (!g_application_register(G_APPLICATION(m_application.get()), nullptr, &error)) {
    logLine("error while running the %s application: %s", identity.productName.c_str(), error->message);
    return kExitStartFailure;
  }
  // A start that reached the running instance over the session bus hands
  // it the activation and ends; one that reached no bus checks the lock.
  const bool remote = g_application_get_is_remote(G_APPLICATION(m_application.get()));
  if (!remote) serveTimer();
  if (!remote && m_context.build.automation != Automation::allowed) {
    const Result<InstanceLock, StartProblem> lock = becomeTheOnlyInstance();
    if (lock == InstanceLock::heldByAnother) return 0;
    if (lock == InstanceLock::heldByStopped) {
      logLine("Failed to setup app: %s is already running, but stopped", identity.productName.c_str());
      showNotAnswering();
      return kExitStartFailure;
    }
    if (!lock) {
      // The loop runs only to show why: the dialog ends it when it closes.
      m_startProblem = lock.error();
      m_failureStatus = kExitStartFailure;
    }
  }

  // The program reads no arguments of its own.
  const int status = g_application_run(G_APPLICATION(m_application.get()), 0, nullptr);
  // A check still running when the loop ended is waited for: it never
  // leaves the records half-copied, and its answer no longer matters.
  m_storePreparing.reset();
  m_window.reset();
  return m_failureStatus != 0 ? m_failureStatus : status;
}

void ShellApplication::serveTimer() {
  GApplication* app = G_APPLICATION(m_application.get());
  const char* objectPath = g_application_get_dbus_object_path(app);
  m_timer = std::make_unique<TimerService>(
      g_application_get_dbus_connection(app), objectPath ? objectPath : "/",
      TimerServiceHooks{.toPage =
                            [this](const std::string& type, const std::string& body) {
                              if (m_window) m_window->link().send(type, body);
                            },
                        .show = [this] { showWindow(); },
                        .quit =
                            [this] {
                              if (m_window) m_window->close();
                              else g_application_quit(G_APPLICATION(m_application.get()));
                            },
                        .wake =
                            [this] {
                              if (!m_window) g_application_activate(G_APPLICATION(m_application.get()));
                            },
                        .nowMs = [] { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }});
  m_shortcuts = std::make_unique<GlobalShortcuts>(
      g_application_get_dbus_connection(app), [this](const ShortcutsState&) { sendShortcuts(); },
      [this](const std::string& id) {
        if (const std::optional<TimerCommand> command = commandNamed(id)) m_timer->command(*command);
      });
}

void ShellApplication::sendShortcuts() {
  if (!m_window || !m_shortcuts || !m_shortcuts->state().known) return;
  const ShortcutsState& state = m_shortcuts->state();
  m_window->link().send(page_messages::shortcuts::kName,
                        std::string("{\"portal\":") + (state.portal ? "true" : "false") +
                            ",\"bound\":" + (state.bound ? "true" : "false") + "}");
}

void ShellApplication::listenForShortcuts() {
  m_window->link().on(page_messages::shortcuts_check::kName, [this](const PageMessage&) { sendShortcuts(); });
  m_window->link().on(page_messages::shortcuts_bind::kName, [this](const PageMessage&) {
    if (m_shortcuts) m_shortcuts->bind();
  });
}

void ShellApplication::showUnlessTrayHost() {
  // Hidden, the window comes back only through the status icon: without a
  // host to show the icon it shows at once, so that Quillby is never running
  // out of reach, and so it does when the host goes later (a panel that
  // ends). A host that comes after the window showed for lack of one (a
  // panel that starts after Quillby at login) takes it back into the tray.
  m_trayHost = std::make_unique<TrayHostWatch>(g_application_get_dbus_connection(G_APPLICATION(m_application.get())),
                                               [this](bool present) { followTrayHost(present); });
}

void ShellApplication::followTrayHost(bool present) {
  if (!m_window) return;
  if (!present) {
    if (m_window->visible()) return;
    m_window->present();
    m_shownForNoTrayHost = true;
  } else if (std::exchange(m_shownForNoTrayHost, false)) {
    m_window->hide();
  }
}

void ShellApplication::showWindow() {
  m_shownForNoTrayHost = false;
  if (m_window) m_window->present();
  else g_application_activate(G_APPLICATION(m_application.get()));
}

void ShellApplication::addTimerActions() {
  static const GActionEntry entries[] = {
      {"toggle", &ShellApplication::onTimerAction, nullptr, nullptr, nullptr, {}},
      {"start", &ShellApplication::onTimerAction, nullptr, nullptr, nullptr, {}},
      {"pause", &ShellApplication::onTimerAction, nullptr, nullptr, nullptr, {}},
      {"reset", &ShellApplication::onTimerAction, nullptr, nullptr, nullptr, {}},
      {"skip-break", &ShellApplication::onTimerAction, nullptr, nullptr, nullptr, {}},
      {"extend", &ShellApplication::onTimerAction, "i", nullptr, nullptr, {}},
      // The desktop entry's action: desktop actions take no parameter.
      {"extend-5", &ShellApplication::onTimerAction, nullptr, nullptr, nullptr, {}},
      {"show", &ShellApplication::onTimerAction, nullptr, nullptr, nullptr, {}},
      {"quit", &ShellApplication::onTimerAction, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(m_application.get()), entries, G_N_ELEMENTS(entries), this);
}

void ShellApplication::onTimerAction(GSimpleAction* action, GVariant* parameter, gpointer data) {
  auto* self = static_cast<ShellApplication*>(data);
  const std::string_view name = g_action_get_name(G_ACTION(action));
  if (name == "show") {
    self->showWindow();
  } else if (name == "quit") {
    if (self->m_window) self->m_window->close();
    else g_application_quit(G_APPLICATION(self->m_application.get()));
  } else if (name == "extend-5") {
    if (self->m_timer) self->m_timer->command(TimerCommand::extend, 5);
  } else if (const std::optional<TimerCommand> command = commandNamed(name); command && self->m_timer) {
    const int minutes = parameter ? g_variant_get_int32(parameter) : 0;
    self->m_timer->command(*command, minutes);
  }
}

void ShellApplication::onActivate(GtkApplication* application, gpointer data) {
  auto* self = static_cast<ShellApplication*>(data);
  if (self->m_window) {
    self->m_shownForNoTrayHost = false;
    self->m_window->present();
    return;
  }
  if (self->m_startProblem) {
    showStartProblem(application, *self->m_startProblem);
    self->m_startProblem.reset();
    return;
  }
  // A start already refused (its dialog may be up) opens nothing more.
  if (self->m_failureStatus != 0 || self->m_repairing) return;
  self->openWindows(application);
}

void ShellApplication::openWindows(GtkApplication* application) {
  ShellApplication* self = this;
  for (const WindowSettings& settings : self->m_context.windows) {
    if (!settings.createdAtStart) {
      continue;
    }
    WindowSettings shown = settings;
    // Hidden only at the first start: a later activation asks for the window.
    const bool hidden = std::exchange(self->m_options.hidden, false);
    if (hidden) shown.visible = false;
    MainWindowResult created = MainWindow::create(application, self->m_context, shown);
    if (!created) {
      logLine("Failed to setup app: %s", created.error().error.c_str());
      self->m_failureStatus = kExitStartFailure;
      showStartProblem(application, created.error().problem);
      return;
    }
    self->m_window = std::move(created).value();
    if (self->m_window && self->m_timer) self->m_window->serveTimer(self->m_timer.get());
    if (self->m_window) self->listenForShortcuts();
    if (self->m_window && hidden) self->showUnlessTrayHost();
  }
  if (self->m_window) self->prepareRecordsThenOpenPage(application);
}

gboolean ShellApplication::onStopSignal(gpointer data) {
  // Asked to stop, the program closes its windows as their close buttons
  // do, so the page goes the usual way; a window not yet on screen cannot
  // be closed like that, and then the loop simply ends.
  auto* self = static_cast<ShellApplication*>(data);
  // Nobody is there to answer a question about the focus under way.
  if (self->m_window) self->m_window->stopAsking();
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
