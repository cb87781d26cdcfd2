// The SETTINGS dialog: opened by the header's gear, which takes the keyboard
// back at each close; the number setting that has the keyboard, stepped by
// the arrow keys while the dialog is open; RESET TO DEFAULTS and its undo;
// and the rows for the desktop around the window.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/timer_settings.h"
#include "host/shell_link.h"
#include "ui/autostart_option.h"
#include "ui/change_callback.h"
#include "ui/element.h"
#include "ui/shortcuts_option.h"

namespace quillby::ui {

class SettingsDialog {
 public:
  // `beforeChoice` runs before each change the user makes.
  SettingsDialog(SettingsModel& settings, ShellLink& shell, std::function<void()> beforeChoice);

  bool shown() const { return m_open; }
  // The header's gear.
  Element gear();
  // The dialog, while it is open, with what the desktop cannot do.
  Element panel(bool awayUnknown, bool quietUnknown);
  // A key while the dialog is open; false where it does not take it.
  bool key(std::string_view key);

  void setOnChange(std::function<void()> onChange) { m_changed.set(std::move(onChange)); }

 private:
  void open();
  void close();
  void change(TimerSettings next);
  void reset();
  void undoReset();
  std::vector<Element> desktopRows() const;

  SettingsModel& m_settings;
  AutostartOption m_autostart;
  ShortcutsOption m_shortcuts;
  std::function<void()> m_beforeChoice;
  bool m_open = false;
  // The number setting that has keyboard focus in the dialog, or -1.
  int m_field = -1;
  // Raised at each close of the dialog, which hands the keyboard back to
  // the gear.
  int m_closes = 0;
  // The settings as they were before RESET TO DEFAULTS, while the dialog
  // can still undo it.
  std::optional<TimerSettings> m_beforeReset;
  ChangeCallback m_changed;
};

}  // namespace quillby::ui
