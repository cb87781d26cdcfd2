/*
 * Checks how a request URL becomes an answer: requestPath cuts the URL down to a lookup path, and
 * answerRequest looks that path up in an asset source and builds status, content type, headers and
 * body. The rows come from an in-memory MemorySource, which can also mark a row unreadable and
 * tell which paths were asked for. A path without a readable row goes through a fixed chain of
 * fallbacks that ends at /index.html, and a 500 is expected when that document fails too.
 * contentTypeFor is tested by itself at the end.
 */
#include "shell/ui-bundle/answer_request.h"

#include <gtest/gtest.h>

#include "tests/shell/memory_source.h"

namespace quillby {
namespace {

constexpr std::string_view kDocument = "<!doctype html><div id=\"root\"></div>";
constexpr std::string_view kScript = "export const x = 1;";
constexpr std::string_view kStyle = "body{}";
constexpr std::string_view kIcon = "<svg/>";

// Besides the document, the rows hold one page reachable by adding .html (/about.html) and one
// reachable by adding /index.html (/guide/index.html), so each fallback step has a row that stops
// there. Removing either leaves a step untested.
MemorySource appRows() {
  MemorySource rows;
  rows.add("/index.html", kDocument)
      .add("/assets/index-AbCd1234.js", kScript)
      .add("/assets/index-AbCd1234.css", kStyle)
      .add("/favicon.svg", kIcon)
      .add("/fonts/pixel.woff2", "wOF2")
      .add("/about.html", "<p>about</p>")
      .add("/guide/index.html", "<p>guide</p>");
  return rows;
}

// Gives the value of the first header whose name matches exactly, case included. An absent header
// yields the text "<missing>", which keeps it apart from a header that is present but empty.
std::string header(const AssetResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "<missing>";
}

// The query and fragment go first, then one trailing slash, so "/assets//" keeps one and the bare
// root becomes an empty path. Percent escapes are decoded in either case of hex digit, while a
// malformed or cut one such as "%zz" or "%4" stays as written. The "%00" case gives its length
// explicitly because a string built from a plain literal would end at the NUL. An input without an
// origin still gets a leading slash.
TEST(RequestPath, DropsOriginQueryFragmentAndOneTrailingSlash) {
  const struct {
    const char* url;
    std::string path;
  } cases[] = {
      {"quillby://app", ""},
      {"quillby://app/", ""},
      {"quillby://app?x=1", ""},
      {"quillby://app/index.html", "/index.html"},
      {"quillby://app/index.html?v=2#top", "/index.html"},
      {"quillby://app/index.html#a?b", "/index.html"},
      {"quillby://app/assets/", "/assets"},
      {"quillby://app/assets//", "/assets/"},
      {"quillby://app/favicon%2Esvg", "/favicon.svg"},
      {"quillby://app/favicon%2esvg", "/favicon.svg"},
      {"quillby://app/a%2Fb", "/a/b"},
      {"quillby://app/a%20b", "/a b"},
      {"quillby://app/bad%zzescape", "/bad%zzescape"},
      {"quillby://app/cut%4", "/cut%4"},
      {"quillby://app/end%", "/end%"},
      {"quillby://app/%00", std::string("/\0", 2)},
      {"/index.html?q", "/index.html"},
      {"index.html", "/index.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(requestPath(c.url), c.path);
  }
}

// An empty request path stands for /index.html, so the bare origin must give the same answer as
// the full name.
TEST(AnswerRequest, OriginSlashAndIndexGiveTheDocumentAsHtml) {
  const MemorySource rows = appRows();
  for (const char* url : {"quillby://app", "quillby://app/", "quillby://app/index.html",
                          "quillby://app/index.html?lang=en#main", "quillby://app/?x#y"}) {
    SCOPED_TRACE(url);
    const AssetResponse response = answerRequest(url, rows);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, "text/html");
    EXPECT_EQ(textOf(response.body), kDocument);
  }
}

// The type is checked both in the contentType field and in the header list, since the answer
// carries it twice and the two must agree.
TEST(AnswerRequest, EachResourceComesWithItsContentType) {
  const MemorySource rows = appRows();
  const struct {
    const char* url;
    std::string_view body;
    const char* contentType;
  } cases[] = {
      {"quillby://app/assets/index-AbCd1234.js", kScript, "text/javascript"},
      {"quillby://app/assets/index-AbCd1234.js?v=1#x", kScript, "text/javascript"},
      {"quillby://app/assets/index-AbCd1234.js/", kScript, "text/javascript"},
      {"quillby://app/assets/index-AbCd1234.css", kStyle, "text/css"},
      {"quillby://app/favicon.svg", kIcon, "image/svg+xml"},
      {"quillby://app/favicon%2Esvg", kIcon, "image/svg+xml"},
      {"quillby://app/fonts/pixel.woff2", "wOF2", "font/woff2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const AssetResponse response = answerRequest(c.url, rows);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, c.contentType);
    EXPECT_EQ(header(response, "Content-Type"), c.contentType);
    EXPECT_EQ(textOf(response.body), c.body);
  }
}

// For /guide the lookups are /guide, /guide.html and then /guide/index.html, which exists. A path
// that fails all of these gets the document with status 200, even if it looks like a script:
// /assets/missing.js is answered as text/html.
TEST(AnswerRequest, MissingPathsTryHtmlThenIndexThenTheDocument) {
  const MemorySource rows = appRows();
  const struct {
    const char* url;
    std::string_view body;
  } cases[] = {
      {"quillby://app/about", "<p>about</p>"},
      {"quillby://app/guide", "<p>guide</p>"},
      {"quillby://app/guide/", "<p>guide</p>"},
      {"quillby://app/history/today", kDocument},
      {"quillby://app/assets/missing.js", kDocument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const AssetResponse response = answerRequest(c.url, rows);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, "text/html");
    EXPECT_EQ(textOf(response.body), c.body);
  }
}

TEST(AnswerRequest, AnnouncesEachFallbackOnTheSink) {
  const MemorySource rows = appRows();
  std::vector<std::string> lines;
  // Each line is copied into a string of its own, so the check does not depend on how long the
  // view passed to the sink stays valid.
  answerRequest("quillby://app/room/sofa", rows, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Asset `/room/sofa` not found; fallback to /room/sofa.html",
                       "Asset `/room/sofa` not found; fallback to /room/sofa/index.html",
                       "Asset `/room/sofa` not found; fallback to /index.html",
                   }));
  // Four lookups go with three lines: the first lookup is the request itself and is not announced
  // as a fallback.
  EXPECT_EQ(rows.asked(), (std::vector<std::string>{"/room/sofa", "/room/sofa.html",
                                                    "/room/sofa/index.html", "/index.html"}));

