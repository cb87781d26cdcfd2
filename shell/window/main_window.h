// The one window of the application and the web view that fills it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "base/result.h"
#include "shell/context/application_context.h"
#include "shell/records/backups.h"
#include "shell/window/close_guard.h"
#include "shell/window/crash_reloads.h"
#include "shell/window/screen_glass.h"
#include "shell/desktop/desktop_status.h"
#include "shell/base/glib_ptr.h"
#include "shell/desktop/notifications.h"
#include "shell/records/page_files.h"
#include "shell/page/page_link.h"
#include "shell/desktop/screen_lock.h"
#include "shell/desktop/away_monitor.h"
#include "shell/desktop/quiet_desktop.h"
#include "shell/context/start_problem.h"
#include "shell/desktop/status_notifier.h"
#include "shell/desktop/timer_service.h"
#include "shell/desktop/autostart.h"
#include "shell/desktop/cue_player.h"
#include "shell/records/store_watch.h"
#include "shell/records/unreadable_keeper.h"

namespace quillby {

class MainWindow;

// Why the window could not be made.
struct WindowFailure {
  // For the log.
  std::string error;
  // What the user is told.
  StartProblem problem;
};

using MainWindowResult = Result<std::unique_ptr<MainWindow>, WindowFailure>;

class MainWindow {
 public:
  // Builds the window, its web data folders and its web view and shows the
  // window; its content waits for openPage.
  static MainWindowResult create(GtkApplication* application, const ApplicationContext& context,
                                 const WindowSettings& settings);

  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  // Loads the page, which opens the stored records.
  void openPage();
  void present();
  // Hidden, the window is out of reach but through the status icon.
  void hide();
  bool visible() const;
  // Closes the window the way its close button does: during a focus the
  // page asks first.
  void close();
  // Every close from now on goes without a question, as a stop signal's;
  // an open file dialog, which would hold back every close while it is up,
  // goes unanswered.
  void stopAsking();
  // Messages to and from the page shown in the window.
  PageLink& link() { return *m_link; }
  // The application's timer service, which every command from outside the
  // window goes through, hears the page's status from here on.
  void serveTimer(TimerService* service) { m_timerService = service; }
  // Tells the page, once it is up, that the changes the last run could not
  // save were put back.
  void sayUnsavedTakenBack() { m_tellUnsavedTakenBack = true; }

 private:
  MainWindow() = default;

  // The status icon and the dock's progress, fed by the page's status.
  void showCountdownOnDesktop(GtkApplication* application, const PackageIdentity& identity, bool automation);

  static void onViewClose(WebKitWebView* view, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void onAutomationStarted(WebKitWebContext* context, WebKitAutomationSession* session,
                                  gpointer self);
  static WebKitWebView* onCreateWebView(WebKitAutomationSession* session, gpointer self);
  static gboolean onVisibility(GtkWidget* window, GdkEventVisibility* event, gpointer self);
  static void onActiveChanged(GtkWindow* window, GParamSpec* property, gpointer self);
  static gboolean onDelete(GtkWidget* window, GdkEvent* event, gpointer self);
  static gboolean onKeyPress(GtkWidget* window, GdkEventKey* event, gpointer self);
  static gboolean onQuestionUnanswered(gpointer self);
  void closeWithoutAsking();
  void listenForQuitAnswers();
  // Hands the view the keyboard when the window is the active one.
  void keysToPage();
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  static gboolean onReload(gpointer self);

  std::string m_origin;
  std::string m_productName;
  Version m_version;
  std::string m_startUri;
  CrashReloads m_crashReloads;
  CloseGuard m_closeGuard;
  GObjectPtr<WebKitWebsiteDataManager> m_dataManager;
  GObjectPtr<WebKitWebContext> m_webContext;
  GObjectPtr<GtkWidget> m_window;
  GObjectPtr<GtkWidget> m_view;
  std::unique_ptr<PageNotifications> m_notifications;
  std::unique_ptr<PageLink> m_link;
  std::unique_ptr<ScreenGlass> m_glass;
  std::unique_ptr<StatusNotifier> m_statusNotifier;
  std::unique_ptr<DesktopStatus> m_desktopStatus;
  GlibSecondTicker m_secondTicker;
  std::unique_ptr<CountdownCounter> m_countdownCounter;
  TimerService* m_timerService = nullptr;
  std::unique_ptr<Autostart> m_autostart;
  std::unique_ptr<PageFiles> m_files;
  std::unique_ptr<DailyBackups> m_backups;
  // Keeps the text of a record the page could not read.
  std::unique_ptr<UnreadableKeeper> m_unreadableKeeper;
  std::unique_ptr<ScreenLockWatcher> m_screenLock;
  std::unique_ptr<AwayMonitor> m_away;
  std::unique_ptr<QuietDesktop> m_quiet;
  std::unique_ptr<StoreWriteWatcher> m_storeWatch;
  std::string m_dataFolder;
  // The records as the page holds them while the store refuses changes;
  // kept in a file if the window goes before the store takes them.
  std::string m_unsavedDocument;
  bool m_tellUnsavedTakenBack = false;
  std::unique_ptr<PageCues> m_cues;
  // Declared last so that they are disconnected before anything above goes.
  SignalConnection m_viewClose;
  SignalConnection m_decidePolicy;
  SignalConnection m_visibility;
  SignalConnection m_activeChanged;
  SignalConnection m_delete;
  SignalConnection m_keyPress;
  SourceHandle m_questionTimer;
  SignalConnection m_webProcessTerminated;
  SourceHandle m_reload;
  SignalConnection m_automationStarted;
  SignalConnection m_createWebView;
};

}  // namespace quillby
