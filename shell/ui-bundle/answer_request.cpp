// Request answering for the application's own origin.
#include "shell/ui-bundle/answer_request.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quillby {

namespace {

// Returns -1 for anything that is not a hex digit, so that percentDecode can tell a malformed
// escape from the valid digit 0.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in a single pass and never rescans its own output, so "%2541" becomes "%41" and not "A".
// Decoded bytes are copied as they come, with no check that they form valid UTF-8.
std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: in "a%2F" the "%" is at 1 and 1 + 2 < 4 holds, while
    // in "a%2" it fails and the "%" is copied literally.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

struct TypeByExtension {
  std::string_view extension;
  std::string_view contentType;
};

// The script type is the one RFC 9239 names; a module script is refused
// under any type that is not a JavaScript one.
constexpr std::array kContentTypes = {
    TypeByExtension{"html", "text/html"},
    TypeByExtension{"htm", "text/html"},
    TypeByExtension{"js", "text/javascript"},
    TypeByExtension{"mjs", "text/javascript"},
    TypeByExtension{"css", "text/css"},
    TypeByExtension{"svg", "image/svg+xml"},
    TypeByExtension{"woff2", "font/woff2"},
    TypeByExtension{"woff", "font/woff"},
    TypeByExtension{"ttf", "font/ttf"},
    TypeByExtension{"otf", "font/otf"},
    TypeByExtension{"png", "image/png"},
    TypeByExtension{"jpg", "image/jpeg"},
    TypeByExtension{"jpeg", "image/jpeg"},
    TypeByExtension{"gif", "image/gif"},
    TypeByExtension{"webp", "image/webp"},
    TypeByExtension{"ico", "image/x-icon"},
    TypeByExtension{"json", "application/json"},
    TypeByExtension{"map", "application/json"},
    TypeByExtension{"wasm", "application/wasm"},
    TypeByExtension{"txt", "text/plain"},
    TypeByExtension{"mp3", "audio/mpeg"},
    TypeByExtension{"ogg", "audio/ogg"},
    TypeByExtension{"wav", "audio/wav"},
};

constexpr std::string_view kUnknownContentType = "application/octet-stream";

// The type goes both into its own field and into the header list, from one argument, so the two
// cannot disagree.
AssetResponse makeResponse(int status, std::string_view contentType, Bytes body) {
  AssetResponse response;
  response.status = status;
  response.contentType = std::string(contentType);
  response.headers = {
      {"Content-Type", std::string(contentType)},
      {"Access-Control-Allow-Origin", std::string(kAppOrigin)},
  };
  response.body = std::move(body);
  return response;
}

}  // namespace

std::string requestPath(std::string_view url) {
  std::string_view rest = url;
  const std::size_t schemeEnd = url.find("://");
  const std::size_t firstBreak = url.find_first_of("/?#");
  if (schemeEnd != std::string_view::npos && schemeEnd < firstBreak) {
    rest = url.substr(schemeEnd + 3);
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
  }
  // The query and the trailing slash are cut while the text is still encoded, so an escaped "%3F"
  // or a final "%2F" stays part of the path instead of acting as a separator.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (!rest.empty() && rest.back() == '/') {
    rest.remove_suffix(1);
  }
  std::string path = percentDecode(rest);
  // A relative input such as "assets/app.js" gets its leading slash here; an empty path stays
  // empty, which answerRequest takes as a request for the document.
  if (!path.empty() && path.front() != '/') {
    path.insert(path.begin(), '/');
  }
  return path;
}

std::string_view contentTypeFor(std::string_view path) {
  // Only the last segment is searched for a dot, so "/v1.2/readme" has no extension. Without any
  // slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path as the name.
  const std::string_view name = path.substr(path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return kUnknownContentType;
  }
  const std::string extension = lowerAscii(name.substr(dot + 1));
  for (const auto& entry : kContentTypes) {
    if (entry.extension == extension) {
      return entry.contentType;
    }
  }
  return kUnknownContentType;
}

// Tries the path itself, then two guesses at a page, then the document, and stops at the first
// hit. With only "/index.html" in the source, "/settings" misses as "/settings", "/settings.html"
// and "/settings/index.html" and is answered with the document and status 200. Status 500 is left
// for the case where the document is missing too.
AssetResponse answerRequest(std::string_view url, const ResourceSource& source,
                            const DiagnosticSink& sink) {
  std::string path = requestPath(url);
  if (path.empty()) {
    path = std::string(kDocumentPath);
  }

  // Captures path by reference, so path must keep its value from here on: each line names the path
  // first asked for, not the previous fallback.
  const auto announce = [&](std::string_view next) {
    if (sink) {
      std::string line = "Asset `";
      line.append(path).append("` not found; fallback to ").append(next);
      sink(line);
    }
  };

  std::string resolved = path;
  std::optional<Bytes> body = source.getResource(resolved);
  if (!body) {
    resolved = path + ".html";
    announce(resolved);
    body = source.getResource(resolved);
  }
  if (!body) {
    resolved = path + "/index.html";
    announce(resolved);
    body = source.getResource(resolved);
  }
  if (!body) {
    resolved = std::string(kDocumentPath);
    announce(resolved);
    // The document itself was the first path tried when it was asked for.
    if (path != kDocumentPath) {
      body = source.getResource(resolved);
    }
  }
  if (!body) {
    const std::string message = "asset not found: " + path;
    return makeResponse(500, "text/plain", Bytes(message.begin(), message.end()));
  }
  // The type follows the file that was found, not the path requested: "/settings" has no
  // extension, yet the document served for it must go out as text/html.
  return makeResponse(200, contentTypeFor(resolved), std::move(*body));
}

}  // namespace quillby
