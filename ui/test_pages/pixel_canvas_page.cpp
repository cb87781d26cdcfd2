// A page for the browser tests that shows sprites through the pixel canvas:
// the cat and the mouse at their display sizes, and small probe sprites.
#include <emscripten/emscripten.h>

#include <memory>

#include "sprites/breeds.h"
#include "sprites/cat.h"
#include "sprites/mouse.h"
#include "ui/pixel_canvas.h"
#include "ui/renderer.h"
#include "ui/web_dom.h"

namespace {

using quillby::PixelRect;
using namespace quillby::ui;

// Declared before the renderer that is built on it: globals are destroyed in reverse order, so the
// renderer goes first. Both must outlive main's own scope, because the button handlers call
// render() later.
std::unique_ptr<WebDom> g_dom;
std::unique_ptr<Renderer> g_renderer;
// Either 0 or 1; it picks the colour of the second probe rectangle and nothing else.
int g_variant = 0;

Element button(const char* id, std::function<void()> action) {
  return Element("button").attr("id", id).text(id).onClick(std::move(action));
}

// Builds the whole tree anew on each call. The "same" button runs it with unchanged input, the
// "change" button with one colour different.
void render() {
  const auto& snowy = quillby::findBreed("snowy");
  // The size also names the canvas: 176 gives the class cat-176, and the cast would cut off a
  // fraction.
  auto cat = [&](double size) {
    return pixelCanvas({.rects = quillby::catRects(snowy, quillby::CatState::idle),
                        .gridW = quillby::kCatGridW,
                        .gridH = quillby::kCatGridH,
                        .displaySize = size,
                        .className = "cat-" + std::to_string(static_cast<int>(size))});
  };
  // Later rectangles win; the third reaches past the 4 x 4 grid.
  std::vector<PixelRect> probe = {{0, 0, 2, 2, "#ff0000"},
                                  {1, 1, 2, 2, g_variant ? "#ffff00" : "#00ff00"},
                                  {3, 3, 5, 5, "#0000ff"}};
  // In the probe the second rectangle takes cell (1, 1) from the red one, and of the third only
  // cell (3, 3) lies inside the grid.
  g_renderer->render(
      Element("div")
          .child(cat(176))
          .child(cat(140))
          .child(cat(72))
          .child(pixelCanvas({.rects = quillby::mouseRects(1),
                              .gridW = quillby::kMouseGridW,
                              .gridH = quillby::kMouseGridH,
                              .displaySize = 44,
                              .className = "mouse"}))
          .child(pixelCanvas({.rects = probe, .gridW = 4, .gridH = 4, .displaySize = 40, .className = "probe"}))
          .child(pixelCanvas({.rects = {}, .gridW = 5, .gridH = 2, .className = "empty"}))
          .child(pixelCanvas({.rects = probe,
                              .gridW = 4,
                              .gridH = 4,
                              .cellPx = 2,
                              .displaySize = 30,
                              .className = "styled",
                              .style = {{"width", "50px"}, {"opacity", "0.5"}}}))
          .child(button("same", [] { render(); }))
          .child(button("change", [] {
            // Flipped before the redraw that reads it: 0 gives green, 1 yellow, and a second press
            // brings green back.
            g_variant = 1 - g_variant;
            render();
          })));
}

}  // namespace

int main() {
  g_dom = std::make_unique<WebDom>("root");
  g_renderer = std::make_unique<Renderer>(*g_dom);
  render();
  return 0;
}
