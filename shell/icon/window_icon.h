// The application's icon, drawn in code: a white pixel-art cat with orange
// and dark patches and blue eyes on a dark green square with rounded corners.
#pragma once

#include <cstdint>
#include <vector>

namespace quillby {

inline constexpr int kIconGrid = 32;
inline constexpr int kWindowIconSize = kIconGrid;

// The icon as raw RGBA, 4 bytes a pixel, rows from the top, for a size that
// is a whole multiple of the 32-cell grid: the cat is enlarged without
// smoothing and the rounded corners are smoothed at the final size. Any
// other size gives an empty vector.
std::vector<std::uint8_t> catIconRgba(int size);

}  // namespace quillby
