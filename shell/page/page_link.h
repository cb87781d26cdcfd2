// The shell's side of its link with the page. The page's messages arrive
// through the WebKit script message handler "quillby", only from the
// application's own origin, and go to the handler registered for their
// type; messages to the page are calls of a function the page defines.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/base/glib_ptr.h"
#include "shell/base/log_throttle.h"
#include "shell/page/page_message.h"

namespace quillby {

inline constexpr const char* kPageLinkHandler = "quillby";

class PageLink {
 public:
  using Handler = std::function<void(const PageMessage&)>;

  PageLink(WebKitWebView* view, std::string origin);
  PageLink(const PageLink&) = delete;
  PageLink& operator=(const PageLink&) = delete;
  ~PageLink();

  // Handles the page's messages of one type; a later handler replaces an
  // earlier one, and an empty one drops the type.
  void on(std::string type, Handler handler);
  // Hands the page a message; `body` is the JSON text of an object. A page
  // not yet loaded, of another origin, or not listening to `type` gets
  // nothing.
  void send(std::string_view type, std::string_view body);
  // One line in the log for a message of the page that was dropped, at
  // most a few a minute; the next line written counts those held back.
  void logIgnored(const std::string& what);

 private:
  static void onScriptMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                              gpointer self);
  void dispatch(JSCValue* message);
  bool viewIsOwnOrigin() const;

  WebKitWebView* m_view;
  GObjectPtr<WebKitUserContentManager> m_manager;
  std::string m_origin;
  std::map<std::string, Handler, std::less<>> m_handlers;
  LogThrottle m_ignoredLog;
  SignalConnection m_received;
};

}  // namespace quillby
