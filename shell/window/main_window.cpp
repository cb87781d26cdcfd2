// The main window: web data folders, web context, settings, view and window.
#include "shell/window/main_window.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>

#include "core/json.h"
#include "core/page_messages.h"
#include "shell/page/app_scheme.h"
#include "shell/window/gpu_compositing.h"
#include "shell/window/navigation_policy.h"
#include "shell/window/page_background.h"
#include "shell/window/screen_glass.h"
#include "shell/window/window_fit.h"
#include "shell/base/shell_log.h"
#include "shell/base/test_gate.h"
#include "shell/base/unique_fd.h"
#include "shell/records/store_check.h"
#include "shell/records/store_watch.h"

namespace quillby {

namespace {

constexpr const char* kHiddenPageThrottling = "HiddenPageDOMTimerThrottling";
// The quit question on the link: the shell asks the page to show it, the
// page says that it does, and says "quit" when the user chose to.
constexpr const char* kQuitQuestionMessage = page_messages::quit_question::kName;
constexpr const char* kQuitQuestionShownMessage = page_messages::quit_question_shown::kName;
constexpr const char* kQuitMessage = page_messages::quit::kName;
constexpr const char* kRecordsWrittenMessage = page_messages::records_written::kName;
constexpr const char* kWriteFailureMessage = page_messages::write_failure::kName;
constexpr std::size_t kLongestMark = page_messages::records_written::kLongestMark;
// How long the end of the program waits for the latest writes to be
// committed: WebKit commits half a second after a write, later on a loaded
// machine.
constexpr int kStoreSettleMs = 3000;

// A minimised window would otherwise run the page's one-second timer every
// two seconds, and the countdown counts timer callbacks.
void disableHiddenPageThrottling(WebKitSettings* settings) {
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  const gsize count = webkit_feature_list_get_length(features);
  for (gsize i = 0; i < count; ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::string_view(webkit_feature_get_identifier(feature)) == kHiddenPageThrottling) {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
  }
}

void onCompositingChosen(GObject* settings, GAsyncResult* result, gpointer webkitDefault) {
  const auto choice = static_cast<GpuCompositing>(g_task_propagate_int(G_TASK(result), nullptr));
  if (choice == GpuCompositing::webkitDefault) {
    webkit_settings_set_hardware_acceleration_policy(
        WEBKIT_SETTINGS(settings), static_cast<WebKitHardwareAccelerationPolicy>(GPOINTER_TO_INT(webkitDefault)));
  }
}

// Where only a software GL driver exists, GPU compositing costs about 100 MB
// more and several times the CPU time for the cat's animation. The view
// paints on the CPU until the driver is known: asking takes most of a second
// where the driver is a software one, and the window need not wait for it.
void chooseCompositingInBackground(WebKitSettings* settings) {
  const WebKitHardwareAccelerationPolicy webkitDefault = webkit_settings_get_hardware_acceleration_policy(settings);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_autoptr(GTask) task = g_task_new(settings, nullptr, onCompositingChosen, GINT_TO_POINTER(webkitDefault));
  g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer, GCancellable*) {
    EglRendererQuery query;
    g_task_return_int(running, static_cast<gssize>(gpuCompositingAtStart(query)));
  });
}

// Today's local date as the backups name their files: 2026-03-07.
std::string localDateKey() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  g_autofree char* text = g_date_time_format(now, "%Y-%m-%d");
  return text ? text : "";
}

// This moment as the backup before a REPLACE is named: 2026-03-07-142501.
std::string localMomentStamp() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  g_autofree char* text = g_date_time_format(now, "%Y-%m-%d-%H%M%S");
  return text ? text : "";
}

// Test builds may name the file that the save dialog would ask for; the
// shipped program always asks.
FileOverrides fileOverrides(bool automation) {
  FileOverrides overrides;
  if (!automation) return overrides;
  if (const char* path = g_getenv(kSaveAsVariable)) overrides.saveAs = path;
  return overrides;
}

