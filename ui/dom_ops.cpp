/*
 * Flattens a list of DOM operations into 32-bit integers plus one shared string pool. An operation
 * opens with its kind and node, and the kind alone decides how many words follow, so a reader has
 * to walk the words in exactly this order.
 */
#include "ui/dom_ops.h"

namespace quillby::ui {

namespace {

// The offset is taken before the text is appended, so it marks where the text starts. With "div"
// already in the pool, "class" is stored as 3, 5. Empty text still takes its two words, which
// keeps the layout fixed.
void putText(EncodedOps& out, const std::string& text) {
  out.words.push_back(static_cast<std::int32_t>(out.pool.size()));
  out.words.push_back(static_cast<std::int32_t>(text.size()));
  out.pool += text;
}

}  // namespace

std::int32_t colorValue(const std::string& color) {
  std::int32_t v = 0;
  // The first character is skipped whatever it is, and characters past the sixth digit are
  // ignored. A bad digit counts as 0 in its own place: "#1g0000" gives 0x100000.
  for (std::size_t i = 1; i < color.size() && i <= 6; ++i) {
    const char c = color[i];
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : 0;
    v = v * 16 + d;
  }
  return v;
}

EncodedOps encodeOps(const std::vector<DomOp>& ops) {
  EncodedOps out;
  out.count = static_cast<int>(ops.size());
  for (const DomOp& op : ops) {
    out.words.push_back(static_cast<std::int32_t>(op.kind));
    out.words.push_back(op.node);
    switch (op.kind) {
      case OpKind::create: putText(out, op.name); break;
      case OpKind::insert:
        out.words.push_back(op.parent);
        out.words.push_back(op.before);
        break;
      case OpKind::remove: break;
      case OpKind::setAttr:
      case OpKind::setStyle:
        putText(out, op.name);
        putText(out, op.value);
        break;
      case OpKind::removeAttr:
      case OpKind::removeStyle: putText(out, op.name); break;
      case OpKind::setText: putText(out, op.value); break;
      case OpKind::paint: {
        // A paint without a canvas is written as the default cell size and no rectangles, so the
        // two words are present either way.
        const CanvasPaint empty;
        const CanvasPaint& p = op.canvas ? *op.canvas : empty;
        out.words.push_back(p.cellPx);
        out.words.push_back(static_cast<std::int32_t>(p.rects.size()));
        for (const PixelRect& r : p.rects) {
          out.words.insert(out.words.end(), {r.x, r.y, r.w, r.h, colorValue(r.color)});
        }
        break;
      }
      case OpKind::bind:
        putText(out, op.name);
        out.words.push_back(static_cast<std::int32_t>(op.slot));
        break;
    }
  }
  return out;
}

}  // namespace quillby::ui
