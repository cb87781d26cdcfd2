// Axis-aligned ellipses in grid-cell units and the test of whether a cell's
// centre lies inside one; the cat's shape is built from these.
#pragma once

namespace quillby {

struct Ellipse {
  double cx = 0;
  double cy = 0;
  double rx = 1;
  double ry = 1;

  friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

// True when the centre of cell (x, y) lies inside or exactly on the ellipse.
// Works for any cell, also one outside the sprite's grid.
bool insideEllipse(int x, int y, const Ellipse& e);

}  // namespace quillby
