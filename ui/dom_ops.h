// The DOM operations a redraw needs, as the diff lists them, and their
// encoding into one flat buffer that the page applies in a single call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/element.h"

namespace quillby::ui {

// The element the renderer draws into; every other handle is allocated by
// the diff and never stands for two nodes at once.
inline constexpr int kContainerHandle = 1;

enum class OpKind : std::int32_t {
  create = 1,   // node, name = tag
  insert,       // parent, node, before (0: at the end); moves a node already on the page
  remove,       // node, with its whole subtree
  setAttr,      // node, name, value
  removeAttr,   // node, name
  setStyle,     // node, name, value
  removeStyle,  // node, name
  setText,      // node, value
  paint,        // node, canvas
  bind,         // node, name = event type, slot
};

struct DomOp {
  OpKind kind = OpKind::create;
  int node = 0;
  int parent = 0;
  int before = 0;
  std::string name;
  std::string value;
  std::uint32_t slot = 0;
  std::shared_ptr<const CanvasPaint> canvas;

  friend bool operator==(const DomOp&, const DomOp&) = default;
};

// A change to the renderer's handler table, which never reaches the page:
// the slot now runs this handler, or nothing when it is empty.
struct HandlerUpdate {
  std::uint32_t slot = 0;
  Element::Handler handler;
};

// The flat form: integers for the operations, with strings as offset and
// length into one text pool. A paint carries its cell size, the rectangle
// count and five integers per rectangle (x, y, w, h, 0xRRGGBB).
struct EncodedOps {
  std::vector<std::int32_t> words;
  std::string pool;
  int count = 0;
};

EncodedOps encodeOps(const std::vector<DomOp>& ops);

// "#rrggbb" as 0xRRGGBB; anything unreadable counts as 0.
std::int32_t colorValue(const std::string& color);

}  // namespace quillby::ui
