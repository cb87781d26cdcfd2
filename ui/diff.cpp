/*
 * Walks the shown tree and the new tree together and appends operations and handler updates to one
 * result. For a node of the same tag and key, diffPatch writes the changed attributes, styles and
 * text, then diffChildren pairs up the children and goes back into diffPatch, diffCreate or
 * diffRemove for each. Handles and listeners are written into the new tree along the way, so it
 * can stand as the shown tree of a later diff. The order of the operations matters: later ones
 * name nodes that earlier ones created or placed.
 */
#include "ui/diff.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

namespace quillby::ui {

namespace {

DomOp makeOp(OpKind kind, int node, std::string name = {}, std::string value = {}) {
  DomOp op;
  op.kind = kind;
  op.node = node;
  op.name = std::move(name);
  op.value = std::move(value);
  return op;
}

// Serves both for placing a new node and for moving one already there. A `before` of 0 puts it
// last under the parent.
DomOp insertOp(int node, int parent, int before) {
  DomOp op = makeOp(OpKind::insert, node);
  op.parent = parent;
  op.before = before;
  return op;
}

// The operation shares ownership of the cells, so they stay alive until it is done with, without
// being copied.
DomOp paintOp(int node, std::shared_ptr<const CanvasPaint> canvas) {
  DomOp op = makeOp(OpKind::paint, node);
  op.canvas = std::move(canvas);
  return op;
}

HandlerUpdate handlerUpdate(std::uint32_t slot, Element::Handler handler) {
  HandlerUpdate update;
  update.slot = slot;
  update.handler = std::move(handler);
  return update;
}

// Null means the name is absent, which differs from a pointer to an empty value. The pointer is
// good only while the list is left unchanged.
const std::string* findPair(const Element::Pairs& pairs, const std::string& name) {
  for (const auto& [n, v] : pairs) {
    if (n == name) return &v;
  }
  return nullptr;
}

// Returns whether anything was written.
bool diffPairs(int node, const Element::Pairs& before, const Element::Pairs& after, OpKind set, OpKind unset,
               DiffResult& out) {
  bool changed = false;
  // From width=10, class=a to width=20, this loop sets width to 20 and the next one unsets class;
  // an equal pair writes nothing.
  for (const auto& [name, value] : after) {
    const std::string* old = findPair(before, name);
    if (old && *old == value) continue;
    changed = true;
    out.ops.push_back(makeOp(set, node, name, value));
  }
  for (const auto& [name, value] : before) {
    if (findPair(after, name)) continue;
    changed = true;
    out.ops.push_back(makeOp(unset, node, name));
  }
  return changed;
}

// Descends the whole subtree, because the remove operation names only its top node while each
// descendant has slots of its own.
void clearHandlers(const Element& shown, DiffResult& out) {
  for (const auto& [type, slot] : shown.listening) out.handlers.push_back(handlerUpdate(slot, {}));
  for (const Element& c : shown.children) clearHandlers(c, out);
}

[[noreturn]] void refuse(const Element& element, const char* rule, const std::string& detail) {
  const std::string* classes = findPair(element.attrs, "class");
  std::fprintf(stderr, "diff: <%s class=\"%s\"> %s: %s\n", element.tag.c_str(),
               classes ? classes->c_str() : "", rule, detail.c_str());
  std::abort();
}

// Looks at one element and its direct children's keys only; deeper levels are checked as
// diffCreate and diffPatch reach them. Children without a key may repeat freely.
void check(const Element& next) {
  if (!kDiffChecks) return;
  if (!next.textContent.empty() && !next.children.empty()) {
    refuse(next, "has both text and children", next.textContent);
  }
  const auto& children = next.children;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i].key.empty()) continue;
    for (std::size_t j = i + 1; j < children.size(); ++j) {
      if (children[j].key == children[i].key) refuse(next, "holds two children of the same key", children[i].key);
    }
  }
}

// Two elements without keys count as the same kind when their tags agree, since both keys are
// empty.
bool sameKind(const Element& a, const Element& b) { return a.tag == b.tag && a.key == b.key; }

