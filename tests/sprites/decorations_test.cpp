/*
 * Pins the decoration catalog and the unlock rules built on it. One test compares the entries with
 * a table of names, sizes and thresholds, two more hold the artwork inside its grid and in
 * painting order, and the last runs session totals through unlockedFor and nextUnlock. Catalog
 * order ties these together: the unlocked entries are its front part, and the next unlock is the
 * entry right after them.
 */
#include "core/decorations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sprites/hex_color.h"

namespace quillby {
namespace {

// Keeps the list's order, so comparing the result with a literal list also checks the order of
// unlocks.
std::vector<std::string> idsOf(const std::vector<Decoration>& list) {
  std::vector<std::string> ids;
  for (const Decoration& d : list) ids.emplace_back(d.id);
  return ids;
}

TEST(DecorationCatalog, HoldsTheEightEntriesInThresholdOrder) {
  const struct {
    const char* id;
    const char* name;
    int threshold;
    int gridW, gridH;
    std::size_t rectCount;
  } cases[] = {
      {"bowl", "Food Bowl", 1, 12, 9, 7},
      {"scratcher", "Scratching Post", 5, 10, 16, 6},
      {"bed", "Cat Bed", 10, 16, 8, 3},
      {"window", "Window", 20, 14, 14, 7},
      {"plant", "Potted Plant", 35, 10, 14, 8},
      {"toybasket", "Toy Basket", 50, 14, 10, 5},
      {"bookshelf", "Bookshelf", 75, 14, 14, 12},
      {"rug", "Cozy Rug", 100, 20, 6, 5},
  };
  const auto catalog = decorationCatalog();
  ASSERT_EQ(catalog.size(), std::size(cases));
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    const auto& c = cases[i];
    const Decoration& d = catalog[i];
    SCOPED_TRACE(c.id);
    EXPECT_EQ(d.id, c.id);
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.threshold, c.threshold);
    EXPECT_EQ(d.gridW, c.gridW);
    EXPECT_EQ(d.gridH, c.gridH);
    EXPECT_EQ(d.rects.size(), c.rectCount);
    // Every piece starts from the shared dark outline colour.
    ASSERT_FALSE(d.rects.empty());
    // front() needs a rectangle to exist, hence the assertion just above, which ends the test on
    // an empty list.
    EXPECT_EQ(d.rects.front().color, kOutlineColor);
  }
}

TEST(DecorationCatalog, EveryRectangleLiesInsideItsGrid) {
  for (const Decoration& d : decorationCatalog()) {
    SCOPED_TRACE(std::string(d.id));
    for (std::size_t i = 0; i < d.rects.size(); ++i) {
      const PixelRect& r = d.rects[i];
      SCOPED_TRACE(i);
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_GE(r.w, 1);
      EXPECT_GE(r.h, 1);
      // x + w is the first column past the rectangle, so touching the edge is allowed: the
      // window's frame, with x 0 and w 14, fits a grid 14 wide.
      EXPECT_LE(r.x + r.w, d.gridW);
      EXPECT_LE(r.y + r.h, d.gridH);
      EXPECT_TRUE(isHexColor(r.color)) << r.color;
    }
  }
}

TEST(DecorationCatalog, ArtworkIsPaintedInTableOrder) {
  const std::string dark(kOutlineColor);
  // In the bowl, the last rectangle at (7, 5) lies on the row painted by {3, 5, 6, 1}; placed
  // before it in the list, it would be hidden.
  const struct {
    const char* id;
    std::vector<PixelRect> rects;
  } cases[] = {
      {"bowl",
       {{1, 4, 10, 1, dark},
        {2, 5, 8, 2, dark},
        {3, 6, 6, 1, dark},
        {3, 5, 6, 1, "#f6e9d8"},
        {4, 4, 1, 1, "#c06a34"},
        {6, 4, 1, 1, "#e8965a"},
        {7, 5, 1, 1, "#c06a34"}}},
      // The cross bars come after the glass and paint over it.
      {"window",
       {{0, 0, 14, 14, dark},
        {1, 1, 12, 12, "#7ec8ee"},
        {1, 1, 12, 2, "#bfe3f7"},
        {6, 1, 2, 12, dark},
        {1, 6, 12, 2, dark},
        {3, 9, 3, 2, "#ffffff"},
        {8, 3, 4, 2, "#ffffff"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Without this flag a renamed id would skip the comparison and the test would still pass.
    bool found = false;
    for (const Decoration& d : decorationCatalog()) {
      if (d.id != c.id) continue;
      found = true;
      EXPECT_EQ(d.rects, c.rects);
    }
    EXPECT_TRUE(found);
  }
}

TEST(DecorationCatalog, UnlocksFollowTheSessionTotal) {
  // A threshold is reached when the total equals it: 4 gives only the bowl, 5 adds the scratcher.
  const struct {
    const char* name;
    int total;
    std::vector<std::string> unlocked;
    const char* next;  // null when everything is unlocked
  } cases[] = {
      {"nothing yet", 0, {}, "bowl"},
      {"first session", 1, {"bowl"}, "scratcher"},
      {"just below the second", 4, {"bowl"}, "scratcher"},
      {"second threshold", 5, {"bowl", "scratcher"}, "bed"},
      {"one short of the rug", 99,
       {"bowl", "scratcher", "bed", "window", "plant", "toybasket", "bookshelf"}, "rug"},
      {"every threshold", 100,
       {"bowl", "scratcher", "bed", "window", "plant", "toybasket", "bookshelf", "rug"}, nullptr},
      {"far beyond", 5000,
       {"bowl", "scratcher", "bed", "window", "plant", "toybasket", "bookshelf", "rug"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(idsOf(unlockedFor(c.total)), c.unlocked);
    const std::optional<Decoration> next = nextUnlock(c.total);
    if (c.next == nullptr) {
      EXPECT_FALSE(next.has_value());
    } else {
      ASSERT_TRUE(next.has_value());
      EXPECT_EQ(next->id, c.next);
    }
  }
  // Entries come back whole, artwork included.
  EXPECT_EQ(unlockedFor(1).front(), decorationCatalog().front());
  // The table's total of 0 has already shown that a value exists; its ASSERT would have left the
  // test before this dereference.
  EXPECT_EQ(*nextUnlock(0), decorationCatalog().front());
}

}  // namespace
}  // namespace quillby
