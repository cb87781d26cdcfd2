// The question asked before a close would throw away the focus under way,
// drawn over the screen in the picker's panel look. KEEP FOCUSING is the
// default: it has the keyboard when the question appears.
#pragma once

#include <functional>

#include "ui/element.h"

namespace quillby::ui {

struct QuitDialogProps {
  std::function<void()> onKeepFocusing;
  std::function<void()> onQuit;
};

Element quitDialog(QuitDialogProps props);

}  // namespace quillby::ui
