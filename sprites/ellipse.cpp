#include "sprites/ellipse.h"

namespace quillby {

bool insideEllipse(int x, int y, const Ellipse& e) {
  // The operations keep this exact order so that cells lying on the rim
  // (a sum of exactly 1) come out the same on every platform.
  const double u = ((x + 0.5) - e.cx) / e.rx;
  const double v = ((y + 0.5) - e.cy) / e.ry;
  return u * u + v * v <= 1.0;
}

}  // namespace quillby
