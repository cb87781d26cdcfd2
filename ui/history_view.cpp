/*
 * Builds the element tree of the history tab from the session log, the care figures and the days
 * off. historyView asks heatmapDays for dated counts, then gives each day a colour level, a
 * tooltip and, where there is any day off to consider, a verdict from dayOff. Nothing is kept
 * between calls, so a new drawing depends wholly on the props passed in, today's date included.
 */
#include "ui/history_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/number_text.h"
#include "ui/timer_view.h"

namespace quillby::ui {

std::vector<HeatDay> heatmapDays(const std::vector<SessionDay>& sessionLog, const DateKey& today) {
  std::vector<HeatDay> days;
  days.reserve(kHeatmapDays);
  // Counting down from 83 puts the oldest day first and today, at i = 0, last.
  for (int i = kHeatmapDays - 1; i >= 0; --i) {
    // Only a date at the very start of the calendar has no key this far back.
    if (auto day = addDays(today, -i)) days.push_back({*day, sessionsOn(sessionLog, *day)});
  }
  return days;
}

// Zero is caught before the goal is looked at, so an empty day stays at 0 even with a goal of 0.
// With a goal of 4, counts of 2, 4 and 5 give 1, 2 and 3.
int heatLevel(double count, double goal) {
  if (count <= 0) return 0;
  if (count < goal) return 1;
  if (count == goal) return 2;
  return 3;
}

std::string heatTooltip(const HeatDay& day) {
  return day.day + ": " + numberText(day.count) + (day.count == 1 ? " session" : " sessions");
}

double roundHalfUp(double value) { return std::floor(value + 0.5); }

std::string focusTimeText(double minutes) {
  // Zero and negative input give 0; 125.9 is cut to 125, which reads "2 h 05 min".
  const long long whole = minutes > 0 ? static_cast<long long>(std::floor(minutes)) : 0;
  if (whole < 60) return std::to_string(whole) + " min";
  const long long rest = whole % 60;
  return std::to_string(whole / 60) + " h " + (rest < 10 ? "0" : "") + std::to_string(rest) + " min";
}

DayOff dayOff(const DateKey& day, const DateKey& lastJudged, const std::vector<DateKey>& restedDays,
              const RestDays& rest) {
  // While lastJudged is empty, the rule in force decides for every day.
  if (!lastJudged.empty() && day <= lastJudged) {
    if (std::find(restedDays.begin(), restedDays.end(), day) == restedDays.end()) return DayOff::none;
  } else if (!rest.unjudged(day)) {
    return DayOff::none;
  }
  // A weekly rest day within an away stretch stays a rest day. The weekday is optional, so it is
  // tested before it is read.
  return !rest.awayUntil.empty() && day <= rest.awayUntil && !(isoWeekday(day) && rest.restsOn(*isoWeekday(day)))
             ? DayOff::away
             : DayOff::rest;
}

Element historyView(HistoryViewProps props) {
  Element map = Element("div").cls("heatmap").attr("role", "img").attr("aria-label", "Focus session history");
  bool anyOff = !props.rest.none() || !props.restedDays.empty();
  for (const HeatDay& day : heatmapDays(props.sessionLog, props.today)) {
    const DayOff off = anyOff ? dayOff(day.day, props.lastJudged, props.restedDays, props.rest) : DayOff::none;
    // A session on a day off counts as on any other day; only an empty day
    // off shows as one.
    std::string level = std::to_string(heatLevel(day.count, props.dailyGoal));
    std::string title = heatTooltip(day);
    if (off != DayOff::none) title += off == DayOff::away ? " \u00b7 away" : " \u00b7 rest day";
    // Away and rest days share this one level; only the tooltip tells them apart.
    if (off != DayOff::none && day.count <= 0) level = "rest";
    map.children.push_back(
        Element("div").cls("heatmap-cell").attr("data-level", std::move(level)).attr("title", std::move(title)));
  }
  Element legend = Element("div").cls("heatmap-legend").child(Element("span").text("LESS"));
  for (int level = 0; level <= 3; ++level) {
    legend.children.push_back(Element("span").cls("heatmap-cell").attr("data-level", std::to_string(level)));
  }
  legend.children.push_back(Element("span").text("MORE"));
  if (anyOff) {
    legend.children.push_back(Element("span").cls("heatmap-cell").attr("data-level", "rest"));
    legend.children.push_back(Element("span").text("REST/AWAY"));
  }

  return Element("div")
      .cls("history-view")
      .withKey("history")
      .child(Element("div")
                 .cls("history-stats")
                 .child(stat("STREAK", std::to_string(props.streak)))
                 .child(stat("BEST", std::to_string(props.best)))
                 .child(stat("TOTAL", std::to_string(props.totalSessions))))
      .child(Element("div")
                 .cls("history-stats")
                 .child(stat("HAPPY", numberText(roundHalfUp(props.happiness))))
                 .child(stat("HEALTH", numberText(roundHalfUp(props.health))))
                 .child(stat("GOAL", numberText(props.dailyGoal) + "/day")))
      .child(std::move(map))
      .child(std::move(legend));
}

}  // namespace quillby::ui
