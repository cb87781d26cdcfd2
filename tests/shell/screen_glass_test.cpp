#include "shell/window/screen_glass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quillby {
namespace {

// A screen of the size the bezel holds at 480 × 800, in CSS pixels.
constexpr int kWidth = 388;
constexpr int kHeight = 600;

struct Glass {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
  int alpha(int x, int y) const { return static_cast<int>(pixels[y * width + x] >> 24); }
};

Glass paint(int scale) {
  Glass glass{kWidth * scale, kHeight * scale, std::vector<std::uint32_t>(kWidth * scale * kHeight * scale)};
  paintScreenGlass(glass.pixels.data(), glass.width * 4, glass.width, glass.height, scale);
  return glass;
}

TEST(ScreenGlass, ScanLinesRepeatEveryThreeCssPixelsAtEveryScale) {
  // In the middle, where the vignette has faded out: a dark line of #0000002e,
  // its fading edge, and the gap, sampled at each device pixel's centre.
  const struct {
    int scale;
    std::vector<int> rows;
  } cases[] = {
      {1, {46, 23, 0}},
      {2, {46, 46, 35, 12, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const Glass glass = paint(c.scale);
    const int x = glass.width / 2;
    for (int period = 0; period < 3; ++period) {
      const int top = (kHeight / 2 + 3 * period) * c.scale;
      for (std::size_t row = 0; row < c.rows.size(); ++row) {
        EXPECT_NEAR(glass.alpha(x, top + static_cast<int>(row)), c.rows[row], 1) << "row " << row;
      }
    }
  }
}

TEST(ScreenGlass, VignetteDarkensTheEdgesAlikeAndLeavesTheCornersOutside) {
  const Glass glass = paint(1);
  // Rows in a scan line's gap, so that only the vignette shows.
  const int gap = kHeight / 2 + 2;
  const int edge = glass.alpha(0, gap);
  EXPECT_GT(edge, 100);
  EXPECT_LT(edge, 0xa6);
  EXPECT_EQ(glass.alpha(kWidth - 1, gap), edge);
  EXPECT_GT(edge, glass.alpha(30, gap));
  EXPECT_GT(glass.alpha(30, gap), glass.alpha(60, gap));
  EXPECT_EQ(glass.alpha(kWidth / 2, gap), 0);
  // Outside the 14px round corners nothing is drawn; just inside, the glass.
  for (const auto& [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}}) {
    EXPECT_EQ(glass.alpha(x, y), 0) << x << "," << y;
  }
  EXPECT_GT(glass.alpha(4, 4), 100);
}

}  // namespace
}  // namespace quillby