// Test builds may write the status icon's count to a file, for a test that
// sets it against the page's clock; the shipped program writes none.
CountdownCounter::Counted statusTrace(bool automation) {
  const char* path = automation ? g_getenv(kStatusTraceVariable) : nullptr;
  if (!path) return {};
  auto trace = std::make_shared<UniqueFd>(::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  return [trace](const CountedStatus& counted) {
    const std::string line = statusTraceLine(counted);
    if (::write(trace->get(), line.data(), line.size()) < 0) return;
  };
}

// Test builds may hold each backup half-way, for a test that watches the
// window while a backup is under way; the shipped program never waits.
DailyBackups::Step backupHold(bool automation) {
  const char* gate = automation ? g_getenv(kBackupGateVariable) : nullptr;
  if (!gate) return {};
  return holdAtPipe(gate);
}

// Test builds may hold each look at the store on its worker, for a test
// that watches the main loop meanwhile; the shipped program never waits.
std::function<void()> storeLookHold(bool automation) {
  const char* gate = automation ? g_getenv(kStoreLookGateVariable) : nullptr;
  if (!gate) return {};
  return [gate = std::string(gate)] {
    (void)g_file_set_contents((gate + "-entered").c_str(), "", 0, nullptr);
    waitAtGate(gate);
  };
}

Failure<WindowFailure> folderFailure(const char* folder) {
  const int error = errno;
  return Failure{WindowFailure{std::string("unable to create the folder ") + folder + ": " + g_strerror(error),
                               folderProblem(error, "Quillby's folder", folder)}};
}

void applyWindowSettings(GtkWindow* window, GtkWidget* view, const WindowSettings& settings) {
  gtk_window_set_title(window, settings.title.c_str());
  // A screen too small for the window's size gets a window that fits its
  // work area, down to the minimum, rather than one whose bottom is off it.
  const Size opening = fittedInnerSize(settings.innerSize, settings.minInnerSize,
                                       openingWorkArea(gtk_widget_get_display(GTK_WIDGET(window))));
  gtk_window_set_default_size(window, opening.width, opening.height);
  // The request sits on the view, which fills the window, so that it bounds
  // the inside of the window and not its frame.
  gtk_widget_set_size_request(view, settings.minInnerSize.width, settings.minInnerSize.height);
  if (settings.maxInnerSize) {
    GdkGeometry hints{};
    hints.max_width = settings.maxInnerSize->width;
    hints.max_height = settings.maxInnerSize->height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MAX_SIZE);
  }
  if (settings.centered) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_resizable(window, settings.resizable);
  gtk_window_set_decorated(window, settings.decorated);
  gtk_window_set_deletable(window, settings.closable);
  gtk_window_set_keep_above(window, settings.alwaysOnTop);
  gtk_window_set_keep_below(window, settings.alwaysOnBottom);
  gtk_window_set_skip_taskbar_hint(window, settings.skipTaskbar);
  gtk_window_set_skip_pager_hint(window, settings.skipTaskbar);
  gtk_window_set_accept_focus(window, settings.focusable);
  gtk_window_set_focus_on_map(window, settings.takesFocus);
  if (settings.onAllWorkspaces) {
    gtk_window_stick(window);
  }
  if (settings.maximized) {
    gtk_window_maximize(window);
  }
  if (settings.fullscreen) {
    gtk_window_fullscreen(window);
  }
}

}  // namespace

