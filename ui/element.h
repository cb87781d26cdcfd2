// Element trees: what a view returns, and what the diff compares against the
// tree on the page to find the few DOM writes a redraw needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "art/pixel_rect.h"

namespace quillby::ui {

class Component;

// The text in the entry whose input event is being handled: the page hands
// it over just before the event's handler runs.
const std::string& inputEventValue();
void setInputEventValue(std::string value);

// A sprite painted into a canvas element's bitmap.
struct CanvasPaint {
  int cellPx = 4;
  std::vector<PixelRect> rects;

  friend bool operator==(const CanvasPaint&, const CanvasPaint&) = default;
};

struct Element {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  using Handler = std::function<void()>;

  explicit Element(std::string tagName) : tag(std::move(tagName)) {}

  Element&& cls(std::string classes) && { return std::move(*this).attr("class", std::move(classes)); }
  Element&& attr(std::string name, std::string value) && {
    attrs.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
  }
  Element&& css(std::string property, std::string value) && {
    style.emplace_back(std::move(property), std::move(value));
    return std::move(*this);
  }
  Element&& text(std::string content) && {
    textContent = std::move(content);
    return std::move(*this);
  }
  Element&& child(Element node) && {
    children.push_back(std::move(node));
    return std::move(*this);
  }
  Element&& on(std::string type, Handler handler) && {
    if (handler) handlers.emplace_back(std::move(type), std::move(handler));
    return std::move(*this);
  }
  Element&& onClick(Handler handler) && { return std::move(*this).on("click", std::move(handler)); }
  // A text entry's input: the handler is given the entry's text as it is
  // now. The entry's shown text follows the attribute "data-value".
  Element&& onInput(std::function<void(const std::string&)> handler) && {
    if (!handler) return std::move(*this);
    return std::move(*this).on("input", [handler = std::move(handler)] { handler(inputEventValue()); });
  }
  // A click on the element itself, not one that bubbled up from inside it.
  Element&& onSelfClick(Handler handler) && { return std::move(*this).on(kSelfClick, std::move(handler)); }
  static constexpr const char* kSelfClick = "selfclick";
  Element&& withKey(std::string k) && {
    key = std::move(k);
    return std::move(*this);
  }
  Element&& paint(CanvasPaint p) && {
    canvas = std::make_shared<const CanvasPaint>(std::move(p));
    return std::move(*this);
  }

  std::string tag;
  // Children of a parent are matched by key where they have one, the others
  // by their position among the unkeyed ones.
  std::string key;
  Pairs attrs;
  Pairs style;
  std::string textContent;
  std::vector<Element> children;
  std::vector<std::pair<std::string, Handler>> handlers;
  std::shared_ptr<const CanvasPaint> canvas;
  // Set on the root of a component's tree, so that the component can later
  // redraw that subtree alone.
  Component* owner = nullptr;

  // Set by the diff once the element is on the page: its node handle, and the
  // event types that have a listener on the node with the handler slot each
  // listener calls. A listener stays for the node's life; only the slot's
  // handler changes.
  int handle = 0;
  std::vector<std::pair<std::string, std::uint32_t>> listening;
};

}  // namespace quillby::ui
