// The SETTINGS rows for the days the cat does not judge: REST DAYS, a toggle
// for each weekday, and AWAY UNTIL, a date.
#pragma once

#include <functional>

#include "core/timer_settings.h"
#include "ui/element.h"

namespace quillby::ui {

// Appends the two rows to the dialog's list of settings.
void appendRestDaysRows(Element& list, const TimerSettings& settings, std::function<void(TimerSettings)> change);

}  // namespace quillby::ui
