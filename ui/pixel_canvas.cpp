/*
 * Builds a canvas element with two separate sizes: the attributes set the bitmap in pixels, the
 * styles set how large it is displayed.
 */
#include "ui/pixel_canvas.h"

#include <utility>

#include "ui/timer_view.h"

namespace quillby::ui {

Element pixelCanvas(PixelCanvasProps props) {
  Element canvas("canvas");
  canvas.attrs.emplace_back("width", std::to_string(props.gridW * props.cellPx));
  canvas.attrs.emplace_back("height", std::to_string(props.gridH * props.cellPx));
  if (!props.className.empty()) canvas.attrs.emplace_back("class", std::move(props.className));

  // A 16 by 12 grid shown 192 wide is 144 high. An empty grid width gives height 0 instead of a
  // division by zero.
  const double height = props.gridW > 0 ? static_cast<double>(props.gridH) / props.gridW * props.displaySize : 0;
  canvas.style = {{"width", cssNumber(props.displaySize, "px")},
                  {"height", cssNumber(height, "px")},
                  {"image-rendering", "pixelated"}};
  // A matching entry is overwritten in place and others are appended, so for a name given twice
  // the later value wins.
  for (auto& [name, value] : props.style) {
    bool replaced = false;
    for (auto& entry : canvas.style) {
      if (entry.first == name) {
        entry.second = value;
        replaced = true;
      }
    }
    if (!replaced) canvas.style.emplace_back(std::move(name), std::move(value));
  }
  return std::move(canvas).paint({.cellPx = props.cellPx, .rects = std::move(props.rects)});
}

}  // namespace quillby::ui
