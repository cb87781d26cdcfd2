// The pixel artwork of the room's furniture, by decoration id.
#pragma once

#include <string_view>
#include <vector>

#include "art/pixel_rect.h"

namespace quillby {

struct Artwork {
  int gridW = 0;  // the artwork's grid, in cells
  int gridH = 0;
  std::vector<PixelRect> rects;  // in painting order
};

// The artwork of a decoration; an empty grid for an id with none.
const Artwork& decorationArt(std::string_view id);

}  // namespace quillby
