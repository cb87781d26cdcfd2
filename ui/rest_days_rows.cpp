/*
 * Builds the two settings rows and reports edits through `change`. Each control's handler holds
 * its own copy of the settings as drawn, alters one field in a further copy and passes on the
 * whole result. The rows keep no state, so a new value shows only when they are built again from
 * the new settings.
 */
#include "ui/rest_days_rows.h"

#include <utility>

#include "core/date_key.h"

namespace quillby::ui {

namespace {

// Monday to Sunday in order: weekday number d, from 1 to 7, is found at index d - 1.
const struct {
  const char* letters;
  const char* name;
} kWeekdays[] = {{"MO", "Monday"},   {"TU", "Tuesday"}, {"WE", "Wednesday"}, {"TH", "Thursday"},
                 {"FR", "Friday"},   {"SA", "Saturday"}, {"SU", "Sunday"}};

}  // namespace

// The handlers run after this call has returned, so they capture `settings` and `change` by value,
// not by reference.
void appendRestDaysRows(Element& list, const TimerSettings& settings, std::function<void(TimerSettings)> change) {
  Element days = Element("div").cls("rest-days").attr("role", "group").attr("aria-labelledby", "rest-days-label");
  for (int d = 1; d <= 7; ++d) {
    const bool on = settings.rest.restsOn(d);
    days.children.push_back(Element("button")
                                .cls(on ? "rest-day rest-day-on" : "rest-day")
                                .attr("type", "button")
                                .attr("aria-pressed", on ? "true" : "false")
                                .attr("aria-label", std::string(kWeekdays[d - 1].name))
                                .text(kWeekdays[d - 1].letters)
                                .onClick([change, settings, d] {
                                  TimerSettings next = settings;
                                  // Weekday d is bit d, and bit 0 stays unused. XOR flips that day
                                  // alone: with Saturday and Sunday resting the mask is 64 + 128 =
                                  // 192, a click on Wednesday (d = 3) adds 8 for 200, and a click
                                  // after the redraw returns it to 192.
                                  next.rest.weekdays = settings.rest.weekdays ^ (1u << d);
                                  // Calling an empty std::function would throw, so without a
                                  // callback the click does nothing.
                                  if (change) change(next);
                                }));
  }
  list.children.push_back(Element("div")
                              .withKey("rest-days")
                              .cls("settings-row")
                              .child(Element("span").cls("settings-label").attr("id", "rest-days-label").text("REST DAYS"))
                              .child(std::move(days)));
  list.children.push_back(
      Element("div")
          .withKey("away-until")
          .cls("settings-row")
          .child(Element("label").cls("settings-label").attr("for", "away-until").text("AWAY UNTIL"))
          .child(Element("input")
                     .cls("away-until")
                     .attr("id", "away-until")
                     .attr("type", "date")
                     .attr("data-value", settings.rest.awayUntil)
                     .onInput([change, settings](const std::string& typed) {
                       // The date field gives a key or, cleared, the empty text.
                       if (!typed.empty() && !parseDateKey(typed)) return;
                       TimerSettings next = settings;
                       next.rest.awayUntil = typed;
                       if (change) change(next);
                     })));
}

}  // namespace quillby::ui