// Binds each handler to its slot: a type that already has a listener on the
// node keeps it and only its slot's handler changes; a new type gets one new
// listener. Types whose handler went away keep their listener with an empty
// slot, so a handler that comes and goes never adds listeners.
void bindHandlers(Element& next, DiffIds& ids, DiffResult& out) {
  // Needs the handle and the listening list set beforehand: diffCreate empties the list, diffPatch
  // copies it from the shown element. A type named twice finds the listener its first entry added
  // and shares that slot.
  for (auto& entry : next.handlers) {
    const std::string& type = entry.first;
    const Element::Handler& handler = entry.second;
    auto it = std::find_if(next.listening.begin(), next.listening.end(),
                           [&type](const auto& l) { return l.first == type; });
    if (it == next.listening.end()) {
      const std::uint32_t slot = ids.nextSlot++;
      next.listening.emplace_back(type, slot);
      DomOp bind = makeOp(OpKind::bind, next.handle, type);
      bind.slot = slot;
      out.ops.push_back(std::move(bind));
      out.handlers.push_back(handlerUpdate(slot, handler));
    } else {
      out.handlers.push_back(handlerUpdate(it->second, handler));
    }
  }
  for (const auto& listener : next.listening) {
    const bool handled = std::any_of(next.handlers.begin(), next.handlers.end(),
                                     [&listener](const auto& h) { return h.first == listener.first; });
    if (!handled) out.handlers.push_back(handlerUpdate(listener.second, {}));
  }
}

bool sizeAttr(const std::string& name) { return name == "width" || name == "height"; }

void diffChildren(const Element& shown, Element& next, DiffIds& ids, DiffResult& out) {
  const auto& old = shown.children;
  auto& fresh = next.children;
  const int parent = next.handle;

  // Match each new child with an old one: by key, or by position among the
  // unkeyed children. -1: no match.
  std::map<std::string_view, std::vector<std::size_t>> byKey;
  std::vector<std::size_t> unkeyed;
  // The map's keys are views into the old children's own strings, so the shown tree must stay
  // untouched while matching runs.
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (old[i].key.empty()) unkeyed.push_back(i);
    else byKey[old[i].key].push_back(i);
  }
  std::vector<long> match(fresh.size(), -1);
  std::vector<bool> used(old.size(), false);
  std::size_t nextUnkeyed = 0;
  for (std::size_t j = 0; j < fresh.size(); ++j) {
    long candidate = -1;
    if (fresh[j].key.empty()) {
      // An old child is used up even if its tag then differs. With old div, span and new span,
      // span, the first new span meets the div and stays unmatched, while the second takes the old
      // span.
      if (nextUnkeyed < unkeyed.size()) candidate = static_cast<long>(unkeyed[nextUnkeyed++]);
    } else if (auto it = byKey.find(fresh[j].key); it != byKey.end() && !it->second.empty()) {
      candidate = static_cast<long>(it->second.front());
      it->second.erase(it->second.begin());
    }
    if (candidate >= 0 && !used[static_cast<std::size_t>(candidate)] &&
        sameKind(old[static_cast<std::size_t>(candidate)], fresh[j])) {
      match[j] = candidate;
      used[static_cast<std::size_t>(candidate)] = true;
    }
  }

  // Covers old children whose key is gone as well as those whose tag changed under the same key.
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (!used[i]) diffRemove(old[i], out);
  }
  // Patching comes before placing because it gives each matched child its handle, which the last
  // loop uses as an anchor.
  for (std::size_t j = 0; j < fresh.size(); ++j) {
    if (match[j] >= 0) diffPatch(old[static_cast<std::size_t>(match[j])], fresh[j], parent, ids, out);
  }

  // The matched children that keep their order are those of the longest
  // increasing run of old positions; every other one moves, and new ones are
  // inserted. Walking backwards, each goes before the sibling after it.
  std::vector<std::size_t> stays(fresh.size(), 0);
  {
    // The entry at n ends the run of length n + 1 whose last old position is smallest so far. For
    // old positions 2, 0, 1 it goes from [0] to [1] to [1, 2].
    std::vector<std::size_t> tails;  // indices into fresh
    std::vector<long> previous(fresh.size(), -1);
    for (std::size_t j = 0; j < fresh.size(); ++j) {
      if (match[j] < 0) continue;
      auto pos = std::lower_bound(tails.begin(), tails.end(), match[j],
                                  [&](std::size_t t, long m) { return match[t] < m; });
      if (pos != tails.begin()) previous[j] = static_cast<long>(*(pos - 1));
      if (pos == tails.end()) tails.push_back(j);
      else *pos = j;
    }
    // Follows the links back from the end of the longest run. In the example that marks new
    // children 2 and 1, so only child 0 has to move.
    for (long j = tails.empty() ? -1 : static_cast<long>(tails.back()); j >= 0; j = previous[static_cast<std::size_t>(j)]) {
      stays[static_cast<std::size_t>(j)] = 1;
    }
  }
  int anchor = 0;
  for (std::size_t k = fresh.size(); k-- > 0;) {
    if (match[k] < 0) {
      diffCreate(fresh[k], parent, anchor, ids, out);
    } else if (!stays[k]) {
      out.ops.push_back(insertOp(fresh[k].handle, parent, anchor));
    }
    // Set for created, moved and staying children alike, so the sibling named as anchor already
    // stands in its final place.
    anchor = fresh[k].handle;
  }
}

}  // namespace

