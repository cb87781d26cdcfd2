#include "ui/renderer.h"

#include <emscripten/emscripten.h>

#include <map>
#include <vector>

// The page side keeps DOM nodes in an array indexed by small integer handles;
// C++ never holds a JavaScript reference.
EM_JS(int, quillby_dom_init, (const char* id, int len), {
  Module.domNodes = [null];
  Module.domFree = [];
  var node = document.getElementById(UTF8ToString(id, len));
  Module.domNodes.push(node);
  return Module.domNodes.length - 1;
});

EM_JS(int, quillby_dom_create, (const char* tag, int len), {
  var node = document.createElement(UTF8ToString(tag, len));
  if (Module.domFree.length) {
    var h = Module.domFree.pop();
    Module.domNodes[h] = node;
    return h;
  }
  Module.domNodes.push(node);
  return Module.domNodes.length - 1;
});

EM_JS(void, quillby_dom_release, (int h), {
  Module.domNodes[h] = null;
  Module.domFree.push(h);
});

EM_JS(void, quillby_dom_set_attr, (int h, const char* name, int nameLen, const char* value, int valueLen), {
  Module.domNodes[h].setAttribute(UTF8ToString(name, nameLen), UTF8ToString(value, valueLen));
});

EM_JS(void, quillby_dom_remove_attr, (int h, const char* name, int nameLen), {
  Module.domNodes[h].removeAttribute(UTF8ToString(name, nameLen));
});

EM_JS(void, quillby_dom_set_style, (int h, const char* name, int nameLen, const char* value, int valueLen), {
  Module.domNodes[h].style.setProperty(UTF8ToString(name, nameLen), UTF8ToString(value, valueLen));
});

EM_JS(void, quillby_dom_remove_style, (int h, const char* name, int nameLen), {
  Module.domNodes[h].style.removeProperty(UTF8ToString(name, nameLen));
});

EM_JS(void, quillby_dom_set_text, (int h, const char* text, int len), {
  Module.domNodes[h].textContent = UTF8ToString(text, len);
});

EM_JS(void, quillby_dom_append, (int parent, int child), {
  Module.domNodes[parent].appendChild(Module.domNodes[child]);
});

EM_JS(void, quillby_dom_replace, (int oldNode, int newNode), {
  Module.domNodes[oldNode].replaceWith(Module.domNodes[newNode]);
});

EM_JS(void, quillby_dom_remove, (int h), { Module.domNodes[h].remove(); });

EM_JS(void, quillby_dom_listen_click, (int h, int id), {
  Module.domNodes[h].addEventListener('click', function() { _quillby_dom_click(id); });
});

// Rectangles arrive as five integers each: x, y, w, h and the colour as
// 0xRRGGBB. One call paints a whole sprite.
EM_JS(void, quillby_dom_paint, (int h, const int* data, int count, int cellPx), {
  var canvas = Module.domNodes[h];
  var ctx = canvas.getContext('2d');
  ctx.imageSmoothingEnabled = false;
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  var base = data >> 2;
  for (var i = 0; i < count; i++) {
    var p = base + i * 5;
    ctx.fillStyle = '#' + (HEAP32[p + 4] | 0x1000000).toString(16).slice(1);
    ctx.fillRect(HEAP32[p] * cellPx, HEAP32[p + 1] * cellPx, HEAP32[p + 2] * cellPx, HEAP32[p + 3] * cellPx);
  }
});

