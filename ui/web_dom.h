// The page's DOM as a renderer's sink: each renderer gets a node table of
// its own, and one call applies a whole redraw.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "ui/dom_sink.h"

namespace quillby::ui {

class WebDom final : public DomSink {
 public:
  // Draws into the element with the given id, which must exist.
  explicit WebDom(std::string_view containerId);
  ~WebDom() override;
  WebDom(const WebDom&) = delete;
  WebDom& operator=(const WebDom&) = delete;

  void apply(const std::vector<DomOp>& ops) override;
  void setDispatcher(std::function<void(std::uint32_t slot)> dispatcher) override;

 private:
  friend void dispatchWebEvent(int table, std::uint32_t slot);
  int m_table = 0;
  std::function<void(std::uint32_t)> m_dispatcher;
};

}  // namespace quillby::ui
