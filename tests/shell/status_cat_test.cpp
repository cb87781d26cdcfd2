/*
 * Draws the status cat of each breed in the catalogue and reads the pixels back from the bytes.
 * Each picture must have the right size, a transparent corner and at least one pixel of the
 * breed's fur colour. The scale 1 pictures are gathered in a set, which would come out smaller
 * than the catalogue if two breeds looked alike.
 */
#include "shell/desktop/status_cat.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sprites/breeds.h"

namespace quillby {
namespace {

std::uint32_t pixelAt(const std::vector<std::uint8_t>& argb, int size, int x, int y) {
  const std::size_t at = static_cast<std::size_t>((y * size + x) * 4);
  return (std::uint32_t{argb[at]} << 24) | (std::uint32_t{argb[at + 1]} << 16) | (std::uint32_t{argb[at + 2]} << 8) |
         argb[at + 3];
}

std::uint32_t opaque(std::string_view hex) {
  // Skips the leading '#' and sets full alpha: "#102030" becomes 0xff102030, the form pixelAt
  // returns.
  return 0xff000000u | static_cast<std::uint32_t>(std::stoul(std::string(hex.substr(1)), nullptr, 16));
}

TEST(StatusCat, EachBreedSitsInItsOwnCoat) {
  std::set<std::vector<std::uint8_t>> pictures;
  for (const Breed& breed : breedCatalog()) {
    SCOPED_TRACE(std::string(breed.id));
    for (const int scale : {1, 2, 4}) {
      const auto argb = statusCatArgb(breed.id, scale);
      ASSERT_TRUE(argb.has_value());
      const int size = kStatusCatGrid * scale;
      ASSERT_EQ(argb->size(), static_cast<std::size_t>(size * size * 4));
      EXPECT_EQ(pixelAt(*argb, size, 0, 0) >> 24, 0u) << "a rounded, transparent corner";
      bool fur = false;
      for (int y = 0; y < size && !fur; ++y) {
        for (int x = 0; x < size && !fur; ++x) fur = pixelAt(*argb, size, x, y) == opaque(breed.fur);
      }
      EXPECT_TRUE(fur) << "the coat's colour " << breed.fur;
      if (scale == 1) pictures.insert(*argb);
    }
  }
  EXPECT_EQ(pictures.size(), breedCatalog().size()) << "no two breeds look alike";
}

TEST(StatusCat, AnUnknownBreedHasNoPicture) {
  // "SNOWY" is here because ids match by exact case.
  for (const char* id : {"", "lion", "SNOWY"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(statusCatArgb(id, 1).has_value());
  }
}

}  // namespace
}  // namespace quillby
