// The question asked before a close would throw away the focus under way,
// or changes the store has not taken, drawn over the screen in the picker's
// panel look. Keeping the window is the default: it has the keyboard when
// the question appears.
#pragma once

#include <functional>
#include <string>

#include "ui/element.h"

namespace quillby::ui {

struct QuitDialogProps {
  std::function<void()> onKeepFocusing;
  std::function<void()> onQuit;
  // Whether a focus is under way.
  bool focusUnderWay = true;
  // The line that says changes are not being saved, where they are not;
  // the question then offers EXPORT.
  std::string unsaved;
  std::function<void()> onExport;
};

Element quitDialog(QuitDialogProps props);

}  // namespace quillby::ui