MainWindowResult MainWindow::create(GtkApplication* application, const ApplicationContext& context,
                                    const WindowSettings& settings) {
  std::unique_ptr<MainWindow> self(new MainWindow());
  const ContentSettings& content = context.build.content;
  const bool automation = context.build.automation == Automation::allowed;
  self->m_origin = content.origin;
  self->m_productName = context.identity.productName;
  self->m_version = context.identity.version;

  // The page's stored entries live here, under the product's own name, so
  // they stay put whatever the executable is called.
  const char* package = context.identity.packageName.c_str();
  g_autofree char* dataFolder = g_build_filename(g_get_user_data_dir(), package, nullptr);
  g_autofree char* cacheFolder = g_build_filename(g_get_user_cache_dir(), package, nullptr);
  for (const char* folder : {dataFolder, cacheFolder}) {
    if (g_mkdir_with_parents(folder, 0700) != 0) {
      return folderFailure(folder);
    }
  }
  self->m_dataManager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", dataFolder, "base-cache-directory", cacheFolder, nullptr));
  self->m_webContext = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(self->m_dataManager.get()));
  if (!self->m_dataManager || !self->m_webContext) {
    return Failure{WindowFailure{"unable to create the web context", windowProblem("its web view could not be made")}};
  }
  WebKitWebContext* webContext = self->m_webContext.get();
  if (content.resources) {
    registerAppScheme(webContext, content.resources);
  }
  if (automation) {
    webkit_web_context_set_automation_allowed(webContext, TRUE);
    self->m_automationStarted = SignalConnection(
        webContext, "automation-started", G_CALLBACK(&MainWindow::onAutomationStarted), self.get());
  }

  auto webSettings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new_with_settings(
      "enable-javascript", gboolean{settings.scriptsEnabled},
      "enable-developer-extras", gboolean{context.build.developerTools == DeveloperTools::on},
      "enable-write-console-messages-to-stdout", FALSE,
      "enable-back-forward-navigation-gestures", FALSE,
      nullptr));
  disableHiddenPageThrottling(webSettings.get());
  chooseCompositingInBackground(webSettings.get());
  // Sound cues may play before the first key press.
  auto policies = GObjectPtr<WebKitWebsitePolicies>::adopt(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

  // WebKitGTK itself binds no zoom shortcuts, so the page keeps its zoom of 1
  // unless the page asks otherwise.
  self->m_view = GObjectPtr<GtkWidget>::retain(GTK_WIDGET(g_object_new(
      WEBKIT_TYPE_WEB_VIEW,
      "web-context", webContext,
      "settings", webSettings.get(),
      "website-policies", policies.get(),
      "is-controlled-by-automation", gboolean{automation},
      nullptr)));
  self->m_window = GObjectPtr<GtkWidget>::retain(gtk_application_window_new(application));
  if (!self->m_view || !self->m_window) {
    return Failure{WindowFailure{"unable to create the window or its web view",
                                 windowProblem("the window or its web view could not be made")}};
  }
  GtkWindow* window = GTK_WINDOW(self->m_window.get());
  WebKitWebView* view = WEBKIT_WEB_VIEW(self->m_view.get());
  applyWindowSettings(window, self->m_view.get(), settings);
  paintPageBackground(window, view);
  const GlassDrawing glass = ScreenGlass::chosen(automation);
  if (glass != GlassDrawing::byPage) {
    // The glass lies over the view, in a layer of its own.
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), self->m_view.get());
    gtk_container_add(GTK_CONTAINER(window), overlay);
  } else {
    gtk_container_add(GTK_CONTAINER(window), self->m_view.get());
  }

  self->m_viewClose =
      SignalConnection(view, "close", G_CALLBACK(&MainWindow::onViewClose), self.get());
  self->m_decidePolicy =
      SignalConnection(view, "decide-policy", G_CALLBACK(&MainWindow::onDecidePolicy), self.get());
  gtk_widget_add_events(self->m_window.get(), GDK_VISIBILITY_NOTIFY_MASK);
  self->m_visibility = SignalConnection(self->m_window.get(), "visibility-notify-event",
                                        G_CALLBACK(&MainWindow::onVisibility), self.get());
  // A view that was hidden while the window was covered or minimised lost
  // the window's focus, and GTK does not give it back by itself.
  self->m_activeChanged = SignalConnection(self->m_window.get(), "notify::is-active",
                                           G_CALLBACK(&MainWindow::onActiveChanged), self.get());
  self->m_delete = SignalConnection(self->m_window.get(), "delete-event", G_CALLBACK(&MainWindow::onDelete), self.get());
  self->m_keyPress =
      SignalConnection(self->m_window.get(), "key-press-event", G_CALLBACK(&MainWindow::onKeyPress), self.get());
  // The icon is installed under the application id, as is the desktop entry.
  self->m_notifications = std::make_unique<PageNotifications>(
      webContext, view, content.origin,
      NotificationSender{.appName = context.identity.productName,
                         .iconName = context.identity.applicationId,
                         .desktopEntry = context.identity.applicationId},
      [window = self.get()] { window->present(); });
  self->m_link = std::make_unique<PageLink>(view, content.origin);
  self->m_cues = PageCues::listen(*self->m_link, automation);
  if (glass != GlassDrawing::byPage) {
    self->m_glass = std::make_unique<ScreenGlass>(
        GTK_OVERLAY(gtk_widget_get_parent(self->m_view.get())), view, *self->m_link, glass);
  }
  self->listenForQuitAnswers();
  self->showCountdownOnDesktop(application, context.identity, automation);
  // The page decides what a locked screen does to its countdown.
  self->m_screenLock = std::make_unique<ScreenLockWatcher>([link = self->m_link.get()](bool locked) {
    link->send(page_messages::screen_lock::kName, page_messages::screen_lock::write(locked));
  });
  // So does the page with the user's absence; it says when it is worth
  // watching.
  self->m_away = std::make_unique<AwayMonitor>(
      [link = self->m_link.get()](std::string_view type, const std::string& body) { link->send(type, body); });
  self->m_link->on(page_messages::away_watch::kName, [away = self->m_away.get()](const PageMessage& message) {
    if (auto body = page_messages::away_watch::read(message.json())) away->request(*body);
  });
  // Notifications held back during a focus; a record left by a start that
  // ended without putting them back is acted on first.
  g_autofree char* quietRecord = g_build_filename(dataFolder, "quiet-desktop.json", nullptr);
  self->m_quiet = std::make_unique<QuietDesktop>(
      quietRecord, context.identity.applicationId,
      [link = self->m_link.get()](std::string_view type, const std::string& body) { link->send(type, body); });
  self->m_link->on(page_messages::quiet::kName, [quiet = self->m_quiet.get()](const PageMessage& message) {
    if (const std::optional<bool> on = message.boolean(page_messages::quiet::kQuiet)) quiet->want(*on);
  });
  self->m_notifications->setUrgent([quiet = self->m_quiet.get()] { return quiet->holding(); });
  self->m_files = std::make_unique<PageFiles>(
      webContext, view, window, content.origin, fileOverrides(automation),
      [link = self->m_link.get()](const SaveOutcome& outcome) { link->send(kSaveOutcomeMessage, saveOutcomeBody(outcome)); });
  g_autofree char* backupsFolder = g_build_filename(dataFolder, kBackupsFolderName, nullptr);
  self->m_backups = std::make_unique<DailyBackups>(BackupFolder(backupsFolder), backupHold(automation));
  self->m_backups->setOnOutcome([link = self->m_link.get()](const std::string& failure) {
    link->send(page_messages::backup_outcome::kName, page_messages::backup_outcome::write(failure));
  });
  self->m_link->on(kBackupMessage, [backups = self->m_backups.get()](const PageMessage& message) {
    const std::optional<std::string> document = message.string(page_messages::backup::kDocument);
    if (!document) return;
    if (message.boolean(page_messages::backup::kBeforeReplace).value_or(false)) {
      backups->offerBeforeReplace(localMomentStamp(), *document);
    } else {
      backups->offer(localDateKey(), *document);
    }
  });
  self->m_files->offerFolderToImportFrom(backupsFolder);
  self->m_dataFolder = dataFolder;
  self->m_link->on(page_messages::unsaved_records::kName, [window = self.get()](const PageMessage& message) {
    window->m_unsavedDocument = message.string(page_messages::unsaved_records::kDocument).value_or(std::string());
  });

  g_autofree char* unreadableFolder = g_build_filename(dataFolder, kUnreadableFolderName, nullptr);
  self->m_unreadableKeeper = std::make_unique<UnreadableKeeper>(
      unreadableFolder, backupsFolder, dataFolder,
      [link = self->m_link.get()](const std::string& body) { link->send(kUnreadableKeptMessage, body); });
  self->m_link->on(kKeepUnreadableMessage, [keeper = self->m_unreadableKeeper.get()](const PageMessage& message) {
    const std::optional<std::string> key = message.string(page_messages::keep_unreadable::kKey);
    const std::optional<std::string> text = message.string(page_messages::keep_unreadable::kText);
    if (!key || !text) return;
    g_autoptr(GDateTime) now = g_date_time_new_now_local();
    g_autofree char* stamp = g_date_time_format(now, "%Y-%m-%dT%H%M%S");
    keeper->keep(*key, *text, stamp ? stamp : "");
  });

  g_autofree char* storePath = g_build_filename(dataFolder, kStoreFolderName, kStoreFileName, nullptr);
  self->m_storeWatch = std::make_unique<StoreWriteWatcher>(
      std::make_unique<SqliteStoreProbe>(storePath),
      [link = self->m_link.get()](const std::string& body) { link->send(kWriteFailureMessage, body); },
      storeLookHold(automation));
  self->m_link->on(kRecordsWrittenMessage, [watch = self->m_storeWatch.get()](const PageMessage& message) {
    const std::optional<std::string> mark = message.string(page_messages::records_written::kMark);
    if (mark && !mark->empty() && mark->size() <= kLongestMark) watch->written(*mark);
  });

  // SETTINGS' switch for starting with the desktop.
  self->m_autostart = std::make_unique<Autostart>(
      autostartPath(context.identity.applicationId),
      autostartEntry(context.identity.productName, context.identity.description, context.identity.applicationId),
      [link = self->m_link.get()](const AutostartState& state) {
        json::Value body = json::Value::object();
        body.set(page_messages::autostart::kEnabled, json::Value::boolean(state.enabled));
        if (!state.problem.empty()) body.set(page_messages::autostart::kProblem, json::Value::string(state.problem));
        link->send(page_messages::autostart::kName, json::stringify(body));
      });
  self->m_link->on(page_messages::autostart_check::kName,
                   [autostart = self->m_autostart.get()](const PageMessage&) { autostart->check(); });
  self->m_link->on(page_messages::autostart_set::kName, [autostart = self->m_autostart.get()](const PageMessage& message) {
    if (const std::optional<bool> enabled = message.boolean(page_messages::autostart_set::kEnabled)) {
      autostart->set(*enabled);
    }
  });

  self->m_webProcessTerminated = SignalConnection(view, "web-process-terminated",
                                                  G_CALLBACK(&MainWindow::onWebProcessTerminated), self.get());

  // The page is loaded by openPage, once the stored records are known to
  // open: the window need not wait for that.
  self->m_startUri = startUrl(content, settings);
  if (settings.visible) {
    gtk_widget_show_all(self->m_window.get());
    gtk_widget_grab_focus(self->m_view.get());
  }
  return self;
}

