// The one window of the application and the web view that fills it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "base/result.h"
#include "shell/base/glib_ptr.h"
#include "shell/context/application_context.h"
#include "shell/desktop/cue_player.h"
#include "shell/desktop/timer_service.h"
#include "shell/page/page_link.h"
#include "shell/window/desktop_countdown.h"
#include "shell/window/desktop_services.h"
#include "shell/window/page_reloader.h"
#include "shell/window/page_view.h"
#include "shell/window/quit_question.h"
#include "shell/window/records_services.h"
#include "shell/window/screen_glass.h"

namespace quillby {

class MainWindow;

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
  void serveTimer(TimerService* service) { m_countdown->serveTimer(service); }
  // Tells the page, once it is up, that the changes the last run could not
  // save were put back.
  void sayUnsavedTakenBack() { m_countdown->sayUnsavedTakenBack(); }

 private:
  MainWindow() = default;

  // The window's own signals, each handled below.
  void connectSignals();
  // The services that the page speaks to, each registering its messages.
  void startServices(GtkApplication* application, const ApplicationContext& context, const std::string& dataFolder);

  static void onViewClose(WebKitWebView* view, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static gboolean onVisibility(GtkWidget* window, GdkEventVisibility* event, gpointer self);
  static void onActiveChanged(GtkWindow* window, GParamSpec* property, gpointer self);
  static gboolean onDelete(GtkWidget* window, GdkEvent* event, gpointer self);
  static gboolean onKeyPress(GtkWidget* window, GdkEventKey* event, gpointer self);
  // Hands the view the keyboard when the window is the active one.
  void keysToPage();

  std::string m_origin;
  std::unique_ptr<PageView> m_page;
  GObjectPtr<GtkWidget> m_window;
  std::unique_ptr<PageLink> m_link;
  std::unique_ptr<ScreenGlass> m_glass;
  std::unique_ptr<QuitQuestion> m_quitQuestion;
  std::unique_ptr<DesktopCountdown> m_countdown;
  std::unique_ptr<DesktopServices> m_desktop;
  std::unique_ptr<RecordsServices> m_records;
  std::unique_ptr<PageReloader> m_reloader;
  std::unique_ptr<PageCues> m_cues;
  // Declared last so that they are disconnected before anything above goes.
  SignalConnection m_viewClose;
  SignalConnection m_decidePolicy;
  SignalConnection m_visibility;
  SignalConnection m_activeChanged;
  SignalConnection m_delete;
  SignalConnection m_keyPress;
};

}  // namespace quillby
