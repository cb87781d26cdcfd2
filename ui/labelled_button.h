// A plain button of the screen: its classes, its shown text, the name a
// screen reader says and what a click does.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ui/element.h"

namespace quillby::ui {

inline Element labelledButton(std::string classes, std::string label, std::string name,
                              std::function<void()> onClick) {
  return Element("button")
      .cls(std::move(classes))
      .attr("type", "button")
      .attr("aria-label", std::move(name))
      .text(std::move(label))
      .onClick(std::move(onClick));
}

}  // namespace quillby::ui
