// The breed's idle cat on a rounded dark square.
#include "shell/desktop/status_cat.h"

#include <array>
#include <string>

#include "shell/desktop/status_picture.h"
#include "sprites/breeds.h"
#include "sprites/cat.h"

namespace quillby {

namespace {

// Takes "#rrggbb": "#1a2b3c" gives 26, 43, 60 and full alpha. Another length or first character
// gives a default Rgba, but the digits themselves must be hex, or std::stoi may throw.
Rgba parseColour(const std::string& hex) {
  if (hex.size() != 7 || hex[0] != '#') return {};
  auto byte = [&hex](std::size_t at) { return static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)); };
  return {byte(1), byte(3), byte(5), 0xff};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> statusCatArgb(std::string_view breedId, int scale) {
  const Breed* breed = nullptr;
  for (const Breed& b : breedCatalog()) {
    if (b.id == breedId) breed = &b;
  }
  // A scale of zero would also divide by zero in the enlarging loop below.
  if (!breed || scale < 1) return std::nullopt;
  std::array<Rgba, kStatusCatGrid * kStatusCatGrid> cells{};
  const int last = kStatusCatGrid - 1;
  for (int y = 0; y < kStatusCatGrid; ++y) {
    for (int x = 0; x < kStatusCatGrid; ++x) {
      // Leaving the four corner cells at the default colour is what rounds the square.
      const bool corner = (x == 0 || x == last) && (y == 0 || y == last);
      const bool rim = x == 0 || y == 0 || x == last || y == last;
      cells[static_cast<std::size_t>(y * kStatusCatGrid + x)] = corner ? Rgba{} : rim ? kOutlineGreen : kScreenGreen;
    }
  }
  const int left = (kStatusCatGrid - kCatGridW) / 2;
  const int top = (kStatusCatGrid - kCatGridH) / 2;
  for (const PixelRect& r : catRects(*breed, CatState::idle, 0)) {
    const Rgba colour = parseColour(r.color);
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) {
        const int cx = left + x;
        const int cy = top + y;
        // Strict bounds keep the cat within cells 1 to 22, so it never paints over the rim or
        // writes outside the array.
        if (cx > 0 && cy > 0 && cx < last && cy < last) {
          cells[static_cast<std::size_t>(cy * kStatusCatGrid + cx)] = colour;
        }
      }
    }
  }
  const int size = kStatusCatGrid * scale;
  std::vector<std::uint8_t> out;
  // Four bytes per pixel: scale 2 gives 48 × 48 × 4 = 9216.
  out.reserve(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Integer division repeats each cell: at scale 2, pixel x 47, y 5 reads column 23, row 2,
      // which is cell 71.
      const Rgba c = cells[static_cast<std::size_t>((y / scale) * kStatusCatGrid + x / scale)];
      out.insert(out.end(), {c.a, c.r, c.g, c.b});
    }
  }
  return out;
}

}  // namespace quillby