MainWindow::~MainWindow() {
  // WebKit's storage process ends with this program, and may end before it
  // has committed the page's latest writes: a change made just before a
  // close was lost so on a loaded machine.
  if (m_storeWatch) m_storeWatch->settle(kStoreSettleMs);
  // The loop has ended: nobody waits for this disk write but the end.
  if (!m_unsavedDocument.empty()) {
    if (const auto kept = keepUnsavedRecords(m_dataFolder, m_unsavedDocument)) {
      logLine("quillby: the changes that were not saved are kept in %s/%s, for the next start", m_dataFolder.c_str(),
              kUnsavedRecordsFileName);
    } else {
      logLine("quillby: the changes that were not saved could not be kept: %s", kept.error().c_str());
    }
  }
  m_screenLock.reset();
  m_autostart.reset();
  m_away.reset();
  m_notifications.reset();
  m_quiet.reset();
  m_desktopStatus.reset();
  m_statusNotifier.reset();
  m_files.reset();
  m_storeWatch.reset();
  m_unreadableKeeper.reset();
  m_cues.reset();
  m_link.reset();
  m_glass.reset();
  m_backups.reset();
  m_reload.remove();
  m_notifications.reset();
  m_createWebView.disconnect();
  m_automationStarted.disconnect();
  m_webProcessTerminated.disconnect();
  m_questionTimer.remove();
  m_keyPress.disconnect();
  m_delete.disconnect();
  m_activeChanged.disconnect();
  m_visibility.disconnect();
  m_decidePolicy.disconnect();
  m_viewClose.disconnect();
  if (m_window) {
    gtk_widget_destroy(m_window.get());
  }
}

