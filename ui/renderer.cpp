/*
 * Turns element trees into batches of DOM operations and routes events back to their handlers. An
 * event arrives from the sink by slot, dispatch runs its handler, and the after-event callback
 * gives the owner its chance to call draw. That redraws the whole tree if it was marked, or else
 * the dirty components alone. The mounted map points into the tree kept in m_shown, so it is
 * rebuilt whenever that tree or a part of it is replaced.
 */
#include "ui/renderer.h"

#include <utility>
#include <vector>

namespace quillby::ui {

namespace {
std::string& inputValue() {
  static std::string value;
  return value;
}
}  // namespace

const std::string& inputEventValue() { return inputValue(); }
void setInputEventValue(std::string value) { inputValue() = std::move(value); }


Component::~Component() {
  if (m_renderer) m_renderer->forget(this);
}

Element Component::mount() {
  Element tree = render();
  tree.owner = this;
  return tree;
}

void Component::invalidate() {
  if (m_renderer) m_renderer->invalidate(this);
}

Renderer::Renderer(DomSink& sink) : m_sink(sink) {
  m_sink.setDispatcher([this](std::uint32_t slot) { dispatch(slot); });
}

Renderer::~Renderer() {
  m_sink.setDispatcher({});
  // Components can outlive the renderer; with the pointer cleared, their destructor and invalidate
  // do nothing.
  for (auto& [component, mounted] : m_mounted) component->m_renderer = nullptr;
}

void Renderer::render(Element tree) {
  DiffResult result;
  if (!m_shown) {
    diffCreate(tree, kContainerHandle, 0, m_ids, result);
  } else {
    diffPatch(*m_shown, tree, kContainerHandle, m_ids, result);
  }
  m_shown = std::move(tree);
  // All components are unhooked first, so one that is absent from the new tree is left with no
  // renderer; index hooks up those that are present.
  for (auto& [component, mounted] : m_mounted) component->m_renderer = nullptr;
  m_mounted.clear();
  m_dirty.clear();
  index(*m_shown, kContainerHandle);
  commit(std::move(result));
}

void Renderer::renderComponents() {
  if (m_dirty.empty()) return;
  DiffResult result;
  // A component drawn now may hold others; those are found again below.
  const std::set<Component*> dirty = std::exchange(m_dirty, {});
  for (Component* component : dirty) {
    auto it = m_mounted.find(component);
    // A component dropped by the redraw of another one earlier in this loop is no longer mounted,
    // and is skipped.
    if (it == m_mounted.end()) continue;
    // A copy, because unindex erases the map entry that `it` refers to.
    const Mounted mounted = it->second;
    Element fresh = component->mount();
    // The owner may have keyed the subtree among its siblings.
    fresh.key = mounted.shown->key;
    diffPatch(*mounted.shown, fresh, mounted.parent, m_ids, result);
    // The old subtree is unhooked while it still exists. The new one is then moved into the same
    // node, so the pointers held for components around it stay good.
    unindex(*mounted.shown);
    *mounted.shown = std::move(fresh);
    index(*mounted.shown, mounted.parent);
  }
  commit(std::move(result));
}

void Renderer::index(Element& node, int parent) {
  if (node.owner) {
    m_mounted[node.owner] = {.shown = &node, .parent = parent};
    node.owner->m_renderer = this;
  }
  for (Element& c : node.children) index(c, node.handle);
}

void Renderer::unindex(const Element& node) {
  if (node.owner) {
    node.owner->m_renderer = nullptr;
    m_mounted.erase(node.owner);
  }
  for (const Element& c : node.children) unindex(c);
}

void Renderer::commit(DiffResult result) {
  for (auto& update : result.handlers) {
    if (update.handler) m_handlers[update.slot] = std::move(update.handler);
    else m_handlers.erase(update.slot);
  }
  // A redraw that changes handlers alone has updated the map above and sends the sink nothing.
  if (result.ops.empty()) return;
  m_sink.apply(result.ops);
}

void Renderer::dispatch(std::uint32_t slot) {
  auto it = m_handlers.find(slot);
  if (it == m_handlers.end()) return;
  // The handler may redraw and drop its own element, so it runs from a copy.
  auto handler = it->second;
  handler();
  if (m_afterEvent) m_afterEvent();
}

void Renderer::invalidate(Component* component) {
  if (m_mounted.count(component)) m_dirty.insert(component);
}

void Renderer::forget(Component* component) {
  m_mounted.erase(component);
  m_dirty.erase(component);
}

void Renderer::draw(const std::function<Element()>& build) {
  if (!m_treeDirty) {
    renderComponents();
    return;
  }
  // Cleared before building, so that a mark made during the build is kept for the next draw.
  m_treeDirty = false;
  render(build());
}

}  // namespace quillby::ui
