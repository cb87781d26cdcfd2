/*
 * Asks the shell how keyboard shortcuts can be bound and draws the settings row from its answer.
 * check() sends the question; the subscription brings the answer to take(), which stores it and
 * reports the change so that row() can be drawn again. Pressing the button only sends a request,
 * and the row stays as it is until another answer comes.
 */
#include "ui/shortcuts_option.h"

#include "ui/shell_messages.h"

namespace quillby::ui {

namespace messages = page_messages;

// The subscription is made from m_shell, so m_shell has to stay declared before m_answers.
ShortcutsOption::ShortcutsOption(ShellLink& shell)
    : m_shell(shell),
      m_answers(receiveMessage(m_shell, messages::shortcuts::kMessage, [this](const auto& body) { take(body); })) {}

void ShortcutsOption::check() {
  // Where no shell listens, the row never shows.
  (void)sendMessage(m_shell, messages::shortcuts_check::kMessage);
}

void ShortcutsOption::take(const page_messages::shortcuts::Body& body) {
  m_portal = body.portal;
  m_bound = body.bound;
  if (m_onChange) m_onChange();
}

void ShortcutsOption::bind() const { (void)sendMessage(m_shell, messages::shortcuts_bind::kMessage); }

std::optional<Element> ShortcutsOption::row() const {
  // Tests whether an answer has come, not what it says: a portal of false passes and gets the
  // command to bind.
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
