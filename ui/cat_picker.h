// The dialog in which the user chooses one of the breeds: each shown as a
// small idle cat with its name, the current choice marked.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/element.h"

namespace quillby::ui {

inline constexpr double kThumbnailSize = 72;

struct CatPickerProps {
  std::string selectedId;
  std::function<void(std::string_view id)> onSelect;
  std::function<void()> onClose;
};

Element catPicker(CatPickerProps props);

// The change-cat button's text for the selected breed id.
std::string changeCatLabel(std::string_view selectedId);

}  // namespace quillby::ui
