// libFuzzer target for the request rules over a small bundle: whatever the
// URL, the answer is a 200 carrying one of the table's files, with the
// origin header. The first input byte can instead send the rest to the
// Brotli decoder as a stream, which must never crash or run away.
#include <brotli/encode.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/ui-bundle/answer_request.h"
#include "shell/ui-bundle/ui_bundle.h"

namespace {

using namespace quillby;

Bytes compress(std::string_view text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  Bytes out(size);
  BrotliEncoderCompress(11, 22, BROTLI_MODE_TEXT, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()),
                        &size, out.data());
  out.resize(size);
  return out;
}

struct Fixture {
  std::map<std::string, Bytes> streams;
  std::vector<BundleEntry> entries;
  std::set<std::string> files;
  UiBundle bundle;

  Fixture() {
    const std::map<std::string, std::string> rows = {
        {"/index.html", "<!doctype html><div id=\"root\"></div>"},
        {"/assets/index-Fuzz0001.js", "export const answer = 42;"},
        {"/assets/index-Fuzz0001.css", "body{}"},
        {"/favicon.svg", "<svg/>"},
        {"/about.html", "<p>about</p>"},
        {"/guide/index.html", "<p>guide</p>"},
    };
    for (const auto& [path, text] : rows) {
      streams[path] = compress(text);
      files.insert(text);
    }
    Bytes cut = compress("this row is damaged and never served");
    cut.resize(cut.size() / 2);
    streams["/broken.js"] = cut;
    for (const auto& [path, stream] : streams) entries.push_back({path, stream});
    bundle = {entries, {}};
  }
};

const Fixture& fixture() {
  static const Fixture instance;
  return instance;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 0xB7) {
    const auto decoded = decodeBrotli({data + 1, size - 1});
    check(!decoded || decoded->size() <= (64u << 20));
    return 0;
  }
  const Fixture& f = fixture();
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const AssetResponse response = answerRequest(url, BundleSource(f.bundle));
  check(response.status == 200);
  check(f.files.count(std::string(response.body.begin(), response.body.end())) == 1);
  check(response.headers.size() == 2);
  check(response.headers[0].first == "Content-Type" && response.headers[0].second == response.contentType);
  check(response.headers[1].first == "Access-Control-Allow-Origin" && response.headers[1].second == kAppOrigin);
  return 0;
}
