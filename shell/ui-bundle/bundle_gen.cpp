// Build-time tool: reads the front-end output folder, compresses every file
// as one Brotli stream and writes the C++ source of its UiBundle table,
// sorted by path, with the CSP hash source of the document's script.
// Usage: quillby-bundle-gen <output folder> <source.cpp> <function name>
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int kQuality = 11;
constexpr int kWindowBits = 22;

struct Row {
  std::string path;
  Bytes original;
  Bytes compressed;
};

std::optional<Bytes> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isText(const std::string& path) {
  for (const char* extension : {".html", ".js", ".mjs", ".css", ".svg", ".json", ".txt"}) {
    if (path.ends_with(extension)) return true;
  }
  return false;
}

std::optional<Bytes> compress(const std::string& path, const Bytes& input) {
  std::size_t size = BrotliEncoderMaxCompressedSize(input.size());
  if (size == 0) size = input.size() + 1024;
  Bytes out(size);
  const BrotliEncoderMode mode = isText(path) ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC;
  if (!BrotliEncoderCompress(kQuality, kWindowBits, mode, input.size(), input.data(), &size, out.data())) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

bool decodesTo(const Bytes& stream, const Bytes& expected) {
  Bytes out(expected.size() + 1);
  std::size_t size = out.size();
  return BrotliDecoderDecompress(stream.size(), stream.data(), &size, out.data()) == BROTLI_DECODER_RESULT_SUCCESS &&
         size == expected.size() && std::equal(expected.begin(), expected.end(), out.begin());
}

// The src of the document's first module script, if it names a path.
std::optional<std::string> moduleScriptPath(const std::string& html) {
  std::size_t at = 0;
  while ((at = html.find("<script", at)) != std::string::npos) {
    const std::size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    const std::string tag = html.substr(at, end - at);
    at = end;
    if (tag.find("type=\"module\"") == std::string::npos) continue;
    const std::size_t src = tag.find("src=\"");
    if (src == std::string::npos) continue;
    const std::size_t close = tag.find('"', src + 5);
    if (close == std::string::npos) continue;
    std::string path = tag.substr(src + 5, close - src - 5);
    if (!path.starts_with("/")) path.insert(path.begin(), '/');
    return path;
  }
  return std::nullopt;
}

std::string cspHashSource(const Bytes& script) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestSize = 0;
  EVP_Digest(script.data(), script.size(), digest, &digestSize, EVP_sha256(), nullptr);
  unsigned char base64[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(base64, digest, static_cast<int>(digestSize));
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64), static_cast<std::size_t>(length)) + "'";
}

// A C++ string literal for any bytes; octal escapes never swallow the next
// character the way hex escapes can.
std::string literal(std::string_view text) {
  std::string out = "std::string_view(\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        std::string_view("/._-~+@=,").find(c) != std::string_view::npos) {
      out.push_back(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
  return out + "\", " + std::to_string(text.size()) + ")";
}

std::string generate(const std::vector<Row>& rows, const std::string& scriptHash,
                     const std::string& function, const std::string& folder) {
  std::ostringstream out;
  out << "// Generated at build time by quillby-bundle-gen from " << folder << "; do not edit.\n"
      << "#include \"shell/ui-bundle/ui_bundle.h\"\n\nnamespace quillby {\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << "// " << rows[i].path << ": " << rows[i].original.size() << " bytes, stored in "
        << rows[i].compressed.size() << "\nconstexpr std::uint8_t kData" << i << "[] = {";
    for (std::size_t b = 0; b < rows[i].compressed.size(); ++b) {
      out << (b % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(rows[i].compressed[b]) << ",";
    }
    out << "\n};\n\n";
  }
  if (!rows.empty()) {
    out << "constexpr BundleEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      out << "    {" << literal(rows[i].path) << ", kData" << i << "},\n";
    }
    out << "};\n\n";
  }
  out << "}  // namespace\n\nconst UiBundle& " << function << "() {\n"
      << "  static constexpr UiBundle bundle{\n";
  if (rows.empty()) {
    out << "      .entries = {},\n";
  } else {
    out << "      .entries = kEntries,\n";
  }
  out << "      .scriptHash = " << literal(scriptHash) << ",\n  };\n"
      << "  return bundle;\n}\n\n}  // namespace quillby\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <output folder> <source.cpp> <function name>\n", argv[0]);
    return 2;
  }
  const fs::path folder = argv[1];
  const fs::path output = argv[2];
  const std::string function = argv[3];

  std::vector<Row> rows;
  std::error_code error;
  std::error_code statError;
  if (fs::is_directory(folder, statError)) {
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
      if (!it->is_regular_file()) continue;
      Row row;
      row.path = "/" + fs::relative(it->path(), folder).generic_string();
      const auto bytes = readFile(it->path());
      if (!bytes) {
        std::fprintf(stderr, "cannot read %s\n", it->path().c_str());
        return 1;
      }
      row.original = *bytes;
      rows.push_back(std::move(row));
    }
  } else {
    std::fprintf(stderr, "warning: %s does not exist; the bundle is empty\n", folder.c_str());
  }
  if (error) {
    std::fprintf(stderr, "cannot list %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.path < b.path; });

  for (Row& row : rows) {
    auto compressed = compress(row.path, row.original);
    if (!compressed || !decodesTo(*compressed, row.original)) {
      std::fprintf(stderr, "cannot compress %s\n", row.path.c_str());
      return 1;
    }
    row.compressed = std::move(*compressed);
  }

  std::string scriptHash;
  const auto document = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.path == "/index.html"; });
  if (document != rows.end()) {
    const auto scriptPath = moduleScriptPath(std::string(document->original.begin(), document->original.end()));
    const auto script = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return scriptPath && r.path == *scriptPath; });
    if (script != rows.end()) scriptHash = cspHashSource(script->original);
  }

  const std::string source = generate(rows, scriptHash, function, folder.string());
  const fs::path temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  fs::rename(temporary, output, error);
  if (error) {
    std::fprintf(stderr, "cannot write %s: %s\n", output.c_str(), error.message().c_str());
    return 1;
  }
  return 0;
}
