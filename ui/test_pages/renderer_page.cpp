// A page for the browser tests of the renderer: two renderers side by side,
// each with its own node table, and a button whose click handler comes and
// goes at every redraw.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "ui/renderer.h"
#include "ui/web_dom.h"

namespace {

using namespace quillby::ui;

struct Panel {
  explicit Panel(const char* id) : dom(id), renderer(dom) {}
  WebDom dom;
  Renderer renderer;
  int redraws = 0;
  int clicks = 0;
};

std::unique_ptr<Panel> g_first;
std::unique_ptr<Panel> g_second;

void draw(Panel& panel, const std::string& name) {
  ++panel.redraws;
  const bool armed = panel.redraws % 2 == 1;
  panel.renderer.render(
      Element("div")
          .cls(name)
          .child(Element("button")
                     .cls("toggled")
                     .text(armed ? "armed" : "idle")
                     .onClick(armed ? Element::Handler([&panel] { ++panel.clicks; }) : Element::Handler()))
          .child(Element("span").cls("clicks").text(std::to_string(panel.clicks)))
          .child(Element("button").cls("redraw").text("redraw").onClick([&panel, name] { draw(panel, name); })));
}

}  // namespace

int main() {
  g_first = std::make_unique<Panel>("root");
  g_second = std::make_unique<Panel>("second");
  draw(*g_first, "first");
  draw(*g_second, "second");
  return 0;
}
