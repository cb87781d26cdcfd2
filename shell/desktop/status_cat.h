// The status icon's still cat: the chosen breed, sitting, on the icon's small
// dark screen, drawn from the same sprite as the page's cat.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillby {

inline constexpr int kStatusCatGrid = 24;

// The picture as ARGB in network byte order, each cell `scale` × `scale`
// pixels; none for a breed id the catalog does not hold.
std::optional<std::vector<std::uint8_t>> statusCatArgb(std::string_view breedId, int scale);

}  // namespace quillby
