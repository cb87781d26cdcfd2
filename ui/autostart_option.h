// SETTINGS' "start with the desktop" switch: the shell's autostart entry,
// shown as the disk holds it. The row shows only once the shell has said,
// so a page without a shell (a browser) offers nothing it cannot do.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/page_messages.h"
#include "host/shell_link.h"
#include "ui/element.h"

namespace quillby::ui {

class AutostartOption {
 public:
  explicit AutostartOption(ShellLink& shell);
  AutostartOption(const AutostartOption&) = delete;
  AutostartOption& operator=(const AutostartOption&) = delete;

  // Asks the shell for the entry's state, as SETTINGS opens.
  void check();
  // The row, or nothing before the shell has said.
  std::optional<Element> row() const;
  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:
  void take(const page_messages::autostart::Body& body);
  void flip() const;

  ShellLink& m_shell;
  Subscription m_answers;
  std::optional<bool> m_enabled;
  std::string m_problem;
  std::function<void()> m_onChange;
};

}  // namespace quillby::ui
