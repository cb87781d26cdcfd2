// Where the focus time went, on the HISTORY tab: every minute logged, and the
// minutes of this week or of the last four by intent, largest first.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/date_key.h"
#include "core/session_log.h"
#include "ui/element.h"

namespace quillby::ui {

enum class TimeSpan { thisWeek, fourWeeks };

// The first day of the span that ends today: this week's Monday, or the
// Monday three weeks before it.
DateKey spanStart(TimeSpan span, const DateKey& today);

// An intent as the list names it: "(none)" for a focus without one, and
// "(other)" for the intents a folded day keeps together.
std::string intentName(const IntentMinutes& entry);

// The list shows this many intents; the rest are summed on one line.
inline constexpr int kIntentRows = 4;

struct TimeByIntentProps {
  const SessionLog* log = nullptr;
  DateKey today;
  TimeSpan span = TimeSpan::thisWeek;
  std::function<void(TimeSpan)> onSpan;
};

Element timeByIntent(TimeByIntentProps props);

}  // namespace quillby::ui