  lines.clear();
  answerRequest("quillby://app/favicon.svg", rows, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_TRUE(lines.empty());
}

TEST(AnswerRequest, EveryAnswerCarriesTheOriginHeaderAndNoContentPolicy) {
  const MemorySource rows = appRows();
  // An empty source makes each of these requests fail, so the same header rules are checked on
  // error answers as well as on good ones.
  const MemorySource empty;
  for (const auto* source : {&rows, &empty}) {
    for (const char* url : {"quillby://app/", "quillby://app/favicon.svg", "quillby://app/x/y"}) {
      SCOPED_TRACE(url);
      const AssetResponse response = answerRequest(url, *source);
      EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "quillby://app");
      EXPECT_EQ(header(response, "Content-Type"), response.contentType);
      EXPECT_EQ(header(response, "Content-Security-Policy"), "<missing>");
      // Exactly two headers are allowed, so adding another one to the answers needs a change here.
      EXPECT_EQ(response.headers.size(), 2u);
    }
  }
}

TEST(AnswerRequest, UnreadableRowFallsThroughToTheDocument) {
  MemorySource rows = appRows();
  // The row is still listed but cannot be read, and must be treated like a missing one. The type
  // must then be that of the document served, not that of the .js path requested.
  rows.breakRow("/assets/index-AbCd1234.js");
  const AssetResponse response = answerRequest("quillby://app/assets/index-AbCd1234.js", rows);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.contentType, "text/html");
  EXPECT_EQ(textOf(response.body), kDocument);
}

// The error text names the requested path, not the last fallback tried: "/a/b?q" is reported as
// /a/b. For the bare origin the path is empty, and the text names /index.html instead.
TEST(AnswerRequest, FailsWith500OnlyWhenTheDocumentCannotBeProduced) {
  MemorySource broken = appRows();
  broken.breakRow("/index.html");
  MemorySource withoutDocument;
  withoutDocument.add("/favicon.svg", kIcon);
  const struct {
    const char* name;
    const MemorySource* source;
    const char* url;
    const char* body;
  } cases[] = {
      {"unreadable document", &broken, "quillby://app/", "asset not found: /index.html"},
      {"no document, missing path", &withoutDocument, "quillby://app/a/b?q", "asset not found: /a/b"},
      {"no document, bare origin", &withoutDocument, "quillby://app", "asset not found: /index.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AssetResponse response = answerRequest(c.url, *c.source);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.contentType, "text/plain");
    EXPECT_EQ(textOf(response.body), c.body);
  }
  // A row that exists is still served without a document.
  EXPECT_EQ(answerRequest("quillby://app/favicon.svg", withoutDocument).status, 200);
}

// Only a dot in the last path segment counts, so /dir.d/noext has no extension and gets the
// general binary type.
TEST(ContentTypeFor, FollowsTheExtensionWhateverItsCase) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},   {"/a/B.HTML", "text/html"},
      {"/app.js", "text/javascript"}, {"/app.mjs", "text/javascript"},
      {"/s.css", "text/css"},         {"/i.svg", "image/svg+xml"},
      {"/f.woff2", "font/woff2"},     {"/m.wasm", "application/wasm"},
      {"/noext", "application/octet-stream"},
      {"/dir.d/noext", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(contentTypeFor(c.path), c.type);
  }
}

}  // namespace
}  // namespace quillby
