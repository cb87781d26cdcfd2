// The status icon's pictures: the minutes left as pixel digits in the
// phase's colour on a small dark screen, and the still cat.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/phase.h"

namespace quillby {

inline constexpr int kStatusGrid = 16;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// kStatusGrid × kStatusGrid cells, rows from the top.
using StatusPicture = std::array<Rgba, kStatusGrid * kStatusGrid>;

inline constexpr Rgba kScreenGreen{0x10, 0x22, 0x1a, 0xff};
inline constexpr Rgba kOutlineGreen{0x4d, 0x8a, 0x63, 0xff};
inline constexpr Rgba kPhosphorGreen{0xb9, 0xf6, 0xc8, 0xff};
inline constexpr Rgba kAmber{0xff, 0xb7, 0x4d, 0xff};
inline constexpr Rgba kSkyBlue{0x7e, 0xc8, 0xff, 0xff};

Rgba phaseColour(Phase phase);

// What the icon writes for whole minutes left: "24", or "<1" in the last
// minute; more than 99 shows 99.
std::string minutesText(int minutes);

StatusPicture minutesPicture(int minutes, Phase phase);

// A picture as a StatusNotifierItem pixmap: ARGB, 4 bytes a pixel in
// network byte order, each cell enlarged to `scale` × `scale` pixels.
std::vector<std::uint8_t> argbPixels(const StatusPicture& picture, int scale);

// The application's cat icon at `size` (a whole multiple of 32), as ARGB in
// network byte order.
std::vector<std::uint8_t> catArgbPixels(int size);

}  // namespace quillby
