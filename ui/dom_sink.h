// Where a renderer's DOM operations go: the page in the browser, an
// in-memory document in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/dom_ops.h"

namespace quillby::ui {

class DomSink {
 public:
  virtual ~DomSink() = default;

  // Applies one redraw's operations, all of them in one go.
  virtual void apply(const std::vector<DomOp>& ops) = 0;

  // Where the listeners bound by `bind` operations report their slot.
  virtual void setDispatcher(std::function<void(std::uint32_t slot)> dispatcher) = 0;
};

}  // namespace quillby::ui
