/*
 * Keeps the text of the intent field and, apart from it, the intent a focus began with. Typing,
 * clicking a pick and stepping all go through take, which stores the text and then signals the
 * change, while notePhase copies the cleaned text at the start of a focus.
 */
#include "ui/intent_field.h"

#include <algorithm>
#include <vector>

namespace quillby::ui {

namespace {

// How many of the last intents the field offers to pick again.
constexpr int kIntentPicks = 3;

}  // namespace

void IntentField::notePhase(Phase phase) {
  // Only the change into focus copies the intent, so repeated calls during a focus leave it alone
  // whatever is typed meanwhile. The phases between two focuses must be reported too, or the
  // second one keeps the first one's intent.
  if (phase == Phase::focus && m_shownPhase != Phase::focus) m_focusIntent = cleanIntent(m_intent);
  m_shownPhase = phase;
}

void IntentField::take(std::string intent) {
  m_intent = std::move(intent);
  m_changed();
}

void IntentField::step(int step) {
  const std::vector<std::string> recent = recentIntents(m_sessions.log(), kIntentPicks);
  // With no intents the upper bound below would be -1, under the lower one, which std::clamp does
  // not allow.
  if (recent.empty()) return;
  const auto at = std::find(recent.begin(), recent.end(), cleanIntent(m_intent));
  // Text that matches no recent intent starts just outside the list: of three, a step of 1 goes
  // from -1 to 0 and a step of -1 from 3 to 2. At either end the clamp holds the index.
  int index = at == recent.end() ? (step > 0 ? -1 : static_cast<int>(recent.size())) : static_cast<int>(at - recent.begin());
  index = std::clamp(index + step, 0, static_cast<int>(recent.size()) - 1);
  take(recent[static_cast<std::size_t>(index)]);
}

Element IntentField::row() {
  Element row = Element("div").withKey("intent").cls("intent-row");
  row.children.push_back(Element("input")
                             .cls("intent-input")
                             .attr("type", "text")
                             .attr("maxlength", std::to_string(kMaxIntentChars))
                             .attr("placeholder", "FOCUS ON \u2026")
                             .attr("aria-label", "focus on")
                             .attr("autocomplete", "off")
                             .attr("spellcheck", "false")
                             .attr("data-field-keys", "")
                             .attr("data-value", m_intent)
                             .onInput([this](const std::string& typed) { take(typed); }));
  const std::vector<std::string> recent = recentIntents(m_sessions.log(), kIntentPicks);
  if (!recent.empty()) {
    Element picks = Element("div").cls("intent-picks").attr("role", "group").attr("aria-label", "last intents");
    for (const std::string& intent : recent) {
      const bool chosen = cleanIntent(m_intent) == intent;
      picks.children.push_back(Element("button")
                                   .cls(chosen ? "intent-pick intent-pick-chosen" : "intent-pick")
                                   .attr("type", "button")
                                   .attr("aria-pressed", chosen ? "true" : "false")
                                   .text(intent)
                                   .onClick([this, intent] { take(intent); }));
    }
    row.children.push_back(std::move(picks));
  }
  return row;
}

}  // namespace quillby::ui
