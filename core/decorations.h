// The room's furniture: eight decorations, each unlocked once the total of
// completed focus sessions reaches its threshold, with its pixel artwork.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "art/pixel_rect.h"

namespace quillby {

struct Decoration {
  std::string_view id;    // unique key, lower-case letters
  std::string_view name;  // shown as the item's tooltip and in the next-unlock line
  int threshold = 0;      // completed focus sessions at which it unlocks
  int gridW = 0;          // the artwork's grid, in cells
  int gridH = 0;
  std::vector<PixelRect> rects;  // the artwork, in painting order

  friend bool operator==(const Decoration&, const Decoration&) = default;
};

// The eight decorations, thresholds ascending.
std::span<const Decoration> decorationCatalog();

// Every decoration whose threshold the total has reached, in catalog order.
std::vector<Decoration> unlockedFor(int totalSessions);

// The first decoration in catalog order still above the total, if any.
std::optional<Decoration> nextUnlock(int totalSessions);

}  // namespace quillby
