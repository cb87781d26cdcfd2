// Element trees: what a component returns, and what the renderer compares
// against the tree on the page to find the few DOM writes a redraw needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sprites/pixel_rect.h"

namespace quillby::ui {

// A sprite painted into a canvas element's bitmap.
struct CanvasPaint {
  int cellPx = 4;
  std::vector<PixelRect> rects;

  friend bool operator==(const CanvasPaint&, const CanvasPaint&) = default;
};

struct Element {
  using Pairs = std::vector<std::pair<std::string, std::string>>;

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
  Element&& onClick(std::function<void()> handler) && {
    click = std::move(handler);
    return std::move(*this);
  }
  Element&& withKey(std::string k) && {
    key = std::move(k);
    return std::move(*this);
  }
  Element&& paint(CanvasPaint p) && {
    canvas = std::make_shared<const CanvasPaint>(std::move(p));
    return std::move(*this);
  }

  std::string tag;
  // Elements of different keys are never patched into one another.
  std::string key;
  Pairs attrs;
  Pairs style;
  std::string textContent;
  std::vector<Element> children;
  std::function<void()> click;
  std::shared_ptr<const CanvasPaint> canvas;

  // Set by the renderer once the element is on the page.
  int handle = 0;
  std::uint32_t clickId = 0;
};

}  // namespace quillby::ui