void MainWindow::openPage() {
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view.get()), m_startUri.c_str());
}

void MainWindow::present() {
  // A window started hidden has never shown its view.
  if (!gtk_widget_get_visible(m_window.get())) {
    gtk_widget_show_all(m_window.get());
    gtk_widget_grab_focus(m_view.get());
  }
  gtk_window_present(GTK_WINDOW(m_window.get()));
}

void MainWindow::hide() { gtk_widget_hide(m_window.get()); }

bool MainWindow::visible() const { return gtk_widget_get_visible(m_window.get()); }

void MainWindow::showCountdownOnDesktop(GtkApplication* application, const PackageIdentity& identity,
                                        bool automation) {
  // The menu's commands go to the page, which acts on them as on its keys.
  auto command = [this](const char* type) {
    return [this, type] { m_link->send(type, "{}"); };
  };
  GApplication* app = G_APPLICATION(application);
  auto timerCommand = [this](TimerCommand c, int minutes) {
    return [this, c, minutes] {
      if (m_timerService) m_timerService->command(c, minutes);
    };
  };
  m_statusNotifier = std::make_unique<StatusNotifier>(
      app, identity.applicationId, identity.productName,
      StatusCommands{.start = command(page_messages::start::kName),
                     .pause = command(page_messages::pause::kName),
                     .reset = command(page_messages::reset::kName),
                     .extendOne = timerCommand(TimerCommand::extend, 1),
                     .extendFive = timerCommand(TimerCommand::extend, 5),
                     .skipBreak = timerCommand(TimerCommand::skipBreak, 0),
                     .show = [this] { present(); },
                     .quit = [this] { close(); }});
  m_desktopStatus = std::make_unique<DesktopStatus>(*m_statusNotifier);
  m_countdownCounter = std::make_unique<CountdownCounter>(*m_desktopStatus, m_secondTicker, statusTrace(automation));
  m_link->on(page_messages::status::kName, [this](const PageMessage& message) {
    if (const std::optional<CountdownReading> reading = readCountdownReading(message)) {
      m_countdownCounter->take(*reading);
      m_closeGuard.pageHeard();
      const auto count = [&message](const char* field) {
        const std::optional<double> v = message.number(field);
        return v && *v >= 0 && *v <= 1e9 ? static_cast<int>(*v) : 0;
      };
      if (m_timerService) {
        m_timerService->take(reading->status, count(page_messages::status::kStreak),
                             count(page_messages::status::kSessions), m_countdownCounter->readAtMs());
      }
      if (m_tellUnsavedTakenBack) {
        m_tellUnsavedTakenBack = false;
        m_link->send(page_messages::unsaved_taken_back::kName, "{}");
      }
    } else {
      m_link->logIgnored("a status from the page: " + message.jsonExcerpt());
    }
  });
  m_link->on(page_messages::phase_finished::kName, [this](const PageMessage& message) {
    const std::optional<std::string> phase = message.string(page_messages::phase_finished::kPhase);
    if (m_timerService && phase && (*phase == "focus" || *phase == "break")) m_timerService->phaseFinished(*phase);
  });
}

