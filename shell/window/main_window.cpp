// The main window: the window around the page's view, its signals, and the
// services the page speaks to.
#include "shell/window/main_window.h"

#include <cerrno>
#include <string_view>

#include "shell/window/navigation_policy.h"
#include "shell/window/page_background.h"
#include "shell/window/window_fit.h"

namespace quillby {

namespace {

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

  // The page's stored entries live here, under the product's own name, so
  // they stay put whatever the executable is called.
  const char* package = context.identity.packageName.c_str();
  g_autofree char* dataFolder = g_build_filename(g_get_user_data_dir(), package, nullptr);
  g_autofree char* cacheFolder = g_build_filename(g_get_user_cache_dir(), package, nullptr);
  for (const char* folder : {dataFolder, cacheFolder}) {
    if (g_mkdir_with_parents(folder, 0700) != 0) return folderFailure(folder);
  }
  auto page = PageView::create(context, settings, dataFolder, cacheFolder);
  if (!page) return Failure{page.error()};
  self->m_page = std::move(*page);
  self->m_window = GObjectPtr<GtkWidget>::retain(gtk_application_window_new(application));
  if (!self->m_window) {
    return Failure{WindowFailure{"unable to create the window or its web view",
                                 windowProblem("the window or its web view could not be made")}};
  }
  GtkWindow* window = GTK_WINDOW(self->m_window.get());
  WebKitWebView* view = self->m_page->view();
  applyWindowSettings(window, self->m_page->widget(), settings);
  paintPageBackground(window, view);
  const GlassDrawing glass = ScreenGlass::chosen(automation);
  if (glass != GlassDrawing::byPage) {
    // The glass lies over the view, in a layer of its own.
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), self->m_page->widget());
    gtk_container_add(GTK_CONTAINER(window), overlay);
  } else {
    gtk_container_add(GTK_CONTAINER(window), self->m_page->widget());
  }
  self->connectSignals();
  self->m_link = std::make_unique<PageLink>(view, content.origin);
  self->m_cues = PageCues::listen(*self->m_link, automation);
  if (glass != GlassDrawing::byPage) {
    self->m_glass = std::make_unique<ScreenGlass>(
        GTK_OVERLAY(gtk_widget_get_parent(self->m_page->widget())), view, *self->m_link, glass);
  }
  self->startServices(application, context, dataFolder);
  // The page is loaded by openPage, once the stored records are known to
  // open: the window need not wait for that.
  self->m_reloader = std::make_unique<PageReloader>(view, window, startUrl(content, settings),
                                                    [quit = self->m_quitQuestion.get(), countdown = self->m_countdown.get()] {
                                                      quit->pageGone();
                                                      countdown->pageGone();
                                                    });
  if (settings.visible) {
    gtk_widget_show_all(self->m_window.get());
    gtk_widget_grab_focus(self->m_page->widget());
  }
  return self;
}

void MainWindow::connectSignals() {
  WebKitWebView* view = m_page->view();
  GtkWidget* window = m_window.get();
  m_viewClose = SignalConnection(view, "close", G_CALLBACK(&MainWindow::onViewClose), this);
  m_decidePolicy = SignalConnection(view, "decide-policy", G_CALLBACK(&MainWindow::onDecidePolicy), this);
  gtk_widget_add_events(window, GDK_VISIBILITY_NOTIFY_MASK);
  m_visibility = SignalConnection(window, "visibility-notify-event", G_CALLBACK(&MainWindow::onVisibility), this);
  // A view that was hidden while the window was covered or minimised lost
  // the window's focus, and GTK does not give it back by itself.
  m_activeChanged = SignalConnection(window, "notify::is-active", G_CALLBACK(&MainWindow::onActiveChanged), this);
  m_delete = SignalConnection(window, "delete-event", G_CALLBACK(&MainWindow::onDelete), this);
  m_keyPress = SignalConnection(window, "key-press-event", G_CALLBACK(&MainWindow::onKeyPress), this);
}

