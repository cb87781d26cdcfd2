// The HISTORY tab: the streak and care figures, and a heat map of the last
// 84 days coloured against the daily goal.
#pragma once

#include <string>
#include <vector>

#include "core/care.h"
#include "core/date_key.h"
#include "core/rest_days.h"
#include "ui/element.h"

namespace quillby::ui {

inline constexpr int kHeatmapDays = 84;

struct HeatDay {
  DateKey day;
  double count = 0;

  friend bool operator==(const HeatDay&, const HeatDay&) = default;
};

// The 84 days ending with today, oldest first, each with its logged count.
std::vector<HeatDay> heatmapDays(const std::vector<SessionDay>& sessionLog, const DateKey& today);

// 0 for no sessions, 1 below the goal, 2 at it, 3 above it.
int heatLevel(double count, double goal);

// "2026-03-07: 1 session", "2026-03-07: 2 sessions".
std::string heatTooltip(const HeatDay& day);

// Why a day of the map goes unjudged.
enum class DayOff { none, rest, away };

// A day already judged (up to the last judged day) was a day off where the
// care record names it so; a day still to be judged is one by the rule in
// force. A change of the rule thus never recolours a day already judged.
DayOff dayOff(const DateKey& day, const DateKey& lastJudged, const std::vector<DateKey>& restedDays,
              const RestDays& rest);

// The nearest whole number, halves going up: 42.5 shows 43. A stored figure
// can be any double, the infinities included, so it stays one.
double roundHalfUp(double value);

// Focus time in hours and minutes: "0 min", "50 min", "2 h 05 min".
std::string focusTimeText(double minutes);

struct HistoryViewProps {
  std::vector<SessionDay> sessionLog;
  double dailyGoal = 0;
  int streak = 0;
  int best = 0;
  int totalSessions = 0;
  double happiness = 0;
  double health = 0;
  // The local date at the moment of drawing.
  DateKey today;
  // The days off: those judged as such, the last judged day and the rule in
  // force for the days after it.
  std::vector<DateKey> restedDays = {};
  DateKey lastJudged = {};
  RestDays rest = {};
};

Element historyView(HistoryViewProps props);

}  // namespace quillby::ui
