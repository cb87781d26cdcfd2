#include "ui/shortcuts_option.h"

#include "core/json.h"
#include "core/page_messages.h"

namespace quillby::ui {

namespace messages = page_messages;

ShortcutsOption::ShortcutsOption(ShellLink& shell)
    : m_shell(shell),
      m_answers(m_shell.receive(messages::shortcuts::kName, [this](std::string_view body) { take(body); })) {}

void ShortcutsOption::check() {
  // Where no shell listens, the row never shows.
  (void)m_shell.send(messages::shortcuts_check::kName, "{}");
}

void ShortcutsOption::take(std::string_view body) {
  const auto message = json::parse(body);
  const json::Value* portal = message && message->isObject() ? message->find(messages::shortcuts::kPortal) : nullptr;
  if (!portal || !portal->isBoolean()) return;
  m_portal = portal->asBoolean();
  const json::Value* bound = message->find(messages::shortcuts::kBound);
  m_bound = bound && bound->isBoolean() && bound->asBoolean();
  if (m_onChange) m_onChange();
}

void ShortcutsOption::bind() const { (void)m_shell.send(messages::shortcuts_bind::kName, "{}"); }

std::optional<Element> ShortcutsOption::row() const {
  if (!m_portal) return std::nullopt;
  Element row = Element("div")
                    .withKey("shortcuts")
                    .cls("settings-row")
                    .child(Element("span").cls("settings-label").attr("id", "shortcuts-label").text("keyboard shortcuts"));
  if (*m_portal) {
    row.children.push_back(Element("button")
                               .cls("btn btn-ghost settings-bind")
                               .attr("id", "shortcuts")
                               .attr("aria-labelledby", "shortcuts-label")
                               .text(m_bound ? "CHANGE" : "BIND")
                               .onClick([this] { bind(); }));
  } else {
    row.children.push_back(Element("div")
                               .cls("settings-desktop-note")
                               .attr("id", "shortcuts")
                               .child(Element("span").text("bind "))
                               .child(Element("code").text(kToggleCommand))
                               .child(Element("span").text(" in your desktop's keyboard settings")));
  }
  return row;
}

}  // namespace quillby::ui