void MainWindow::startServices(GtkApplication* application, const ApplicationContext& context,
                               const std::string& dataFolder) {
  const bool automation = context.build.automation == Automation::allowed;
  PageLink& link = *m_link;
  m_quitQuestion = std::make_unique<QuitQuestion>(link, [this] { gtk_window_close(GTK_WINDOW(m_window.get())); });
  m_countdown = std::make_unique<DesktopCountdown>(
      link, application, context.identity, automation,
      DesktopCountdown::Hooks{.present = [this] { present(); },
                              .close = [this] { close(); },
                              .pageHeard = [this] { m_quitQuestion->pageHeard(); }});
  m_desktop = std::make_unique<DesktopServices>(link, m_page->context(), m_page->view(), context, dataFolder,
                                                [this] { present(); });
  m_records = std::make_unique<RecordsServices>(link, RecordsPlaces{.context = m_page->context(),
                                                                    .view = m_page->view(),
                                                                    .window = GTK_WINDOW(m_window.get()),
                                                                    .origin = context.build.content.origin,
                                                                    .dataFolder = dataFolder,
                                                                    .automation = automation});
}

MainWindow::~MainWindow() {
  // The records go first: their end waits for the store's latest writes.
  m_records.reset();
  m_desktop.reset();
  // Before the owners its end of the web process tells.
  m_reloader.reset();
  m_countdown.reset();
  m_cues.reset();
  m_link.reset();
  m_glass.reset();
  if (m_page) m_page->endAutomation();
  m_keyPress.disconnect();
  m_delete.disconnect();
  m_activeChanged.disconnect();
  m_visibility.disconnect();
  m_decidePolicy.disconnect();
  m_viewClose.disconnect();
  // The signals above may ask it until they go.
  m_quitQuestion.reset();
  if (m_window) gtk_widget_destroy(m_window.get());
}

void MainWindow::openPage() { m_reloader->load(); }

void MainWindow::present() {
  // A window started hidden has never shown its view.
  if (!gtk_widget_get_visible(m_window.get())) {
    gtk_widget_show_all(m_window.get());
    gtk_widget_grab_focus(m_page->widget());
  }
  gtk_window_present(GTK_WINDOW(m_window.get()));
}

void MainWindow::hide() { gtk_widget_hide(m_window.get()); }

bool MainWindow::visible() const { return gtk_widget_get_visible(m_window.get()); }

void MainWindow::close() { gtk_window_close(GTK_WINDOW(m_window.get())); }

void MainWindow::stopAsking() {
  m_quitQuestion->stopAsking();
  // GTK drops a close of a window while a modal dialog of it holds the
  // input, so a stop signal would go unheard for as long as the dialog is up.
  if (m_records) m_records->closeDialogs();
}

gboolean MainWindow::onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  if (self->m_quitQuestion->closeGoesAhead()) return FALSE;
  gtk_window_present(GTK_WINDOW(self->m_window.get()));
  return TRUE;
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
  gtk_widget_set_child_visible(window->m_page->widget(), event->state != GDK_VISIBILITY_FULLY_OBSCURED);
  window->keysToPage();
  return FALSE;
}

void MainWindow::onActiveChanged(GtkWindow*, GParamSpec*, gpointer self) {
  static_cast<MainWindow*>(self)->keysToPage();
}

void MainWindow::keysToPage() {
  GtkWindow* window = GTK_WINDOW(m_window.get());
  GtkWidget* view = m_page->widget();
  // A dialog of the window's own keeps its keys; so does a view still hidden.
  if (!gtk_window_is_active(window) || !gtk_widget_get_child_visible(view) || gtk_widget_has_focus(view)) return;
  gtk_widget_grab_focus(view);
}

void MainWindow::onViewClose(WebKitWebView*, gpointer self) {
  // The page (or an automation session ending) asked to close: close the
  // window the same way its close button does, without a question.
  static_cast<MainWindow*>(self)->m_quitQuestion->closeWithoutAsking();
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

}  // namespace quillby
