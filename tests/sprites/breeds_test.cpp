/*
 * Pins the breed table and its lookup: the whole catalog is compared row by row with a
 * hand-written copy, its colours are checked for notation, and findBreed is run with ids that
 * exist and ids that don't. The tests only read the catalog and share no other state, so they can
 * run in any order. An edit to a breed has to be repeated in the expected rows here, because order
 * and field values both count.
 */
#include "sprites/breeds.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/sprites/hex_color.h"

namespace quillby {
namespace {

TEST(BreedCatalog, HoldsTheEightBreedsInPickerOrder) {
  // Rows are filled by position, so a new or moved Breed field shifts the values that follow it.
  const Breed expected[] = {
      {"snowy", "Snowy", "#f7efe1", "#e8965a", "#f7efe1", "#7ec8ee", true, true, false, true, false,
       std::nullopt, false, false, std::nullopt},
      {"shadow", "Shadow", "#332c3d", "#332c3d", "#443a52", "#cfe36a", false, false, false, false,
       false, std::nullopt, false, false, std::nullopt},
      {"frost", "Frost", "#eae6df", "#a7abb3", "#eae6df", "#7ec8ee", true, true, false, true, false,
       std::nullopt, false, false, std::nullopt},
      {"slate", "Slate", "#888c95", "#888c95", "#9ea2ab", "#8fd9c4", false, false, false, false,
       false, std::nullopt, false, false, std::nullopt},
      {"ginger", "Ginger", "#e8965a", "#e8965a", "#f6e3c8", "#2b2b2b", false, false, false, false,
       false, std::nullopt, true, true, "#c06a34"},
      {"siamese", "Siamese", "#f2e3c6", "#6b4a3a", "#f2e3c6", "#7ec8ee", true, true, true, false,
       false, std::nullopt, false, false, std::nullopt},
      {"tabby", "Tabby", "#9aa0a6", "#9aa0a6", "#eee9e2", "#7ec8ee", false, false, false, false,
       false, std::nullopt, true, true, "#6d7278"},
      {"patches", "Patches", "#f4ede1", "#e8965a", "#f4ede1", "#7ec8ee", true, true, false, true,
       true, "#3a3542", false, false, std::nullopt},
  };
  const auto catalog = breedCatalog();
  // Stops the test on a size mismatch, since the loop below reads expected with the catalog's
  // index.
  ASSERT_EQ(catalog.size(), std::size(expected));
  for (std::size_t i = 0; i < catalog.size(); ++i) {
    SCOPED_TRACE(std::string(expected[i].id));
    EXPECT_EQ(catalog[i], expected[i]);
  }
  EXPECT_EQ(catalog[0].id, kDefaultBreedId);
}

TEST(BreedCatalog, ColoursAreLowerCaseHex) {
  for (const Breed& b : breedCatalog()) {
    SCOPED_TRACE(std::string(b.id));
    for (std::string_view color : {b.fur, b.accent, b.belly, b.eye}) {
      EXPECT_TRUE(isHexColor(color)) << color;
    }
    // An absent colour is replaced by a valid one, so only a breed that sets it can fail here.
    EXPECT_TRUE(isHexColor(b.patchColor.value_or("#000000")));
    EXPECT_TRUE(isHexColor(b.pattern.value_or("#000000")));
  }
}

TEST(FindBreed, ReturnsTheMatchingEntryOrSnowy) {
  const struct {
    const char* name;
    std::string_view id;
    std::string_view found;
  } cases[] = {
      {"first entry", "snowy", "snowy"},
      {"middle entry", "ginger", "ginger"},
      {"last entry", "patches", "patches"},
      {"unknown id", "tiger", "snowy"},
      {"empty id", "", "snowy"},
      {"ids are case-sensitive", "Shadow", "snowy"},
      {"no trimming", "tabby ", "snowy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Breed& breed = findBreed(c.id);
    EXPECT_EQ(breed.id, c.found);
    // The result is the catalog's own entry.
    bool inCatalog = false;
    // Compares addresses, not values: an equal copy would fail, and breedCatalog() has to expose
    // the same storage on each call.
    for (const Breed& b : breedCatalog()) inCatalog = inCatalog || &b == &breed;
    EXPECT_TRUE(inCatalog);
  }
}

}  // namespace
}  // namespace quillby
