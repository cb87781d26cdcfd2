#include "shell/ui-bundle/ui_bundle.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "shell/ui-bundle/answer_request.h"
#include "tests/shell/memory_source.h"

namespace quillby {

// Made at build time from tests/shell/fixture-dist by the same generator as
// the program's own bundle.
const UiBundle& fixtureUiBundle();

namespace {

constexpr const char* kScriptPath = "/assets/index-Fixture1.js";

std::string fixtureFile(std::string_view path) {
  // A file that cannot be opened gives an empty string and no error, so a test that compares
  // contents has to rule out emptiness itself.
  std::ifstream in(std::string(FIXTURE_DIST_DIR) + std::string(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes brotli(std::string_view text) {
  // size goes into the call as the room in out and comes back as the length of the stream, to
  // which out is then cut.
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  Bytes out(size);
  BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// A hand-made table, for rows that the generator would never write.
class HandTable {
 public:
  explicit HandTable(std::map<std::string, Bytes> rows) : m_rows(std::move(rows)) {
    // The loop reads m_rows and not the moved-from parameter, so whatever an entry refers to lives
    // as long as this table. The map also yields its paths sorted, the order that the fixture
    // bundle has.
    for (const auto& [path, data] : m_rows) m_entries.push_back({path, data});
    m_bundle = {m_entries, {}};
  }
  // The reference points into this object, so the table has to stay alive while the bundle is in
  // use.
  const UiBundle& bundle() const { return m_bundle; }

 private:
  std::map<std::string, Bytes> m_rows;
  std::vector<BundleEntry> m_entries;
  UiBundle m_bundle;
};

TEST(UiBundle, HoldsEveryFileOfTheFolderSortedByPath) {
  const UiBundle& bundle = fixtureUiBundle();
  std::vector<std::string> paths;
  for (const BundleEntry& entry : bundle.entries) paths.emplace_back(entry.path);
  // The order is by bytes: .css comes before .js, and /icons.svg before /index.html because c
  // sorts before n.
  EXPECT_EQ(paths, (std::vector<std::string>{"/about.html", "/assets/index-Fixture1.css", kScriptPath,
                                             "/favicon.svg", "/guide/index.html", "/icons.svg", "/index.html"}));
}

TEST(UiBundle, EachRowDecodesToItsFileByteForByte) {
  const BundleSource source(fixtureUiBundle());
  for (const BundleEntry& entry : fixtureUiBundle().entries) {
    SCOPED_TRACE(entry.path);
    const std::string original = fixtureFile(entry.path);
    // Without this, an unreadable fixture file would count as equal to a row that decodes to
    // nothing.
    ASSERT_FALSE(original.empty());
    // Brotli can make a tiny file slightly longer than it was, so up to 7 extra bytes are
    // accepted.
    EXPECT_LT(entry.data.size(), original.size() + 8);
    const auto decoded = source.getResource(entry.path);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(textOf(*decoded), original);
  }
}

TEST(UiBundle, RecordsTheCspHashOfTheDocumentsScript) {
  // sha256 of the fixture script, by `openssl dgst -sha256 -binary | base64`.
  EXPECT_EQ(fixtureUiBundle().scriptHash, "'sha256-FJCvr5vtI0BrQJJx2LjONQpYqVanKpljaNr9HNdd/Jg='");
}

TEST(UiBundle, LooksUpExactPathsOnly) {
  const UiBundle& bundle = fixtureUiBundle();
  for (const BundleEntry& entry : bundle.entries) {
    SCOPED_TRACE(entry.path);
    // Compares addresses: the result has to be the table's own row, not an equal copy of it.
    EXPECT_EQ(findEntry(bundle, entry.path), &entry);
  }
  // Most of these differ from a real path by a slash, a letter, case, a blank or a NUL at the end.
  // The length 12 keeps that NUL, since "/index.html" has 11 characters. "/about" misses here
  // although answerRequest() serves it, because adding .html is not the lookup's work.
  const std::string misses[] = {
      "", "/", "index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "/index.html ",
      std::string("/index.html\0", 12), "/assets", "/assets/", "/about", "/guide", "/zzz", "/"+std::string(5000, 'a'),
  };
  for (const std::string& miss : misses) {
    SCOPED_TRACE(miss.substr(0, 40));
    EXPECT_EQ(findEntry(bundle, miss), nullptr);
    EXPECT_FALSE(BundleSource(bundle).getResource(miss).has_value());
  }
}

TEST(UiBundle, AnswersTheDocumentsRequestsByTheRules) {
  const BundleSource source(fixtureUiBundle());
  const std::string document = fixtureFile("/index.html");
  const std::string script = fixtureFile(kScriptPath);
  // No path or a bare slash means the document, the query and fragment are dropped, and escapes
  // are decoded, so favicon%2Esvg finds /favicon.svg. /about gains .html, /guide/ gains
  // index.html, and a path without a row, such as /room/history, gets the document with status
  // 200.
  const struct {
    const char* url;
    std::string body;
    const char* contentType;
  } cases[] = {
      {"quillby://app", document, "text/html"},
      {"quillby://app/", document, "text/html"},
      {"quillby://app/index.html", document, "text/html"},
      {"quillby://app/index.html?theme=dark#root", document, "text/html"},
      {"quillby://app/assets/index-Fixture1.js", script, "text/javascript"},
      {"quillby://app/assets/index-Fixture1.css", fixtureFile("/assets/index-Fixture1.css"), "text/css"},
      {"quillby://app/favicon%2Esvg", fixtureFile("/favicon.svg"), "image/svg+xml"},
      {"quillby://app/assets%2Findex-Fixture1.js", script, "text/javascript"},
      {"quillby://app/icons.svg", fixtureFile("/icons.svg"), "image/svg+xml"},
      {"quillby://app/about", fixtureFile("/about.html"), "text/html"},
      {"quillby://app/guide/", fixtureFile("/guide/index.html"), "text/html"},
      {"quillby://app/room/history", document, "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const AssetResponse response = answerRequest(c.url, source);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, c.contentType);
    EXPECT_EQ(textOf(response.body), c.body);
    ASSERT_EQ(response.headers.size(), 2u);
    EXPECT_EQ(response.headers[1].first, "Access-Control-Allow-Origin");
    EXPECT_EQ(response.headers[1].second, "quillby://app");
  }
}

TEST(UiBundle, DamagedStreamsCountAsMissing) {
  const Bytes good = brotli("export {};");
  Bytes cut(good.begin(), good.end() - 1);
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes flipped = good;
  // The XOR turns over four bits of the middle byte. Such a stream may still decode to some other
  // text, so it only has to differ from the original.
  flipped[flipped.size() / 2] ^= 0x5a;
  const struct {
    const char* name;
    Bytes stream;
  } cases[] = {
      {"cut short", cut},
      {"stray byte after the end", trailing},
      {"empty", {}},
      {"not brotli", Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"bit flipped", flipped},
  };
  // The undamaged stream has to decode, or a decoder that refuses everything would pass.
  ASSERT_TRUE(decodeBrotli(good).has_value());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decodeBrotli(c.stream);
    EXPECT_TRUE(!decoded.has_value() || textOf(*decoded) != "export {};");
  }
  // These four must be refused outright. The flipped stream is left out by its index, so it has to
  // stay last in the table.
  for (const auto& c : {cases[0], cases[1], cases[2], cases[3]}) {
    EXPECT_FALSE(decodeBrotli(c.stream).has_value()) << c.name;
  }
}

TEST(UiBundle, DecodesStreamsFarLargerThanTheirStoredSize) {
  const std::string big(3'000'000, 'q');
  const Bytes stream = brotli(big);
  // Under 100 bytes for 3,000,000 characters is a ratio above 30,000, so the room for the output
  // cannot be guessed from the stream's length.
  ASSERT_LT(stream.size(), 100u);
  const auto decoded = decodeBrotli(stream);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->size(), big.size());
}

TEST(UiBundle, ACorruptScriptFallsThroughToTheDocument) {
  Bytes corrupt = brotli("export {};");
  // Half a stream does not decode, so the source has nothing for this path and the request goes on
  // to the document. The content type follows what is served, not the .js in the address.
  corrupt.resize(corrupt.size() / 2);
  const HandTable table({{"/assets/app.js", corrupt}, {"/index.html", brotli("<p>doc</p>")}});
  const BundleSource source(table.bundle());
  const AssetResponse response = answerRequest("quillby://app/assets/app.js", source);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.contentType, "text/html");
  EXPECT_EQ(textOf(response.body), "<p>doc</p>");
}

TEST(UiBundle, ATableWithoutTheDocumentGives500) {
  const HandTable table({{"/favicon.svg", brotli("<svg/>")}});
  const BundleSource source(table.bundle());
  const AssetResponse response = answerRequest("quillby://app/missing/page", source);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.contentType, "text/plain");
  // The message names the path asked for, although it is the absent /index.html that leaves
  // nothing to fall back to.
  EXPECT_EQ(textOf(response.body), "asset not found: /missing/page");
  EXPECT_EQ(answerRequest("quillby://app/favicon.svg", source).status, 200);

  const UiBundle empty{};
  EXPECT_EQ(answerRequest("quillby://app/", BundleSource(empty)).status, 500);
}

TEST(UiBundle, HostilePathsOnlyEverNameATableRow) {
  const BundleSource source(fixtureUiBundle());
  const std::string document = fixtureFile("/index.html");
  std::set<std::string> rows;
  for (const BundleEntry& entry : fixtureUiBundle().entries) rows.insert(fixtureFile(entry.path));
  // As an example, %2Findex.html decodes to //index.html, which is no row. The raw NUL is added as
  // a char because a literal read as a C string would end there.
  const std::string urls[] = {
      "quillby://app/../index.html",
      "quillby://app/%2E%2E/%2E%2E/etc/passwd",
      "quillby://app/assets/..%2F..%2Findex.html",
      "quillby://app/%2Findex.html",
      "quillby://app/index.html%00",
      "quillby://app/index.html%00.js",
      std::string("quillby://app/index.html") + '\0' + ".js",
      "quillby://app/%",
      "quillby://app/%%",
      "quillby://app/%G1%1G%-1",
      "quillby://app/%ff%fe%00%01",
      "quillby://app/..\\..\\index.html",
      "quillby://app/" + std::string(200000, 'a'),
      "quillby://app/" + std::string(50000, '/'),
      "quillby://app/" + std::string(30000, '%'),
      "quillby://app/" + [] { std::string s; for (int i = 0; i < 10000; ++i) s += "%2E%2E/"; return s; }(),
      "quillby://",
      "://",
      "",
      "?#",
      "quillby://app?/../../x",
  };
  for (const std::string& url : urls) {
    // Cut to 60 characters, because the longest address runs to over 200,000.
    SCOPED_TRACE(url.substr(0, 60));
    const AssetResponse response = answerRequest(url, source);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(rows.count(textOf(response.body)), 1u);
    // None of these names a row, so each falls back to the document.
    EXPECT_EQ(response.contentType, "text/html");
    EXPECT_EQ(textOf(response.body), document);
  }
}

}  // namespace
}  // namespace quillby
