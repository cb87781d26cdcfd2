// SETTINGS' row for keys anywhere on the desktop: where the desktop's
// portal binds them, a button that asks it to (the desktop shows its own
// dialog); elsewhere, the command to bind in the desktop's own keyboard
// settings. The row shows once the shell has said which.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "core/page_messages.h"
#include "host/shell_link.h"
#include "ui/element.h"

namespace quillby::ui {

inline constexpr const char* kToggleCommand = "quillby --toggle";

class ShortcutsOption {
 public:
  explicit ShortcutsOption(ShellLink& shell);
  ShortcutsOption(const ShortcutsOption&) = delete;
  ShortcutsOption& operator=(const ShortcutsOption&) = delete;

  void check();
  std::optional<Element> row() const;
  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:
  void take(const page_messages::shortcuts::Body& body);
  void bind() const;

  ShellLink& m_shell;
  Subscription m_answers;
  std::optional<bool> m_portal;
  bool m_bound = false;
  std::function<void()> m_onChange;
};

}  // namespace quillby::ui
