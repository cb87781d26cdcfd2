// One filled rectangle of a pixel sprite. A sprite is an ordered list of
// these on a small grid of square cells; later rectangles paint over earlier
// ones, and cells that no rectangle covers stay transparent.
#pragma once

#include <string>
#include <string_view>

namespace quillby {

// The dark rim colour shared by the cat, the mouse and the room furniture.
inline constexpr std::string_view kOutlineColor = "#1b1023";

struct PixelRect {
  int x = 0;  // column of the leftmost cell, 0 at the left edge
  int y = 0;  // row of the top cell, 0 at the top edge, growing downward
  int w = 1;  // width in cells, at least 1
  int h = 1;  // height in cells, at least 1
  std::string color;  // "#" and six lower-case hexadecimal digits

  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace quillby
