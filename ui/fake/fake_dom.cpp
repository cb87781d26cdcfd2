/*
 * Applies DOM operations to an in-memory document and plays user events back through the
 * dispatcher. Nodes sit in one table by handle, and parents and children refer to each other by
 * handle alone, so both sides must be changed together. An operation on an unknown handle throws,
 * as do several that a page would let pass, and those before it in the batch stay applied.
 */
#include "ui/fake/fake_dom.h"

#include "ui/element.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace quillby::ui {

// No operation creates the container, so it must be there before the first insert.
FakeDom::FakeDom() { m_nodes[kContainerHandle].tag = "div"; }

void FakeDom::apply(const std::vector<DomOp>& ops) {
  ++m_applies;
  m_ops += static_cast<int>(ops.size());
  m_lastOps = ops;
  for (const DomOp& op : ops) {
    switch (op.kind) {
      case OpKind::create:
        // Starts from an empty node, so nothing is carried over if the handle was in the table
        // before.
        m_nodes[op.node] = Node();
        m_nodes[op.node].tag = op.name;
        break;
      case OpKind::insert: {
        // Detaching comes before the search, since it erases from what may be the same child list
        // and would invalidate the position found. Moving 7 before 5 in 5, 6, 7 first leaves 5, 6
        // and then gives 7, 5, 6.
        detach(op.node);
        auto& siblings = m_nodes.at(op.parent).children;
        auto at = op.before ? std::find(siblings.begin(), siblings.end(), op.before) : siblings.end();
        if (op.before && at == siblings.end()) throw std::logic_error("insert before a node that is not a child");
        siblings.insert(at, op.node);
        m_nodes.at(op.node).parent = op.parent;
        break;
      }
      case OpKind::remove:
        // Detaching looks the node up, so it has to come before the node is forgotten.
        detach(op.node);
        forget(op.node);
        break;
      case OpKind::setAttr: {
        Node& n = m_nodes.at(op.node);
        n.attrs[op.name] = op.value;
        // As on the page, setting a canvas's size clears its bitmap.
        if (n.tag == "canvas" && (op.name == "width" || op.name == "height")) n.pixels.clear();
        break;
      }
      case OpKind::removeAttr: m_nodes.at(op.node).attrs.erase(op.name); break;
      case OpKind::setStyle: m_nodes.at(op.node).style[op.name] = op.value; break;
      case OpKind::removeStyle: m_nodes.at(op.node).style.erase(op.name); break;
      case OpKind::setText: {
        Node& n = m_nodes.at(op.node);
        // forget leaves the parent's child list alone, so the list can be walked here and must be
        // cleared afterwards.
        for (int c : n.children) forget(c);
        n.children.clear();
        n.text = op.value;
        break;
      }
      case OpKind::paint: {
        Node& n = m_nodes.at(op.node);
        // Checked first, so a refused paint leaves the earlier pixels and the paint count as they
        // were.
        checkPaint(n, op);
        ++n.paints;
        n.pixels.clear();
        if (op.canvas) {
          for (const PixelRect& r : op.canvas->rects) {
            // Each rectangle adds five integers in a row, so two rectangles give ten.
            n.pixels.insert(n.pixels.end(), {r.x, r.y, r.w, r.h, colorValue(r.color)});
          }
        }
        break;
      }
      case OpKind::bind:
        // The page would add a second listener, and one event would run two
        // slots.
        if (!m_nodes.at(op.node).listeners.emplace(op.name, op.slot).second) {
          throw std::logic_error("a second " + op.name + " listener on node " + std::to_string(op.node));
        }
        ++m_listenersAdded;
        break;
    }
  }
}

