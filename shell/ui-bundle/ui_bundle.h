// The UI layer's files stored in the executable: a table of paths and Brotli
// streams made at build time, and the resource source that reads from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/ui-bundle/resource_source.h"

namespace quillby {

struct BundleEntry {
  std::string_view path;  // begins with "/", relative to the output folder
  std::span<const std::uint8_t> data;  // the file as one Brotli stream
};

// Made at build time; never changes, so any thread may read it.
struct UiBundle {
  std::span<const BundleEntry> entries;  // sorted by path, no two alike
  // The content-security-policy hash source of the document's script.
  std::string_view scriptHash;
};

// The row with exactly this path, or null. A binary search over a handful of
// sorted rows costs no more than hashing the path for a perfect hash would.
const BundleEntry* findEntry(const UiBundle& bundle, std::string_view path);

// The whole stream decoded into a fresh buffer that starts at the stream's
// own size; nothing when the stream is damaged, cut short or followed by
// stray bytes.
std::optional<Bytes> decodeBrotli(std::span<const std::uint8_t> stream);

// The bundle built into the program from the front-end output folder.
const UiBundle& embeddedUiBundle();

class BundleSource final : public ResourceSource {
 public:
  explicit BundleSource(const UiBundle& bundle) : m_bundle(bundle) {}
  // Decodes the row anew on every call; nothing is cached.
  std::optional<Bytes> getResource(std::string_view path) const override;

 private:
  UiBundle m_bundle;
};

}  // namespace quillby
