// An in-memory document for native tests and benchmarks: it applies the
// renderer's operations to a small node tree, counts what reaches it, and
// clicks nodes through the listeners the renderer bound. Where the page
// would quietly do something other than the operations mean (a second
// listener for one event, a paint that does not fit the canvas, a move
// before a node that is not there), it throws std::logic_error.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/dom_sink.h"

namespace quillby::ui {

class FakeDom final : public DomSink {
 public:
  struct Node {
    std::string tag;
    std::map<std::string, std::string> attrs;
    std::map<std::string, std::string> style;
    std::string text;
    int parent = 0;
    std::vector<int> children;
    std::map<std::string, std::uint32_t> listeners;
    int paints = 0;
    std::vector<std::int32_t> pixels;  // the last paint's words: x, y, w, h, colour per rectangle
  };

  FakeDom();

  void apply(const std::vector<DomOp>& ops) override;
  void setDispatcher(std::function<void(std::uint32_t slot)> dispatcher) override {
    m_dispatcher = std::move(dispatcher);
  }

  // Every node on the page under the container, in document order.
  std::vector<int> all() const;
  // The nodes whose class list holds `cls`, in document order.
  std::vector<int> byClass(const std::string& cls) const;
  int first(const std::string& cls) const;
  const Node& node(int handle) const { return m_nodes.at(handle); }
  bool exists(int handle) const { return m_nodes.count(handle) != 0; }
  // The text of a node and its descendants, as textContent reads it.
  std::string text(int handle) const;
  std::string classOf(int handle) const;
  // Clicks the node as a user would: its listeners, then its ancestors'.
  void click(int handle);
  // Types into a text entry: its text becomes `value` and its input
  // listener runs, as in the browser.
  void input(int handle, std::string value);

  int applies() const { return m_applies; }
  int ops() const { return m_ops; }
  int listenersAdded() const { return m_listenersAdded; }
  const std::vector<DomOp>& lastOps() const { return m_lastOps; }

 private:
  void checkPaint(const Node& n, const DomOp& op) const;
  void detach(int handle);
  void forget(int handle);
  void collect(int handle, std::vector<int>& out) const;

  std::map<int, Node> m_nodes;
  std::function<void(std::uint32_t)> m_dispatcher;
  std::vector<DomOp> m_lastOps;
  int m_applies = 0;
  int m_ops = 0;
  int m_listenersAdded = 0;
};

}  // namespace quillby::ui
