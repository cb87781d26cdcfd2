/*
 * Holds the furniture artwork as a fixed table and finds a piece in it by id. The table is built
 * on the first lookup and only read after that, so the references handed out stay good for the
 * rest of the run and callers need no copy. A lookup walks the rows in order and compares ids
 * exactly; an id that matches no row gets a shared empty artwork rather than an error.
 */
#include "art/decoration_art.h"

#include <utility>
#include <vector>

namespace quillby {

namespace {

struct Entry {
  // A view of a string literal in the table below, so the text outlives the entry.
  std::string_view id;
  Artwork art;
};

// Each piece is a dark rectangle with a smaller coloured one painted over it,
// leaving a one-cell rim; a few dark rectangles come later and paint over
// colour (the window's cross bars). Empty rows below some artwork lift the
// piece above the room's baseline.
const std::vector<Entry>& pieces() {
  // A row reads id, then grid width, grid height and rectangles; a rectangle reads x, y, w, h,
  // colour. The bowl's lowest dark rectangle starts at row 6 and is 1 high, so of its rows 0 to 8
  // the last two stay empty and the bowl sits two cells up.
  static const std::vector<Entry> kPieces = {
      {"bowl", {12, 9,
        {
           {1, 4, 10, 1, "#1b1023"},
           {2, 5, 8, 2, "#1b1023"},
           {3, 6, 6, 1, "#1b1023"},
           {3, 5, 6, 1, "#f6e9d8"},
           {4, 4, 1, 1, "#c06a34"},
           {6, 4, 1, 1, "#e8965a"},
           {7, 5, 1, 1, "#c06a34"},
        }}},
      {"scratcher", {10, 16,
        {
           {1, 13, 8, 2, "#1b1023"},
           {2, 13, 6, 1, "#a9764f"},
           {3, 2, 4, 11, "#1b1023"},
           {4, 2, 2, 11, "#c9a26b"},
           {1, 0, 8, 3, "#1b1023"},
           {2, 0, 6, 2, "#a9764f"},
        }}},
      {"bed", {16, 8,
        {
           {0, 2, 16, 5, "#1b1023"},
           {1, 3, 14, 3, "#c06a34"},
           {3, 4, 10, 2, "#f6e9d8"},
        }}},
      {"window", {14, 14,
        {
           {0, 0, 14, 14, "#1b1023"},
           {1, 1, 12, 12, "#7ec8ee"},
           {1, 1, 12, 2, "#bfe3f7"},
           {6, 1, 2, 12, "#1b1023"},
           {1, 6, 12, 2, "#1b1023"},
           {3, 9, 3, 2, "#ffffff"},
           {8, 3, 4, 2, "#ffffff"},
        }}},
      {"plant", {10, 14,
        {
           {2, 10, 6, 4, "#1b1023"},
           {3, 11, 4, 3, "#c06a34"},
           {4, 2, 2, 9, "#1b1023"},
           {4, 3, 2, 7, "#4c8a5a"},
           {0, 1, 5, 4, "#1b1023"},
           {1, 2, 3, 2, "#5fae72"},
           {5, 0, 5, 4, "#1b1023"},
           {6, 1, 3, 2, "#5fae72"},
        }}},
      {"toybasket", {14, 10,
        {
           {1, 4, 12, 6, "#1b1023"},
           {2, 5, 10, 4, "#c9a26b"},
           {3, 1, 2, 2, "#e8965a"},
           {6, 0, 2, 2, "#7ec8ee"},
           {9, 1, 2, 2, "#8fd9c4"},
        }}},
      {"bookshelf", {14, 14,
        {
           {0, 0, 14, 14, "#1b1023"},
           {1, 1, 12, 5, "#a9764f"},
           {1, 7, 12, 6, "#a9764f"},
           {2, 2, 1, 3, "#e8965a"},
           {3, 2, 1, 3, "#7ec8ee"},
           {4, 2, 1, 3, "#8fd9c4"},
           {5, 2, 1, 3, "#ff8fa3"},
           {8, 2, 1, 3, "#c06a34"},
           {9, 2, 1, 3, "#e8965a"},
           {2, 8, 1, 4, "#8fd9c4"},
           {3, 8, 1, 4, "#ff8fa3"},
           {4, 8, 1, 4, "#7ec8ee"},
        }}},
      {"rug", {20, 6,
        {
           {0, 1, 20, 4, "#1b1023"},
           {1, 2, 18, 2, "#c06a34"},
           {3, 2, 2, 2, "#f6e9d8"},
           {9, 2, 2, 2, "#f6e9d8"},
           {15, 2, 2, 2, "#f6e9d8"},
        }}},
  };
  return kPieces;
}

}  // namespace

const Artwork& decorationArt(std::string_view id) {
  for (const Entry& e : pieces()) {
    if (e.id == id) return e.art;
  }
  // Static because the caller gets a reference to it. Its grid is 0 by 0, so code that divides by
  // the grid size has to check first.
  static const Artwork kNone;
  return kNone;
}

}  // namespace quillby
