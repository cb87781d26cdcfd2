// The two-frame mouse that the hunting cat chases, on a 10 x 8 grid.
#pragma once

#include <vector>

#include "art/pixel_rect.h"

namespace quillby {

inline constexpr int kMouseGridW = 10;
inline constexpr int kMouseGridH = 8;

// Five rectangles; on odd frames the whole mouse sits one row lower.
std::vector<PixelRect> mouseRects(int frame = 0);

}  // namespace quillby