void MainWindow::close() {
  gtk_window_close(GTK_WINDOW(m_window.get()));
}

void MainWindow::stopAsking() {
  m_closeGuard.stopAsking();
  // GTK drops a close of a window while a modal dialog of it holds the
  // input, so a stop signal would go unheard for as long as the dialog is up.
  if (m_files) m_files->closeDialogs();
}

void MainWindow::closeWithoutAsking() {
  m_closeGuard.stopAsking();
  m_questionTimer.remove();
  gtk_window_close(GTK_WINDOW(m_window.get()));
}

void MainWindow::listenForQuitAnswers() {
  m_link->on(kQuitQuestionShownMessage, [this](const PageMessage&) {
    m_closeGuard.pageShowsQuestion();
    m_questionTimer.remove();
  });
  m_link->on(kQuitMessage, [this](const PageMessage&) { closeWithoutAsking(); });
}

gboolean MainWindow::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (self->m_closeGuard.closeRequested() == CloseStep::closeNow) return FALSE;
  // The page draws the question in its own look; a page that does not say
  // it shows it in time is not waited for.
  self->m_link->send(kQuitQuestionMessage, "{}");
  self->m_questionTimer.remove();
  self->m_questionTimer =
      SourceHandle(g_timeout_add(kQuitQuestionAnswerMs, &MainWindow::onQuestionUnanswered, self));
  gtk_window_present(GTK_WINDOW(self->m_window.get()));
  return TRUE;
}

