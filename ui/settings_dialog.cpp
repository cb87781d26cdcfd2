/*
 * Holds the state behind the settings dialog and turns clicks and keys into changes of the
 * settings model. The panel is built from that state, and its callbacks lead back into the private
 * methods here. A choice runs m_beforeChoice first, then the model, then m_changed, so the hook
 * runs while the old values still stand. Undo rests on one snapshot, taken by a reset that altered
 * something and dropped by the next real change or by closing.
 */
#include "ui/settings_dialog.h"

#include "ui/settings_panel.h"

namespace quillby::ui {

SettingsDialog::SettingsDialog(SettingsModel& settings, ShellLink& shell, std::function<void()> beforeChoice)
    : m_settings(settings), m_autostart(shell), m_shortcuts(shell), m_beforeChoice(std::move(beforeChoice)) {
  // The shell's word on the desktop's rows comes as an event of its own.
  m_autostart.setOnChange([this] { m_changed(); });
  m_shortcuts.setOnChange([this] { m_changed(); });
}

Element SettingsDialog::gear() {
  return settingsButton(m_closes, [this] { open(); });
}

void SettingsDialog::open() {
  m_open = true;
  m_autostart.check();
  m_shortcuts.check();
  m_changed();
}

void SettingsDialog::close() {
  m_open = false;
  // A stale index would let arrow keys step last time's field after the dialog opens again.
  m_field = -1;
  ++m_closes;
  m_beforeReset.reset();
  m_changed();
}

// A change after a reset is the user's own again: the reset stays.
void SettingsDialog::change(TimerSettings next) {
  // Stepping against a limit gives equal settings, and the undo stays on offer.
  if (next != m_settings.settings()) m_beforeReset.reset();
  m_beforeChoice();
  m_settings.change(next);
  m_changed();
}

void SettingsDialog::reset() {
  const TimerSettings before = m_settings.settings();
  m_beforeChoice();
  m_settings.resetToDefaults();
  // Resetting settings that are already the defaults offers no undo.
  if (before != m_settings.settings()) m_beforeReset = before;
  m_changed();
}

void SettingsDialog::undoReset() {
  if (!m_beforeReset) return;
  const TimerSettings before = *m_beforeReset;
  m_beforeReset.reset();
  m_beforeChoice();
  m_settings.change(before);
  m_changed();
}

bool SettingsDialog::key(std::string_view key) {
  if (!m_open) return false;
  if (key == "escape") {
    close();
    return true;
  }
  // With m_field at -1 this gives nothing, and the key is left to the caller.
  if (auto next = stepNumberSetting(m_settings.settings(), m_field, key)) {
    change(*next);
    return true;
  }
  return false;
}

std::vector<Element> SettingsDialog::desktopRows() const {
  std::vector<Element> rows;
  if (std::optional<Element> autostart = m_autostart.row()) rows.push_back(std::move(*autostart));
  if (std::optional<Element> shortcuts = m_shortcuts.row()) rows.push_back(std::move(*shortcuts));
  return rows;
}

Element SettingsDialog::panel(bool awayUnknown, bool quietUnknown) {
  return settingsPanel({.settings = m_settings.settings(),
                        .onChange = [this](TimerSettings next) { change(next); },
                        .onReset = [this] { reset(); },
                        .onClose = [this] { close(); },
                        .onFocusNumber = [this](int index) { m_field = index; },
                        .canUndoReset = m_beforeReset.has_value(),
                        .onUndoReset = [this] { undoReset(); },
                        .awayUnknown = awayUnknown,
                        .quietUnknown = quietUnknown,
                        .moreRows = desktopRows()})
      .withKey("settings");
}

}  // namespace quillby::ui
