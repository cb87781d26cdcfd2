/*
 * Builds the HISTORY tab's focus-time section from a session log and keeps no state between draws.
 * timeByIntent takes the first day from spanStart, sums the log by intent from there up to today,
 * and turns the entries into named rows plus one line for the remainder. A click on a span button
 * only calls onSpan, so the other span shows once the caller draws again with it.
 */
#include "ui/time_by_intent.h"

#include <utility>

#include "ui/history_view.h"

namespace quillby::ui {

// Wednesday 2026-03-04 goes back 2 days to 2026-03-02 for this week, and 23 days to 2026-02-09 for
// four weeks. A date without a weekday counts as a Monday, and one that cannot be moved back is
// returned as it is.
DateKey spanStart(TimeSpan span, const DateKey& today) {
  const int weekday = isoWeekday(today).value_or(1);
  const int back = (weekday - 1) + (span == TimeSpan::fourWeeks ? 21 : 0);
  return addDays(today, -back).value_or(today);
}

std::string intentName(const IntentMinutes& entry) {
  if (!entry.intent) return "(other)";
  return entry.intent->empty() ? "(none)" : *entry.intent;
}

namespace {

Element row(std::string name, double minutes) {
  return Element("li")
      .cls("intent-time")
      .child(Element("span").cls("intent-time-name").text(std::move(name)))
      .child(Element("span").cls("intent-time-minutes").text(focusTimeText(minutes)));
}

}  // namespace

Element timeByIntent(TimeByIntentProps props) {
  const SessionLog empty;
  const SessionLog& log = props.log ? *props.log : empty;
  // Borrows props only while the section is built. The click handler outlives this call, so it
  // holds its own copies of onSpan and the span.
  auto spanButton = [&props](TimeSpan span, const char* label) {
    const bool on = props.span == span;
    return Element("button")
        .cls(on ? "span-btn span-btn-active" : "span-btn")
        .attr("type", "button")
        .attr("aria-pressed", on ? "true" : "false")
        .text(label)
        .onClick([onSpan = props.onSpan, span] {
          if (onSpan) onSpan(span);
        });
  };
  const std::vector<IntentMinutes> entries = minutesByIntent(log, spanStart(props.span, props.today), props.today);
  Element list = Element("ul").cls("intent-times").attr("aria-label",
                                                          props.span == TimeSpan::thisWeek ? "this week by intent"
                                                                                           : "last 4 weeks by intent");
  // Entries of 60, 50, 40, 30, 20 and 10 minutes give four rows, then "+2 more" with 30 minutes.
  double rest = 0;
  int restCount = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i < static_cast<std::size_t>(kIntentRows)) {
      list.children.push_back(row(intentName(entries[i]), entries[i].minutes));
    } else {
      rest += entries[i].minutes;
      ++restCount;
    }
  }
  if (restCount > 0) list.children.push_back(row("+" + std::to_string(restCount) + " more", rest));
  if (entries.empty()) list.children.push_back(Element("li").cls("intent-time intent-time-empty").text("No focus logged."));

  // The value beside FOCUS TIME totals the whole log, so switching the span leaves it unchanged.
  return Element("section")
      .withKey("time-by-intent")
      .cls("time-by-intent")
      .attr("aria-label", "focus time")
      .child(Element("div")
                 .cls("focus-time")
                 .child(Element("span").cls("stat-label").text("FOCUS TIME"))
                 .child(Element("span").cls("focus-time-value").text(focusTimeText(totalFocusMinutes(log)))))
      .child(Element("div")
                 .cls("span-switch")
                 .attr("role", "group")
                 .attr("aria-label", "span")
                 .child(spanButton(TimeSpan::thisWeek, "THIS WEEK"))
                 .child(spanButton(TimeSpan::fourWeeks, "4 WEEKS")))
      .child(std::move(list));
}

}  // namespace quillby::ui
