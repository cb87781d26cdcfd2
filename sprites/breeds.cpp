/*
 * Holds the cat's colour schemes in one compile-time table and hands them out either whole, as a
 * span, or singly by id. Both ways refer into that static table rather than copy it, so callers
 * may keep what they get for the whole run.
 */
#include "sprites/breeds.h"

#include <array>

namespace quillby {
namespace {

constexpr std::array<Breed, 8> kBreeds = {{
    {.id = "snowy", .name = "Snowy", .fur = "#f7efe1", .accent = "#e8965a",
     .belly = "#f7efe1", .eye = "#7ec8ee", .earsAccent = true, .tailAccent = true,
     .headPatch = true},
    {.id = "shadow", .name = "Shadow", .fur = "#332c3d", .accent = "#332c3d",
     .belly = "#443a52", .eye = "#cfe36a"},
    {.id = "frost", .name = "Frost", .fur = "#eae6df", .accent = "#a7abb3",
     .belly = "#eae6df", .eye = "#7ec8ee", .earsAccent = true, .tailAccent = true,
     .headPatch = true},
    {.id = "slate", .name = "Slate", .fur = "#888c95", .accent = "#888c95",
     .belly = "#9ea2ab", .eye = "#8fd9c4"},
    {.id = "ginger", .name = "Ginger", .fur = "#e8965a", .accent = "#e8965a",
     .belly = "#f6e3c8", .eye = "#2b2b2b", .hasChestPatch = true, .stripes = true,
     .pattern = "#c06a34"},
    {.id = "siamese", .name = "Siamese", .fur = "#f2e3c6", .accent = "#6b4a3a",
     .belly = "#f2e3c6", .eye = "#7ec8ee", .earsAccent = true, .tailAccent = true,
     .pawsAccent = true},
    {.id = "tabby", .name = "Tabby", .fur = "#9aa0a6", .accent = "#9aa0a6",
     .belly = "#eee9e2", .eye = "#7ec8ee", .hasChestPatch = true, .stripes = true,
     .pattern = "#6d7278"},
    {.id = "patches", .name = "Patches", .fur = "#f4ede1", .accent = "#e8965a",
     .belly = "#f4ede1", .eye = "#7ec8ee", .earsAccent = true, .tailAccent = true,
     .headPatch = true, .bodyPatch = true, .patchColor = "#3a3542"},
}};

// The lookup falls back to entry 0, so a reordering that puts another breed first stops the build
// instead of changing the default.
static_assert(kBreeds[0].id == kDefaultBreedId);

}  // namespace

std::span<const Breed> breedCatalog() { return kBreeds; }

const Breed& findBreed(std::string_view id) {
  // Ids are compared exactly, case included: "tabby" finds its entry, while "Tabby" or an empty id
  // falls through to the first one.
  for (const Breed& breed : kBreeds) {
    if (breed.id == id) return breed;
  }
  return kBreeds[0];
}

}  // namespace quillby
