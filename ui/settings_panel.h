// The SETTINGS dialog: the focus and break lengths, the long-break rhythm and
// the two options, each control usable with the keyboard alone, and the
// header's gear button that opens it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/timer_settings.h"
#include "ui/element.h"

namespace quillby::ui {

struct SettingsPanelProps {
  TimerSettings settings;
  std::function<void(TimerSettings)> onChange;
  std::function<void()> onReset;
  std::function<void()> onClose;
  // Which number setting has keyboard focus (its index), or -1 when none
  // has: the arrow keys step the focused one.
  std::function<void(int index)> onFocusNumber;
  // After RESET TO DEFAULTS changed something, and until the dialog closes
  // or a setting changes again, the button offers UNDO RESET instead.
  bool canUndoReset = false;
  std::function<void()> onUndoReset;
  // Nothing on this desktop tells how long the user has been away.
  bool awayUnknown = false;
  // Nothing on this desktop holds its notifications back.
  bool quietUnknown = false;
};

Element settingsPanel(SettingsPanelProps props);

// The gear in the header. It takes keyboard focus back when `focusTurn`
// changes to a number above 0, as the dialog closes.
Element settingsButton(int focusTurn, std::function<void()> onOpen);

// The settings after a key pressed on the number setting `index`: the arrows
// step by one, Page Up and Page Down by five (by one for the rhythm), Home and
// End go to the ends of the range. Nothing for any other key.
std::optional<TimerSettings> stepNumberSetting(const TimerSettings& settings, int index, std::string_view key);

}  // namespace quillby::ui
