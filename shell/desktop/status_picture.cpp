/*
 * Draws the status icon on a small square grid of colours and turns pictures into ARGB bytes.
 * minutesPicture begins with the empty screen, centres the text from minutesText on it and inks
 * each marked glyph cell in the phase's colour; argbPixels then enlarges the grid. The cat
 * bypasses the grid: its bytes come from catIconRgba and are only reordered. Nothing is kept
 * between calls.
 */
#include "shell/desktop/status_picture.h"

#include <algorithm>
#include <string_view>

#include "shell/icon/window_icon.h"

namespace quillby {

namespace {

constexpr int kGlyphW = 5;
constexpr int kGlyphH = 7;
constexpr int kGlyphGap = 2;

// Five by seven cells each: the digits, then "<".
constexpr std::array<std::array<std::string_view, kGlyphH>, 11> kGlyphs{{
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
    {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."},
}};

// Takes only '0' to '9' and '<', the characters minutesText yields; another character would index
// outside the table.
const std::array<std::string_view, kGlyphH>& glyph(char c) {
  return c == '<' ? kGlyphs[10] : kGlyphs[static_cast<std::size_t>(c - '0')];
}

// A dark screen with a green rim and its corners cut round.
StatusPicture screen() {
  StatusPicture picture{};
  constexpr int last = kStatusGrid - 1;
  for (int y = 0; y < kStatusGrid; ++y) {
    for (int x = 0; x < kStatusGrid; ++x) {
      const bool corner = (x == 0 || x == last) && (y == 0 || y == last);
      const bool rim = x == 0 || y == 0 || x == last || y == last;
      // A corner is also part of the rim, so it is tested first; its alpha of 0 leaves it
      // transparent.
      picture[static_cast<std::size_t>(y * kStatusGrid + x)] = corner ? Rgba{} : rim ? kOutlineGreen : kScreenGreen;
    }
  }
  return picture;
}

}  // namespace

Rgba phaseColour(Phase phase) {
  switch (phase) {
    case Phase::focus: return kAmber;
    case Phase::breakTime: return kSkyBlue;
    case Phase::ready: break;
  }
  return kPhosphorGreen;
}

std::string minutesText(int minutes) {
  if (minutes < 1) return "<1";
  // The cap keeps the text to two glyphs: they take 12 of the 16 columns, while three would need
  // 19.
  return std::to_string(std::min(minutes, 99));
}

StatusPicture minutesPicture(int minutes, Phase phase) {
  StatusPicture picture = screen();
  const std::string text = minutesText(minutes);
  // The last glyph has no gap after it. For "24" the width is 2 * 7 - 2 = 12, so left is 2 and top
  // is 4; the digits fill columns 2 to 6 and 9 to 13, clear of the rim.
  const int width = static_cast<int>(text.size()) * (kGlyphW + kGlyphGap) - kGlyphGap;
  const int left = (kStatusGrid - width) / 2;
  const int top = (kStatusGrid - kGlyphH) / 2;
  const Rgba ink = phaseColour(phase);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& rows = glyph(text[i]);
    const int x0 = left + static_cast<int>(i) * (kGlyphW + kGlyphGap);
    for (int y = 0; y < kGlyphH; ++y) {
      for (int x = 0; x < kGlyphW; ++x) {
        if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#') {
          picture[static_cast<std::size_t>((top + y) * kStatusGrid + x0 + x)] = ink;
        }
      }
    }
  }
  return picture;
}

std::vector<std::uint8_t> argbPixels(const StatusPicture& picture, int scale) {
  const int size = kStatusGrid * scale;
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Integer division repeats each cell: at scale 2, pixel (5, 3) reads cell (2, 1).
      const Rgba c = picture[static_cast<std::size_t>((y / scale) * kStatusGrid + x / scale)];
      out.insert(out.end(), {c.a, c.r, c.g, c.b});
    }
  }
  return out;
}

std::vector<std::uint8_t> catArgbPixels(int size) {
  std::vector<std::uint8_t> pixels = catIconRgba(size);
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    // Moves the fourth byte of each pixel to the front, so R G B A becomes A R G B.
    std::rotate(pixels.begin() + static_cast<std::ptrdiff_t>(i), pixels.begin() + static_cast<std::ptrdiff_t>(i + 3),
                pixels.begin() + static_cast<std::ptrdiff_t>(i + 4));
  }
  return pixels;
}

}  // namespace quillby
