// The intent field at READY, with the last intents to pick again, and the
// intent of the focus under way: however the focus began (START, SPACE,
// Enter in the field, the status icon's menu, or by itself after a break),
// it is for the intent in the field at that moment.
#pragma once

#include <functional>
#include <string>

#include "core/focus_timer.h"
#include "core/session_log.h"
#include "ui/change_callback.h"
#include "ui/element.h"

namespace quillby::ui {

class IntentField {
 public:
  explicit IntentField(const SessionLogModel& sessions) : m_sessions(sessions) {}

  // Takes the field's intent for a focus that has just begun.
  void notePhase(Phase phase);
  // Up or down through the last intents, from the one in the field.
  void step(int step);
  // The field and its picks.
  Element row();
  // The intent of the focus under way, or the last one's.
  const std::string& focusIntent() const { return m_focusIntent; }

  void setOnChange(std::function<void()> onChange) { m_changed.set(std::move(onChange)); }

 private:
  void take(std::string intent);

  const SessionLogModel& m_sessions;
  // The field as typed.
  std::string m_intent;
  std::string m_focusIntent;
  Phase m_shownPhase = Phase::ready;
  ChangeCallback m_changed;
};

}  // namespace quillby::ui
