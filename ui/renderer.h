// Keeps the page in step with an element tree: the first render builds the
// DOM, later ones write only what differs from the tree shown before.
#pragma once

#include <optional>
#include <string_view>

#include "ui/element.h"

namespace quillby::ui {

class Renderer {
 public:
  // Renders into the element with the given id, which must exist.
  explicit Renderer(std::string_view containerId);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void render(Element tree);

 private:
  int m_container = 0;
  std::optional<Element> m_shown;
};

}  // namespace quillby::ui
