/*
 * Keeps a settings row in step with the shell purely by messages. Opening the settings sends a
 * question, and each answer replaces the stored state and triggers the change callback, after
 * which the row can be built from it. A click only sends a request, so the switch keeps its old
 * look until the shell answers.
 */
#include "ui/autostart_option.h"

#include "ui/shell_messages.h"

namespace quillby::ui {

namespace messages = page_messages;

// The handler captures this, so the object must stay at one address for as long as the
// subscription lives.
AutostartOption::AutostartOption(ShellLink& shell)
    : m_shell(shell),
      m_answers(receiveMessage(m_shell, messages::autostart::kMessage, [this](const auto& body) { take(body); })) {}

void AutostartOption::check() {
  // Where no shell listens, the row never shows.
  (void)sendMessage(m_shell, messages::autostart_check::kMessage);
}

void AutostartOption::take(const page_messages::autostart::Body& body) {
  m_enabled = body.enabled;
  m_problem = body.problem;
  // Runs after both fields are set, so a redraw started here sees the new state together with its
  // problem text.
  if (m_onChange) m_onChange();
}

void AutostartOption::flip() const {
  // Before the first answer there is no state to invert. Afterwards a stored true sends false, and
  // m_enabled itself stays true until take() receives the reply.
  if (!m_enabled) return;
  (void)sendMessage(m_shell, messages::autostart_set::kMessage, {.enabled = !*m_enabled});
}

std::optional<Element> AutostartOption::row() const {
  if (!m_enabled) return std::nullopt;
  const bool on = *m_enabled;
  Element row = Element("div")
                    .withKey("autostart")
                    .cls("settings-row")
                    .child(Element("span")
                               .cls("settings-label")
                               .attr("id", "autostart-label")
                               .text("start with the desktop, in the tray"))
                    .child(Element("button")
                               .cls(on ? "settings-switch settings-switch-on" : "settings-switch")
                               .attr("id", "autostart")
                               .attr("role", "switch")
                               .attr("aria-checked", on ? "true" : "false")
                               .attr("aria-labelledby", "autostart-label")
                               .text(on ? "ON" : "OFF")
                               .onClick([this] { flip(); }));
  // Each answer overwrites the problem text, so an answer with an empty one removes the note.
  if (!m_problem.empty()) {
    row.children.push_back(Element("div").cls("settings-desktop-note").attr("role", "alert").text(m_problem));
  }
  return row;
}

}  // namespace quillby::ui
