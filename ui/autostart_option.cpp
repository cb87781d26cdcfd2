#include "ui/autostart_option.h"

#include "core/json.h"
#include "core/page_messages.h"

namespace quillby::ui {

namespace messages = page_messages;

AutostartOption::AutostartOption(ShellLink& shell)
    : m_shell(shell),
      m_answers(m_shell.receive(messages::autostart::kName, [this](std::string_view body) { take(body); })) {}

void AutostartOption::check() {
  // Where no shell listens, the row never shows.
  (void)m_shell.send(messages::autostart_check::kName, "{}");
}

void AutostartOption::take(std::string_view body) {
  const auto message = json::parse(body);
  const json::Value* enabled = message && message->isObject() ? message->find(messages::autostart::kEnabled) : nullptr;
  if (!enabled || !enabled->isBoolean()) return;
  m_enabled = enabled->asBoolean();
  const json::Value* problem = message->find(messages::autostart::kProblem);
  m_problem = problem && problem->isString() ? problem->asString() : "";
  if (m_onChange) m_onChange();
}

void AutostartOption::flip() const {
  if (!m_enabled) return;
  json::Value out = json::Value::object();
  out.set(messages::autostart_set::kEnabled, json::Value::boolean(!*m_enabled));
  (void)m_shell.send(messages::autostart_set::kName, json::stringify(out));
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
  if (!m_problem.empty()) {
    row.children.push_back(Element("div").cls("settings-desktop-note").attr("role", "alert").text(m_problem));
  }
  return row;
}

}  // namespace quillby::ui
