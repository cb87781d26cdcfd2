/*
 * Checks the cat icon that catIconRgba() draws as RGBA bytes at a given size. The tests read
 * single pixels through at() and judge the drawing by its corners, by how many pixels fall into
 * each colour, and by comparing larger sizes with the 32-pixel one.
 */
#include "shell/icon/window_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace quillby {
namespace {

struct Pixel {
  int r, g, b, a;
};

Pixel at(const std::vector<std::uint8_t>& icon, int size, int x, int y) {
  // Rows lie one after another, four bytes to a pixel: at size 32, (16, 0) starts at byte 64 and
  // (0, 16) at byte 2048.
  const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
  return {icon[i], icon[i + 1], icon[i + 2], icon[i + 3]};
}

TEST(CatIcon, WindowIconIs32SquareRgba) {
  EXPECT_EQ(catIconRgba(kWindowIconSize).size(), 4096u);
}

TEST(CatIcon, CornersAreRoundedAndSoftened) {
  const auto icon = catIconRgba(32);
  const std::array<std::array<int, 2>, 4> corners = {{{0, 0}, {31, 0}, {0, 31}, {31, 31}}};
  for (const auto& [x, y] : corners) {
    EXPECT_EQ(at(icon, 32, x, y).a, 0) << x << "," << y;
  }
  // Along the top edge the square fades in: some pixels are neither clear
  // nor solid, and the middle of the edge is solid.
  bool partial = false;
  for (int x = 0; x < 8; ++x) {
    const int alpha = at(icon, 32, x, 0).a;
    partial = partial || (alpha > 0 && alpha < 255);
  }
  EXPECT_TRUE(partial);
  EXPECT_EQ(at(icon, 32, 16, 0).a, 255);
  EXPECT_EQ(at(icon, 32, 16, 16).a, 255);
  EXPECT_EQ(at(icon, 32, 0, 16).a, 255);
}

TEST(CatIcon, ShowsAWhiteCatWithPatchesAndBlueEyesOnDarkGreen) {
  const auto icon = catIconRgba(32);
  int white = 0, orange = 0, dark = 0, blue = 0, green = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const Pixel p = at(icon, 32, x, y);
      // Softened edge pixels are left out, so only solid ones are counted.
      if (p.a != 255) continue;
      if (p.r > 230 && p.g > 230 && p.b > 220) ++white;
      if (p.r > 220 && p.g > 100 && p.g < 170 && p.b < 80) ++orange;
      if (p.r > 40 && p.r < 70 && p.g < 60 && p.b < 60) ++dark;
      if (p.b > 200 && p.r < 120) ++blue;
      if (p.g > p.r + 30 && p.g > p.b + 10 && p.g < 100) ++green;
    }
  }
  // These are lower bounds among 1024 pixels, so a small change to the drawing passes while a lost
  // colour fails.
  EXPECT_GT(white, 150);
  EXPECT_GT(orange, 15);
  EXPECT_GT(dark, 15);
  EXPECT_GE(blue, 4);
  EXPECT_GT(green, 300);
}

TEST(CatIcon, LargerSizesEnlargeTheSameCells) {
  const auto small = catIconRgba(32);
  for (const int size : {128, 256}) {
    SCOPED_TRACE(size);
    const auto large = catIconRgba(size);
    ASSERT_EQ(large.size(), static_cast<std::size_t>(size) * size * 4);
    const int scale = size / 32;
    for (const auto& [x, y] : std::array<std::array<int, 2>, 3>{{{16, 16}, {9, 13}, {8, 5}}}) {
      const Pixel cell = at(small, 32, x, y);
      // Samples the middle of the enlarged cell, away from its neighbours: at size 128 the scale
      // is 4, so cell (9, 13) is read at (38, 54).
      const Pixel enlarged = at(large, size, x * scale + scale / 2, y * scale + scale / 2);
      EXPECT_EQ(cell.r, enlarged.r);
      EXPECT_EQ(cell.g, enlarged.g);
      EXPECT_EQ(cell.b, enlarged.b);
    }
  }
}

TEST(CatIcon, OtherSizesGiveNothing) {
  for (const int size : {0, -32, 31, 48, 100}) {
    EXPECT_TRUE(catIconRgba(size).empty()) << size;
  }
}

}  // namespace
}  // namespace quillby
