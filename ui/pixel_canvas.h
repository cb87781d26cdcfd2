// The one element that shows a pixel sprite: a canvas whose small bitmap
// holds cellPx pixels per cell, enlarged by the display without smoothing.
#pragma once

#include <string>
#include <vector>

#include "art/pixel_rect.h"
#include "ui/element.h"

namespace quillby::ui {

struct PixelCanvasProps {
  std::vector<PixelRect> rects;
  int gridW = 0;
  int gridH = 0;
  int cellPx = 4;
  // The width at which the sprite is shown, in CSS pixels; the height
  // follows the grid's proportions, unrounded.
  double displaySize = 192;
  std::string className;
  // Applied after the computed size and scaling mode, replacing an entry of
  // the same name.
  Element::Pairs style;
};

Element pixelCanvas(PixelCanvasProps props);

}  // namespace quillby::ui
