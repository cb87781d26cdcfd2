/*
 * Builds one table of decorations and their artwork on first use, then answers unlock questions by
 * scanning it against a session total.
 */
#include "core/decorations.h"

#include "art/decoration_art.h"

namespace quillby {
namespace {

// The id and name are kept as views, so their text must outlive the catalog, as string literals
// do.
Decoration piece(std::string_view id, std::string_view name, int threshold) {
  const Artwork& art = decorationArt(id);
  return {id, name, threshold, art.gridW, art.gridH, art.rects};
}

const std::vector<Decoration>& catalog() {
  static const std::vector<Decoration> kCatalog = {
      piece("bowl", "Food Bowl", 1),
      piece("scratcher", "Scratching Post", 5),
      piece("bed", "Cat Bed", 10),
      piece("window", "Window", 20),
      piece("plant", "Potted Plant", 35),
      piece("toybasket", "Toy Basket", 50),
      piece("bookshelf", "Bookshelf", 75),
      piece("rug", "Cozy Rug", 100),
  };
  return kCatalog;
}

}  // namespace

std::span<const Decoration> decorationCatalog() { return catalog(); }

std::vector<Decoration> unlockedFor(int totalSessions) {
  std::vector<Decoration> unlocked;
  for (const Decoration& d : catalog()) {
    if (d.threshold <= totalSessions) unlocked.push_back(d);
  }
  return unlocked;
}

std::optional<Decoration> nextUnlock(int totalSessions) {
  for (const Decoration& d : catalog()) {
    // Needs ascending thresholds: at 5 sessions the post's 5 is not above the total, so the bed at
    // 10 is returned.
    if (d.threshold > totalSessions) return d;
  }
  return std::nullopt;
}

}  // namespace quillby
