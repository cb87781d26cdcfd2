// Keeps the page in step with element trees: the first render builds the
// DOM, later ones send only what differs from the tree shown before, in one
// batch per redraw. A component's subtree can be redrawn alone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "ui/diff.h"
#include "ui/dom_sink.h"
#include "ui/element.h"

namespace quillby::ui {

class Renderer;

// A view with animation state of its own. It draws its subtree with render()
// and, when only that state changed, asks for its subtree alone to be drawn
// again; the renderer does so when the event being handled ends.
class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual Element render() = 0;

  // The component's tree, marked as its own, for the owner's render.
  Element mount();

 protected:
  void invalidate();

 private:
  friend class Renderer;
  Renderer* m_renderer = nullptr;
};

class Renderer {
 public:
  explicit Renderer(DomSink& sink);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws a whole new tree; the components in it draw as part of it.
  void render(Element tree);
  // Draws again the components that asked for it since the last redraw, each
  // subtree alone.
  void renderComponents();
  bool componentsDirty() const { return !m_dirty.empty(); }
  // Marks the whole tree for drawing when the event being handled ends.
  void invalidateTree() { m_treeDirty = true; }
  // Draws the tree `build` returns where the whole tree was marked, or else
  // only the components that asked for it.
  void draw(const std::function<Element()>& build);

  // Runs after every event handler, so the owner can draw what it changed.
  void setAfterEvent(std::function<void()> afterEvent) { m_afterEvent = std::move(afterEvent); }

 private:
  friend class Component;
  struct Mounted {
    Element* shown = nullptr;
    int parent = 0;
  };

  void dispatch(std::uint32_t slot);
  void commit(DiffResult result);
  void index(Element& node, int parent);
  void unindex(const Element& node);
  void invalidate(Component* component);
  void forget(Component* component);

  DomSink& m_sink;
  DiffIds m_ids;
  std::optional<Element> m_shown;
  std::map<std::uint32_t, Element::Handler> m_handlers;
  std::map<Component*, Mounted> m_mounted;
  std::set<Component*> m_dirty;
  std::function<void()> m_afterEvent;
  // The first draw builds the whole tree.
  bool m_treeDirty = true;
};

}  // namespace quillby::ui
