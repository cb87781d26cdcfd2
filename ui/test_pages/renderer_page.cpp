// A page for the browser tests of the renderer: two renderers side by side,
// each with its own node table, a button whose click handler comes and goes
// at every redraw, and one that sends the page a batch it cannot read.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <vector>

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

// A batch with an operation the page does not know, between two it does.
void applyBroken(Panel& panel) {
  std::vector<DomOp> ops(3);
  ops[0].kind = OpKind::setAttr;
  ops[0].node = kContainerHandle + 1;
  ops[0].name = "data-batch";
  ops[0].value = "read";
  ops[1].kind = static_cast<OpKind>(99);
  ops[1].node = kContainerHandle + 1;
  ops[2] = ops[0];
  panel.dom.apply(ops);
}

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
          .child(Element("button").cls("redraw").text("redraw").onClick([&panel, name] { draw(panel, name); }))
          .child(Element("button").cls("broken").text("broken").onClick([&panel] { applyBroken(panel); })));
}

}  // namespace

int main() {
  g_first = std::make_unique<Panel>("root");
  g_second = std::make_unique<Panel>("second");
  draw(*g_first, "first");
  draw(*g_second, "second");
  return 0;
}