namespace quillby::ui {

namespace {

// Click handlers by id. Ids are never reused, so a click that reaches an
// element after its handler was dropped finds nothing.
std::map<std::uint32_t, std::function<void()>>& clickHandlers() {
  static std::map<std::uint32_t, std::function<void()>> handlers;
  return handlers;
}
std::uint32_t g_nextClickId = 1;

int colorValue(const std::string& color) {
  int v = 0;
  for (std::size_t i = 1; i < color.size() && i <= 6; ++i) {
    const char c = color[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
    v = v * 16 + d;
  }
  return v;
}

void setAttr(int h, const std::string& name, const std::string& value) {
  quillby_dom_set_attr(h, name.data(), static_cast<int>(name.size()), value.data(), static_cast<int>(value.size()));
}

void setStyle(int h, const std::string& name, const std::string& value) {
  quillby_dom_set_style(h, name.data(), static_cast<int>(name.size()), value.data(), static_cast<int>(value.size()));
}

void setText(int h, const std::string& text) {
  quillby_dom_set_text(h, text.data(), static_cast<int>(text.size()));
}

void paint(int h, const CanvasPaint& p) {
  std::vector<int> data;
  data.reserve(p.rects.size() * 5);
  for (const auto& r : p.rects) {
    data.insert(data.end(), {r.x, r.y, r.w, r.h, colorValue(r.color)});
  }
  quillby_dom_paint(h, data.data(), static_cast<int>(p.rects.size()), p.cellPx);
}

void bindClick(Element& node, std::uint32_t reuse) {
  if (!node.click) {
    if (reuse) clickHandlers().erase(reuse);
    // The listener stays on the element but finds no handler.
    return;
  }
  if (reuse) {
    node.clickId = reuse;
  } else {
    node.clickId = g_nextClickId++;
    quillby_dom_listen_click(node.handle, static_cast<int>(node.clickId));
  }
  clickHandlers()[node.clickId] = node.click;
}

void create(Element& node) {
  node.handle = quillby_dom_create(node.tag.data(), static_cast<int>(node.tag.size()));
  for (const auto& [name, value] : node.attrs) setAttr(node.handle, name, value);
  for (const auto& [name, value] : node.style) setStyle(node.handle, name, value);
  if (!node.textContent.empty()) setText(node.handle, node.textContent);
  for (auto& c : node.children) {
    create(c);
    quillby_dom_append(node.handle, c.handle);
  }
  bindClick(node, 0);
  if (node.canvas) paint(node.handle, *node.canvas);
}

// Forgets the handles and handlers of a tree whose elements left the page.
void release(Element& node) {
  for (auto& c : node.children) release(c);
  if (node.clickId) clickHandlers().erase(node.clickId);
  quillby_dom_release(node.handle);
}

const std::string* findPair(const Element::Pairs& pairs, const std::string& name) {
  for (const auto& [n, v] : pairs) {
    if (n == name) return &v;
  }
  return nullptr;
}

// Returns whether anything was written.
bool patchPairs(int h, const Element::Pairs& before, const Element::Pairs& after, bool isStyle) {
  bool changed = false;
  for (const auto& [name, value] : after) {
    const std::string* old = findPair(before, name);
    if (old && *old == value) continue;
    changed = true;
    if (isStyle) setStyle(h, name, value);
    else setAttr(h, name, value);
  }
  for (const auto& [name, value] : before) {
    if (findPair(after, name)) continue;
    changed = true;
    if (isStyle) quillby_dom_remove_style(h, name.data(), static_cast<int>(name.size()));
    else quillby_dom_remove_attr(h, name.data(), static_cast<int>(name.size()));
  }
  return changed;
}

void patch(Element& before, Element& after) {
  if (before.tag != after.tag || before.key != after.key) {
    create(after);
    quillby_dom_replace(before.handle, after.handle);
    release(before);
    return;
  }
  after.handle = before.handle;
  // Setting a canvas's size attributes clears its bitmap.
  const bool attrsChanged = patchPairs(after.handle, before.attrs, after.attrs, false);
  patchPairs(after.handle, before.style, after.style, true);
  if (after.textContent != before.textContent) setText(after.handle, after.textContent);
  bindClick(after, before.clickId);
  if (after.canvas && (attrsChanged || !before.canvas || !(*after.canvas == *before.canvas))) {
    paint(after.handle, *after.canvas);
  }

  const std::size_t common = std::min(before.children.size(), after.children.size());
  for (std::size_t i = 0; i < common; ++i) patch(before.children[i], after.children[i]);
  for (std::size_t i = common; i < after.children.size(); ++i) {
    create(after.children[i]);
    quillby_dom_append(after.handle, after.children[i].handle);
  }
  for (std::size_t i = common; i < before.children.size(); ++i) {
    quillby_dom_remove(before.children[i].handle);
    release(before.children[i]);
  }
}

}  // namespace

Renderer::Renderer(std::string_view containerId)
    : m_container(quillby_dom_init(containerId.data(), static_cast<int>(containerId.size()))) {}

Renderer::~Renderer() {
  if (m_shown) release(*m_shown);
}

void Renderer::render(Element tree) {
  if (!m_shown) {
    create(tree);
    quillby_dom_append(m_container, tree.handle);
  } else {
    patch(*m_shown, tree);
  }
  m_shown = std::move(tree);
}

}  // namespace quillby::ui

extern "C" EMSCRIPTEN_KEEPALIVE void quillby_dom_click(int id) {
  auto& handlers = quillby::ui::clickHandlers();
  auto it = handlers.find(static_cast<std::uint32_t>(id));
  if (it == handlers.end()) return;
  // The handler may redraw and drop its own element, so it runs from a copy.
  auto handler = it->second;
  handler();
}
