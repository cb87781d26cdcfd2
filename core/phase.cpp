/*
 * Turns phases into words and words into phases through one table, so both directions agree.
 */
#include "core/phase.h"

#include <array>
#include <utility>

namespace quillby {

namespace {

constexpr std::array<std::pair<Phase, std::string_view>, 3> kWords{{
    {Phase::ready, "ready"},
    {Phase::focus, "focus"},
    {Phase::breakTime, "break"},
}};

}  // namespace

std::string_view phaseWord(Phase phase) {
  for (const auto& [p, word] : kWords) {
    if (p == phase) return word;
  }
  // A value outside the enum falls back to "ready", the first pair.
  return kWords[0].second;
}

std::optional<Phase> phaseNamed(std::string_view word) {
  for (const auto& [p, w] : kWords) {
    if (w == word) return p;
  }
  return std::nullopt;
}

}  // namespace quillby
