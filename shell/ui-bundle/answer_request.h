// How a request of the web view under the application's own origin is
// answered: path clean-up, the single-page-application fallbacks, content
// types and headers. Pure: everything it reads comes in as arguments.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/ui-bundle/resource_source.h"

namespace quillby {

inline constexpr std::string_view kAppScheme = "quillby";
inline constexpr std::string_view kAppOrigin = "quillby://app";
inline constexpr std::string_view kDocumentPath = "/index.html";

struct AssetResponse {
  int status = 200;
  std::string contentType;
  // Every header of the answer, Content-Type included, in sending order.
  std::vector<std::pair<std::string, std::string>> headers;
  Bytes body;
};

// Receives debug-level lines; the shell installs none, so they go nowhere.
using DiagnosticSink = std::function<void(std::string_view)>;

// The path a URL names once its scheme, host, query and fragment are gone,
// a single trailing "/" is dropped and percent-escapes are decoded. A
// malformed escape is kept as it is. The bare origin gives "".
std::string requestPath(std::string_view url);

// The content type for a file path, chosen by its extension.
std::string_view contentTypeFor(std::string_view path);

AssetResponse answerRequest(std::string_view url, const ResourceSource& source,
                            const DiagnosticSink& sink = {});

}  // namespace quillby