// The page paints into the bitmap the canvas's size attributes give, and
// silently draws nothing, or only part of a sprite, where they do not fit.
void FakeDom::checkPaint(const Node& n, const DomOp& op) const {
  if (n.tag != "canvas") throw std::logic_error("a paint of a <" + n.tag + ">, node " + std::to_string(op.node));
  auto size = [&](const char* name) {
    auto it = n.attrs.find(name);
    // A missing attribute and one that does not begin with a number both come out as 0, and are
    // refused below.
    const int value = it == n.attrs.end() ? 0 : std::atoi(it->second.c_str());
    if (value <= 0) throw std::logic_error(std::string("a paint of a canvas without a ") + name);
    return value;
  };
  const int width = size("width");
  const int height = size("height");
  // A paint without a sprite still needs a sized canvas, but has no rectangles to check.
  if (!op.canvas) return;
  for (const PixelRect& r : op.canvas->rects) {
    // Rectangles are in cells and the bitmap in pixels: with 4-pixel cells, x 10 and w 2 reach
    // pixel 48, which fits a width of 48 but not 47.
    if (r.x < 0 || r.y < 0 || (r.x + r.w) * op.canvas->cellPx > width || (r.y + r.h) * op.canvas->cellPx > height) {
      throw std::logic_error("a paint past the canvas's " + std::to_string(width) + " x " + std::to_string(height) +
                             " bitmap, node " + std::to_string(op.node));
    }
  }
}

void FakeDom::detach(int handle) {
  Node& n = m_nodes.at(handle);
  // Parent 0 means not in the tree, as for a node just created, which has no list to leave.
  if (!n.parent) return;
  auto& siblings = m_nodes.at(n.parent).children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
  n.parent = 0;
}

void FakeDom::forget(int handle) {
  auto it = m_nodes.find(handle);
  if (it == m_nodes.end()) return;
  // Copied because erasing the node destroys its own list before the children are visited.
  const std::vector<int> children = it->second.children;
  m_nodes.erase(it);
  for (int c : children) forget(c);
}

// Lists descendants in document order, each node ahead of its children and the starting node left
// out. first() relies on this order.
void FakeDom::collect(int handle, std::vector<int>& out) const {
  for (int c : m_nodes.at(handle).children) {
    out.push_back(c);
    collect(c, out);
  }
}

std::vector<int> FakeDom::all() const {
  std::vector<int> out;
  collect(kContainerHandle, out);
  return out;
}

std::string FakeDom::classOf(int handle) const {
  const auto& attrs = m_nodes.at(handle).attrs;
  auto it = attrs.find("class");
  return it == attrs.end() ? std::string() : it->second;
}

std::vector<int> FakeDom::byClass(const std::string& cls) const {
  std::vector<int> out;
  for (int h : all()) {
    // Whole words are compared, so "title" does not match a class "title-row".
    std::istringstream words(classOf(h));
    std::string w;
    while (words >> w) {
      if (w == cls) {
        out.push_back(h);
        // A class name repeated in the attribute still lists the node once.
        break;
      }
    }
  }
  return out;
}

int FakeDom::first(const std::string& cls) const {
  const auto found = byClass(cls);
  return found.empty() ? 0 : found.front();
}

std::string FakeDom::text(int handle) const {
  const Node& n = m_nodes.at(handle);
  // A node's own text comes before that of its children, at every depth.
  std::string out = n.text;
  for (int c : n.children) out += text(c);
  return out;
}

void FakeDom::click(int handle) {
  // The target's own listeners, then the click bubbles up through its
  // ancestors, as in the browser.
  std::vector<std::uint32_t> slots;
  // The slots are all gathered before one is run, since a handler may redraw and change the tree
  // being climbed. The climb ends above the container, whose parent is 0.
  for (int h = handle; h && m_nodes.count(h); h = m_nodes.at(h).parent) {
    const auto& listeners = m_nodes.at(h).listeners;
    if (h == handle) {
      if (auto it = listeners.find(Element::kSelfClick); it != listeners.end()) slots.push_back(it->second);
    }
    if (auto it = listeners.find("click"); it != listeners.end()) slots.push_back(it->second);
  }
  for (std::uint32_t slot : slots) {
    if (m_dispatcher) m_dispatcher(slot);
  }
}

void FakeDom::input(int handle, std::string value) {
  const auto& listeners = m_nodes.at(handle).listeners;
  const auto it = listeners.find("input");
  if (it == listeners.end()) return;
  // Stored before the dispatch, because a handler set with onInput reads the text from there when
  // it runs.
  setInputEventValue(std::move(value));
  if (m_dispatcher) m_dispatcher(it->second);
}

}  // namespace quillby::ui
