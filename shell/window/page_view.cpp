/*
 * Builds the web view that shows the page, with its data manager, web context and settings, and
 * answers automation sessions where the build allows them. The parts are made in a fixed order,
 * since each is handed to the next: data manager, context, settings, view. The choice between GPU
 * and CPU painting is the one step that outlives the building: a worker thread finds the answer,
 * and a callback applies it to the settings later. The automation handlers hold a plain pointer to
 * the object, so they must be disconnected before it goes.
 */
#include "shell/window/page_view.h"

#include <string_view>

#include "shell/page/app_scheme.h"
#include "shell/window/gpu_compositing.h"

namespace quillby {

namespace {

// Compared as a whole with WebKit's feature identifiers. If none matches, the loop below changes
// nothing and reports nothing, so the throttling would stay on.
constexpr const char* kHiddenPageThrottling = "HiddenPageDOMTimerThrottling";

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

// Runs in the main context that was current when the task was made, not on the worker thread, so
// the settings are changed here. The task holds a reference to them, which keeps them alive even
// if the view has gone by then. Any choice but webkitDefault leaves the policy at NEVER.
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
  // Must be read before the next line overwrites it. If it was ALWAYS, the view starts with NEVER
  // and gets ALWAYS back only when the query answers webkitDefault.
  const WebKitHardwareAccelerationPolicy webkitDefault = webkit_settings_get_hardware_acceleration_policy(settings);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The policy travels as a number inside the pointer, so there is nothing to free.
  g_autoptr(GTask) task = g_task_new(settings, nullptr, onCompositingChosen, GINT_TO_POINTER(webkitDefault));
  // The thread takes its own reference to the task, so the one held here may end with this
  // function. The worker must leave the settings alone and only return a number.
  g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer, GCancellable*) {
    EglRendererQuery query;
    g_task_return_int(running, static_cast<gssize>(gpuCompositingAtStart(query)));
  });
}

GObjectPtr<WebKitSettings> viewSettings(const ApplicationContext& context, const WindowSettings& settings) {
  auto webSettings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new_with_settings(
      "enable-javascript", gboolean{settings.scriptsEnabled},
      "enable-developer-extras", gboolean{context.build.developerTools == DeveloperTools::on},
      "enable-write-console-messages-to-stdout", FALSE,
      "enable-back-forward-navigation-gestures", FALSE,
      nullptr));
  disableHiddenPageThrottling(webSettings.get());
  chooseCompositingInBackground(webSettings.get());
  return webSettings;
}

}  // namespace

// On failure the half-built object is destroyed on return, and the caller gets a log text and a
// user-facing problem.
Result<std::unique_ptr<PageView>, WindowFailure> PageView::create(const ApplicationContext& context,
                                                                 const WindowSettings& settings,
                                                                 const char* dataFolder, const char* cacheFolder) {
  std::unique_ptr<PageView> self(new PageView());
  const bool automation = context.build.automation == Automation::allowed;
  self->m_productName = context.identity.productName;
  self->m_version = context.identity.version;
  self->m_dataManager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", dataFolder, "base-cache-directory", cacheFolder, nullptr));
  self->m_webContext = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(self->m_dataManager.get()));
  if (!self->m_dataManager || !self->m_webContext) {
    return Failure{WindowFailure{"unable to create the web context", windowProblem("its web view could not be made")}};
  }
  WebKitWebContext* webContext = self->m_webContext.get();
  // Registered before the view exists, so that its first load can already use the scheme.
  if (context.build.content.resources) registerAppScheme(webContext, context.build.content.resources);
  if (automation) {
    webkit_web_context_set_automation_allowed(webContext, TRUE);
    self->m_automationStarted = SignalConnection(webContext, "automation-started",
                                                 G_CALLBACK(&PageView::onAutomationStarted), self.get());
  }
  // The view's context, website policies and automation flag can be set only while it is
  // constructed, so all of them are prepared first.
  const GObjectPtr<WebKitSettings> webSettings = viewSettings(context, settings);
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
  if (!self->m_view) {
    return Failure{WindowFailure{"unable to create the window or its web view",
                                 windowProblem("the window or its web view could not be made")}};
  }
  // Only the pointer moves to the caller; the object stays where it is, so the address given to
  // the signal handler remains valid.
  return self;
}

void PageView::endAutomation() {
  m_createWebView.disconnect();
  m_automationStarted.disconnect();
}

// Describes the application to the session by name and version, then listens for its request for a
// view. Only the latest session's connection is kept.
void PageView::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* self = static_cast<PageView*>(data);
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->m_productName.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(self->m_version.major),
                                      static_cast<guint64>(self->m_version.minor),
                                      static_cast<guint64>(self->m_version.patch));
  webkit_automation_session_set_application_info(session, info);
  self->m_createWebView =
      SignalConnection(session, "create-web-view", G_CALLBACK(&PageView::onCreateWebView), self);
}

// Gives the session the existing view instead of a new one, so automation drives the same page the
// user sees.
WebKitWebView* PageView::onCreateWebView(WebKitAutomationSession*, gpointer self) {
  return static_cast<PageView*>(self)->view();
}

}  // namespace quillby
