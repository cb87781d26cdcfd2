// The icon's pixel map and its rendering at whole multiples of its grid.
#include "shell/icon/window_icon.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quillby {

namespace {

// Rows of the 32 x 32 cell map; each letter names a colour below.
constexpr std::array<std::string_view, kIconGrid> kCatMap = {
    "................................",
    "................................",
    "................................",
    "......KK................KK......",
    "......KOK..............KDK......",
    "......KOOK............KDDK......",
    "......KOpOK..........KDpDK......",
    "......KOppOKKKKKKKKKKDppDK......",
    ".....KOOppOOWWWWWWWWDDppDDK.....",
    ".....KOOOOOWWWWWWWWWWDDDDDK.....",
    "....KOOOOWWWWWWWWWWWWWWDDDDK....",
    "....KOOWWWWWWWWWWWWWWWWWWDDK....",
    "....KWWWKKKWWWWWWWWWWKKKWWWK....",
    "....KWWKBBbKWWWWWWWWKbBBKWWK....",
    "....KWWKBbbKWWWWWWWWKbbBKWWK....",
    "....KWWWKKKWWWWWWWWWWKKKWWWK....",
    "....KWwWWWWWWWWPPWWWWWWWWwWK....",
    ".....KWwWWWWWWWWWWWWWWWWwWK.....",
    ".....KWWwWWWWWKWWKWWWWWwWWK.....",
    "......KWWWWWWWWKKWWWWWWWWK......",
    ".......KKWWWWWWWWWWWWWWKK.......",
    ".........KKKWWWWWWWWKKK.........",
    "........KOOKKKKKKKKKKDDK........",
    ".......KOOOOWWWWWWWWDDDDK.......",
    "......KOOOOWWWWWWWWWWDDDDK......",
    "......KOOWWWWWWWWWWWWWWDDK......",
    "......KWWWWWWWWWWWWWWWWWWK......",
    "......KWWWKWWWWWWWWWWKWWWK......",
    "......KWWWKWWWWWWWWWWKWWWK......",
    ".......KKKKKKKKKKKKKKKKKK.......",
    "................................",
    "................................",
};

struct Rgb {
  std::uint8_t r, g, b;
};

Rgb colorOf(char cell) {
  switch (cell) {
    case 'K': return {0x14, 0x1c, 0x16};  // outline
    case 'W': return {0xf6, 0xf4, 0xee};  // white fur
    case 'w': return {0xd8, 0xd4, 0xcc};  // shaded fur
    case 'O': return {0xf2, 0x8c, 0x28};  // orange patch
    case 'D': return {0x3b, 0x32, 0x2e};  // dark patch
    case 'B': return {0x5c, 0xc8, 0xff};  // eye
    case 'b': return {0x1c, 0x5a, 0xb4};  // pupil
    case 'P':                             // nose
    case 'p': return {0xf4, 0x8f, 0xb1};  // inside of the ears
    default: return {0x1f, 0x4d, 0x33};   // dark green square
  }
}

constexpr int kCornerRadiusCells = 6;
constexpr int kSamplesPerAxis = 4;

// The share of a pixel that lies inside the rounded square, by sampling it
// on a small grid; this is what softens the corners.
double squareCoverage(int x, int y, int size, double radius) {
  int inside = 0;
  for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
    for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
      const double px = x + (sx + 0.5) / kSamplesPerAxis;
      const double py = y + (sy + 0.5) / kSamplesPerAxis;
      const double cx = std::clamp(px, radius, size - radius);
      const double cy = std::clamp(py, radius, size - radius);
      if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius) {
        ++inside;
      }
    }
  }
  return static_cast<double>(inside) / (kSamplesPerAxis * kSamplesPerAxis);
}

}  // namespace

std::vector<std::uint8_t> catIconRgba(int size) {
  if (size <= 0 || size % kIconGrid != 0) {
    return {};
  }
  const int scale = size / kIconGrid;
  const double radius = static_cast<double>(kCornerRadiusCells * scale);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  std::size_t at = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Rgb color = colorOf(kCatMap[y / scale][x / scale]);
      const double coverage = squareCoverage(x, y, size, radius);
      pixels[at++] = color.r;
      pixels[at++] = color.g;
      pixels[at++] = color.b;
      pixels[at++] = static_cast<std::uint8_t>(coverage * 255.0 + 0.5);
    }
  }
  return pixels;
}

}  // namespace quillby
