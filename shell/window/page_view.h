// The web view that shows the page, with the web context and the data
// folders behind it, and what a test build's automation asks of it.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "base/result.h"
#include "shell/base/glib_ptr.h"
#include "shell/context/application_context.h"
#include "shell/context/start_problem.h"

namespace quillby {

// Why the window could not be made.
struct WindowFailure {
  // For the log.
  std::string error;
  // What the user is told.
  StartProblem problem;
};

class PageView {
 public:
  // The page's stored entries live in `dataFolder`, WebKit's caches in
  // `cacheFolder`; both are there already.
  static Result<std::unique_ptr<PageView>, WindowFailure> create(const ApplicationContext& context,
                                                                 const WindowSettings& settings,
                                                                 const char* dataFolder, const char* cacheFolder);
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;
  ~PageView() { endAutomation(); }

  GtkWidget* widget() const { return m_view.get(); }
  WebKitWebView* view() const { return WEBKIT_WEB_VIEW(m_view.get()); }
  WebKitWebContext* context() const { return m_webContext.get(); }
  // Automation hands this view over no longer.
  void endAutomation();

 private:
  PageView() = default;
  static void onAutomationStarted(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* onCreateWebView(WebKitAutomationSession* session, gpointer self);

  std::string m_productName;
  Version m_version;
  GObjectPtr<WebKitWebsiteDataManager> m_dataManager;
  GObjectPtr<WebKitWebContext> m_webContext;
  GObjectPtr<GtkWidget> m_view;
  SignalConnection m_automationStarted;
  SignalConnection m_createWebView;
};

}  // namespace quillby