void diffCreate(Element& next, int parent, int before, DiffIds& ids, DiffResult& out) {
  check(next);
  // Comes first because every operation below names this handle. The listening list is emptied
  // since a new node has no listeners yet.
  next.handle = ids.nextHandle++;
  next.listening.clear();
  out.ops.push_back(makeOp(OpKind::create, next.handle, next.tag));
  for (const auto& [name, value] : next.attrs) {
    out.ops.push_back(makeOp(OpKind::setAttr, next.handle, name, value));
  }
  for (const auto& [name, value] : next.style) {
    out.ops.push_back(makeOp(OpKind::setStyle, next.handle, name, value));
  }
  if (!next.textContent.empty()) {
    out.ops.push_back(makeOp(OpKind::setText, next.handle, {}, next.textContent));
  }
  // The subtree is built off the page and joins it in one insert.
  for (Element& c : next.children) diffCreate(c, next.handle, 0, ids, out);
  bindHandlers(next, ids, out);
  // Painted after the attributes, as setting width or height would wipe the bitmap.
  if (next.canvas) out.ops.push_back(paintOp(next.handle, next.canvas));
  out.ops.push_back(insertOp(next.handle, parent, before));
}

void diffPatch(const Element& shown, Element& next, int parent, DiffIds& ids, DiffResult& out) {
  if (!sameKind(shown, next)) {
    // The replacement goes in before the shown node, so that node must still be on the page;
    // removing it first would lose the place.
    diffCreate(next, parent, shown.handle, ids, out);
    diffRemove(shown, out);
    return;
  }
  check(next);
  next.handle = shown.handle;
  // Includes listeners whose slot is empty at present, so a returning handler finds its old slot
  // again.
  next.listening = shown.listening;
  const bool attrsChanged = diffPairs(next.handle, shown.attrs, next.attrs, OpKind::setAttr, OpKind::removeAttr, out);
  diffPairs(next.handle, shown.style, next.style, OpKind::setStyle, OpKind::removeStyle, out);
  // Text replaces every child on the page, so it is cleared before new
  // children come and set once the old ones are gone.
  const bool textChanged = next.textContent != shown.textContent;
  if (textChanged && next.textContent.empty()) {
    out.ops.push_back(makeOp(OpKind::setText, next.handle, {}, next.textContent));
  }
  bindHandlers(next, ids, out);
  diffChildren(shown, next, ids, out);
  if (textChanged && !next.textContent.empty()) {
    out.ops.push_back(makeOp(OpKind::setText, next.handle, {}, next.textContent));
  }
  // Setting a canvas's size attributes clears its bitmap, so a resize
  // repaints even the same cells.
  const bool sizeChanged = attrsChanged && std::any_of(next.attrs.begin(), next.attrs.end(), [&](const auto& a) {
                             const std::string* old = findPair(shown.attrs, a.first);
                             return sizeAttr(a.first) && (!old || *old != a.second);
                           });
  // Cells are compared by content only when the two pointers differ, and the null test on the
  // shown canvas must precede that comparison, which reads through it.
  if (next.canvas && (sizeChanged || !shown.canvas ||
                      (shown.canvas != next.canvas && !(*shown.canvas == *next.canvas)))) {
    out.ops.push_back(paintOp(next.handle, next.canvas));
  }
}

// One operation takes the whole subtree off the page, but the handlers are cleared node by node.
void diffRemove(const Element& shown, DiffResult& out) {
  out.ops.push_back(makeOp(OpKind::remove, shown.handle));
  clearHandlers(shown, out);
}

}  // namespace quillby::ui
