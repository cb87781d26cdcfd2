// The diff: from the tree on the page and the tree a redraw built, the DOM
// operations that turn one into the other. It touches no page, so it is a
// plain function that tests run natively.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/dom_ops.h"
#include "ui/element.h"

namespace quillby::ui {

// The counters the diff hands out handles and handler slots from. Neither is
// ever handed out twice.
struct DiffIds {
  int nextHandle = kContainerHandle + 1;
  std::uint32_t nextSlot = 1;
};

struct DiffResult {
  std::vector<DomOp> ops;
  std::vector<HandlerUpdate> handlers;
};

// What the diff refuses, since the page would differ from what it believes:
// keyed siblings with the same key, which would be matched by tag alone, and
// an element with both text and children, whose text would erase the
// children. The checks run in native builds, which are the tests and the
// benchmarks, and in debug builds; a tree that breaks a rule stops the
// program with a message naming it.
#if !defined(NDEBUG) || !defined(__EMSCRIPTEN__)
inline constexpr bool kDiffChecks = true;
#else
inline constexpr bool kDiffChecks = false;
#endif

// Builds `next` on the page as a new child of `parent`, before the node
// `before` (0: at the end).
void diffCreate(Element& next, int parent, int before, DiffIds& ids, DiffResult& out);

// Turns the shown `before` into `next`, which stands at the same place under
// `parent`. `next` takes over the handles and listeners of what it matches.
void diffPatch(const Element& shown, Element& next, int parent, DiffIds& ids, DiffResult& out);

// Removes a shown tree from the page and clears its handlers.
void diffRemove(const Element& shown, DiffResult& out);

}  // namespace quillby::ui
