// The cat's colour schemes. A breed changes only colours, never the shape;
// the first entry of the catalog is the default breed everywhere.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quillby {

struct Breed {
  std::string_view id{};      // the key under which the choice is stored
  std::string_view name{};    // the name shown to the user
  std::string_view fur{};     // the coat
  std::string_view accent{};  // ears, tail, paws, patches or stripes, as the flags ask
  std::string_view belly{};   // paws (unless pawsAccent) and the chest patch
  std::string_view eye{};     // the iris
  bool earsAccent = false;
  bool tailAccent = false;
  bool pawsAccent = false;
  bool headPatch = false;  // a patch on the left of the head
  bool bodyPatch = false;  // a patch on the right of the body
  std::optional<std::string_view> patchColor = std::nullopt;  // accent when absent
  bool hasChestPatch = false;
  bool stripes = false;  // stripes on every third row
  std::optional<std::string_view> pattern = std::nullopt;  // the stripe colour; accent when absent

  friend bool operator==(const Breed&, const Breed&) = default;
};

inline constexpr std::string_view kDefaultBreedId = "snowy";

// The eight breeds in the picker's order, the default one first.
std::span<const Breed> breedCatalog();

// The catalog entry with this id, or the default breed when there is none.
const Breed& findBreed(std::string_view id);

}  // namespace quillby
