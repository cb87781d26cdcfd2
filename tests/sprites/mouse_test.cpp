/*
 * Checks the mouse's two-step bob by comparing whole rectangle lists for even and odd frames, then
 * that both positions fit the grid.
 */
#include "sprites/mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillby {
namespace {

TEST(MouseRects, EvenFramesSitHighAndOddFramesOneRowLower) {
  const std::string dark(kOutlineColor);
  const std::vector<PixelRect> high = {
      {2, 3, 6, 3, dark}, {3, 4, 4, 1, "#f6e9d8"}, {0, 2, 2, 1, dark},
      {7, 2, 1, 1, dark}, {6, 4, 1, 1, "#2b2b2b"},
  };
  const std::vector<PixelRect> low = {
      {2, 4, 6, 3, dark}, {3, 5, 4, 1, "#f6e9d8"}, {0, 3, 2, 1, dark},
      {7, 3, 1, 1, dark}, {6, 5, 1, 1, "#2b2b2b"},
  };
  // rects refers to high or low above without copying, so both have to outlive this table.
  const struct {
    int frame;
    const std::vector<PixelRect>& rects;
  } cases[] = {{0, high}, {1, low}, {2, high}, {3, low}, {10, high}, {11, low}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(mouseRects(c.frame), c.rects);
  }
  EXPECT_EQ(mouseRects(), high);
}

TEST(MouseRects, StaysInsideItsGrid) {
  // One even and one odd frame cover both lists; the odd one reaches a row further down.
  for (int frame : {0, 1}) {
    SCOPED_TRACE(frame);
    for (const PixelRect& r : mouseRects(frame)) {
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.w, kMouseGridW);
      EXPECT_LE(r.y + r.h, kMouseGridH);
    }
  }
}

}  // namespace
}  // namespace quillby
