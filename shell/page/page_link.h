// The shell's side of its link with the page. The page's messages arrive
// through the WebKit script message handler "quillby", only from the
// application's own origin, and go to the handler registered for their
// type; messages to the page are calls of a function the page defines.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/page_messages.h"
#include "shell/base/glib_ptr.h"
#include "shell/base/log_throttle.h"
#include "shell/page/page_handlers.h"
#include "shell/page/page_message.h"

namespace quillby {

inline constexpr const char* kPageLinkHandler = "quillby";

class PageLink {
 public:
  using Handler = PageHandlers::Handler;
  using Subscription = PageHandlers::Subscription;

  PageLink(WebKitWebView* view, std::string origin);
  PageLink(const PageLink&) = delete;
  PageLink& operator=(const PageLink&) = delete;
  ~PageLink();

  // Handles one message's bodies, read as its definition says, for as long
  // as the subscription lives; a later handler replaces an earlier one. A
  // body that does not read is left out, with a line in the log.
  template <typename Body>
  [[nodiscard]] Subscription on(const page_messages::Message<Body>& message,
                                std::type_identity_t<std::function<void(const Body&)>> handler) {
    return on(message.name, [this, message, handler = std::move(handler)](const PageMessage& received) {
      const std::optional<Body> body = message.read(received.json());
      if (!body) return logIgnored(std::string("a ") + message.name + " from the page: " + received.jsonExcerpt());
      handler(*body);
    });
  }
  // Hands the page a message; `body` is the JSON text of an object. A page
  // not yet loaded, of another origin, or not listening to `type` gets
  // nothing.
  void send(std::string_view type, std::string_view body);
  template <typename Body>
  void send(const page_messages::Message<Body>& message, const std::type_identity_t<Body>& body) {
    send(message.name, message.write(body));
  }
  // One line in the log for a message of the page that was dropped, at
  // most a few a minute; the next line written counts those held back.
  void logIgnored(const std::string& what);

 private:
  // Handles the page's messages of one type, whatever their bodies.
  [[nodiscard]] Subscription on(std::string type, Handler handler);
  static void onScriptMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                              gpointer self);
  void dispatch(JSCValue* message);
  bool viewIsOwnOrigin() const;

  WebKitWebView* m_view;
  GObjectPtr<WebKitUserContentManager> m_manager;
  std::string m_origin;
  PageHandlers m_handlers;
  LogThrottle m_ignoredLog;
  SignalConnection m_received;
};

}  // namespace quillby
