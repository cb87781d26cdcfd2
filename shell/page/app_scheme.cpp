// Turns an answerRequest result into a WebKit scheme response.
#include "shell/page/app_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "shell/base/glib_ptr.h"
#include "shell/ui-bundle/answer_request.h"

namespace quillby {

namespace {

using SourceHolder = std::shared_ptr<const ResourceSource>;

const char* reasonPhrase(int status) {
  return status == 200 ? "OK" : "Internal Server Error";
}

void answerSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  // The shared pointer allocated in registerAppScheme, borrowed for the length of this call.
  const auto& resources = *static_cast<const SourceHolder*>(data);
  AssetResponse answer = answerRequest(webkit_uri_scheme_request_get_uri(request), *resources);

  // The bytes move into GLib's ownership without a copy.
  auto* body = new Bytes(std::move(answer.body));
  // The bytes point into the vector, so it lives on the heap and is deleted only when the last
  // reference goes. The stream holds its own reference, which keeps the body alive after this
  // function returns and its own is released.
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<Bytes*>(owned); }, body);
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));

  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                        reasonPhrase(answer.status));
  webkit_uri_scheme_response_set_content_type(response.get(), answer.contentType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Appending, unlike replacing, keeps each value when a header name occurs more than once.
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // The response takes over the headers.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

// The context owns the heap-allocated holder and frees it through the last callback, so the source
// lives at least as long as the registration.
void registerAppScheme(WebKitWebContext* context, std::shared_ptr<const ResourceSource> resources) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), &answerSchemeRequest, new SourceHolder(std::move(resources)),
      [](gpointer holder) { delete static_cast<SourceHolder*>(holder); });
  // Marking the scheme secure keeps WebKit from treating its resources as insecure content, and
  // marking it CORS-enabled lets cross-origin requests be made to it under the CORS rules.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace quillby
