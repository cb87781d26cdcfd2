// Where the UI layer's files come from: anything that can hand out a file's
// bytes for its path ("/index.html", "/assets/app.js").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillby {

using Bytes = std::vector<std::uint8_t>;

class ResourceSource {
 public:
  virtual ~ResourceSource() = default;
  // The bytes of the file at exactly this path, or nothing when there is no
  // such file or it cannot be read. Must be safe to call from any thread.
  virtual std::optional<Bytes> getResource(std::string_view path) const = 0;
};

}  // namespace quillby
