#include "sprites/mouse.h"

#include <string>

namespace quillby {

std::vector<PixelRect> mouseRects(int frame) {
  const int b = frame % 2 == 1 ? 1 : 0;
  const std::string outline(kOutlineColor);
  // A dark block with a light stripe through its middle row, a two-cell mark
  // to its upper left, a one-cell mark on its top right, and a dark cell over
  // the last cell of the stripe.
  return {
      PixelRect{2, 3 + b, 6, 3, outline},
      PixelRect{3, 4 + b, 4, 1, "#f6e9d8"},
      PixelRect{0, 2 + b, 2, 1, outline},
      PixelRect{7, 2 + b, 1, 1, outline},
      PixelRect{6, 4 + b, 1, 1, "#2b2b2b"},
  };
}

}  // namespace quillby