gboolean MainWindow::onQuestionUnanswered(gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->m_questionTimer.remove();
  if (self->m_closeGuard.pageSilent()) self->closeWithoutAsking();
  return G_SOURCE_REMOVE;
}

gboolean MainWindow::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  // Ctrl+Q quits as the close button does; the page never sees it.
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (modifiers == GDK_CONTROL_MASK && gdk_keyval_to_lower(event->keyval) == GDK_KEY_q) {
    static_cast<MainWindow*>(data)->close();
    return TRUE;
  }
  return FALSE;
}

gboolean MainWindow::onVisibility(GtkWidget*, GdkEventVisibility* event, gpointer self) {
  // WebKit stops drawing a view that is not mapped, as it does for a
  // minimised window, but it goes on painting every frame of a window that
  // other windows hide completely. Where the X server tells (no compositing
  // manager redirects the windows), the view is unmapped while nothing of
  // the window can be seen; the page keeps running and draws again when
  // any part of it shows.
  auto* window = static_cast<MainWindow*>(self);
  gtk_widget_set_child_visible(window->m_view.get(), event->state != GDK_VISIBILITY_FULLY_OBSCURED);
  window->keysToPage();
  return FALSE;
}

void MainWindow::onActiveChanged(GtkWindow*, GParamSpec*, gpointer self) {
  static_cast<MainWindow*>(self)->keysToPage();
}

void MainWindow::keysToPage() {
  GtkWindow* window = GTK_WINDOW(m_window.get());
  GtkWidget* view = m_view.get();
  // A dialog of the window's own keeps its keys; so does a view still hidden.
  if (!gtk_window_is_active(window) || !gtk_widget_get_child_visible(view) || gtk_widget_has_focus(view)) return;
  gtk_widget_grab_focus(view);
}

void MainWindow::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  // Without its web process the window keeps its last frame and answers no
  // key. Loading the page again brings back what it had stored; a running
  // countdown starts over, as after a restart.
  auto* window = static_cast<MainWindow*>(self);
  window->m_closeGuard.pageGone();
  if (window->m_crashReloads.reloadAfterCrashAt(g_get_monotonic_time() / 1000)) {
    // WebKit is still taking down the old process when it reports the end;
    // the new one is asked for once that is done.
    window->m_reload = SourceHandle(g_idle_add(&MainWindow::onReload, window));
    return;
  }
  GtkWidget* dialog = gtk_message_dialog_new(
      GTK_WINDOW(window->m_window.get()), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
      "Quillby's screen stopped working.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Quillby stopped");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "It stopped %d times within a minute, so Quillby no longer starts it again. Your records are kept. "
      "Close Quillby and start it again.",
      kMaxReloadsInWindow + 1);
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(dialog);
}

gboolean MainWindow::onReload(gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  window->m_reload.remove();
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(window->m_view.get()), window->m_startUri.c_str());
  return G_SOURCE_REMOVE;
}

void MainWindow::onViewClose(WebKitWebView*, gpointer self) {
  // The page (or an automation session ending) asked to close: close the
  // window the same way its close button does, without a question.
  static_cast<MainWindow*>(self)->closeWithoutAsking();
}

gboolean MainWindow::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const NavigationKind kind =
      type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ? NavigationKind::inView : NavigationKind::newWindow;
  switch (navigationStep(kind, uri, static_cast<MainWindow*>(self)->m_origin)) {
    case NavigationStep::follow: return FALSE;
    case NavigationStep::download: webkit_policy_decision_download(decision); return TRUE;
    case NavigationStep::ignore: break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void MainWindow::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session,
                                     gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->m_productName.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(self->m_version.major),
                                      static_cast<guint64>(self->m_version.minor),
                                      static_cast<guint64>(self->m_version.patch));
  webkit_automation_session_set_application_info(session, info);
  self->m_createWebView = SignalConnection(session, "create-web-view",
                                           G_CALLBACK(&MainWindow::onCreateWebView), self);
}

WebKitWebView* MainWindow::onCreateWebView(WebKitAutomationSession*, gpointer self) {
  return WEBKIT_WEB_VIEW(static_cast<MainWindow*>(self)->m_view.get());
}

}  // namespace quillby
