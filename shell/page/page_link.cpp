// Messages between the page and the shell over a script message handler and
// calls into the page.
#include "shell/page/page_link.h"

#include <memory>
#include <utility>

#include "shell/base/shell_log.h"

namespace quillby {

PageLink::PageLink(WebKitWebView* view, std::string origin)
    : m_view(view),
      m_manager(GObjectPtr<WebKitUserContentManager>::retain(webkit_web_view_get_user_content_manager(view))),
      m_origin(std::move(origin)) {
  // Connected before the handler exists, so that no message comes unheard.
  const std::string signal = std::string("script-message-received::") + kPageLinkHandler;
  m_received = SignalConnection(m_manager.get(), signal.c_str(), G_CALLBACK(&PageLink::onScriptMessage), this);
  webkit_user_content_manager_register_script_message_handler(m_manager.get(), kPageLinkHandler);
}

PageLink::~PageLink() {
  if (m_ignoredLog.heldBack() > 0) {
    logLine("quillby: ignored %d more messages from the page", m_ignoredLog.heldBack());
  }
  m_received.disconnect();
  webkit_user_content_manager_unregister_script_message_handler(m_manager.get(), kPageLinkHandler);
}

PageLink::Subscription PageLink::on(std::string type, Handler handler) {
  return m_handlers.on(std::move(type), std::move(handler));
}

bool PageLink::viewIsOwnOrigin() const {
  const char* uri = webkit_web_view_get_uri(m_view);
  if (!uri) return false;
  using OriginPtr = std::unique_ptr<WebKitSecurityOrigin, decltype(&webkit_security_origin_unref)>;
  OriginPtr origin(webkit_security_origin_new_for_uri(uri), &webkit_security_origin_unref);
  if (!origin) return false;
  g_autofree char* text = webkit_security_origin_to_string(origin.get());
  return text && m_origin == text;
}

void PageLink::logIgnored(const std::string& what) {
  // The page is our own, so such a line means a fault worth finding; a page
  // gone wrong may send thousands a second.
  const std::optional<int> heldBack = m_ignoredLog.admit(g_get_monotonic_time());
  if (!heldBack) return;
  if (*heldBack > 0) {
    logLine("quillby: ignored %s (and %d more messages from the page since the last such line)", what.c_str(),
            *heldBack);
  } else {
    logLine("quillby: ignored %s", what.c_str());
  }
}

void PageLink::onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  static_cast<PageLink*>(self)->dispatch(webkit_javascript_result_get_js_value(result));
}

void PageLink::dispatch(JSCValue* message) {
  // The handler is reachable from whatever the view shows; the page stays
  // on its own origin, but a message is still checked against where the
  // view is now.
  if (!viewIsOwnOrigin()) return logIgnored("a message from the page: not from the application's origin");
  const std::optional<std::string> type = PageMessage(message).string("type");
  if (!type) return logIgnored("a message from the page: no type");
  GObjectPtr<JSCValue> body = PageMessage(message).value("body");
  if (!body || !jsc_value_is_object(body.get()) || jsc_value_is_array(body.get())) {
    return logIgnored("a message from the page: no body object");
  }
  // A well-formed message that no feature of this shell handles is dropped
  // without a word: the page may be newer than the shell.
  (void)m_handlers.dispatch(*type, PageMessage(body.get()));
}

void PageLink::send(std::string_view type, std::string_view body) {
  if (!viewIsOwnOrigin()) return;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "type", g_variant_new_take_string(g_strndup(type.data(), type.size())));
  g_variant_builder_add(&arguments, "{sv}", "body", g_variant_new_take_string(g_strndup(body.data(), body.size())));
  webkit_web_view_call_async_javascript_function(
      m_view, "if (typeof window.quillbyShell === 'function') window.quillbyShell(type, body);", -1,
      g_variant_builder_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quillby
