// The hash behind the bundle's perfect-hash lookup, shared by the build-time
// generator and the lookup so that both place every path in the same slot.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillby {

// FNV-1a over the path, started from a seed-dependent basis and folded.
constexpr std::uint64_t bundlePathHash(std::string_view path, std::uint64_t seed) {
  std::uint64_t hash = 14695981039346656037ull ^ (seed * 0x9E3779B97F4A7C15ull);
  for (const char c : path) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 1099511628211ull;
  }
  return hash ^ (hash >> 29);
}

}  // namespace quillby
