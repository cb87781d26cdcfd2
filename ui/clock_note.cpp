/*
 * Turns the care model's verdict on the clock into one status paragraph, or into nothing where the
 * clock agrees with the records. The wording and the element are made apart: an empty sentence is
 * the sign that no note is to be drawn.
 */
#include "ui/clock_note.h"

#include <string>

namespace quillby::ui {

namespace {

std::string clockWords(const CareModel& care) {
  const std::string today = care.todayKey();
  switch (care.clockVerdict()) {
    case ClockVerdict::agrees: return {};
    case ClockVerdict::beforeLastJudged:
      return "The clock says " + today + ", before the day last judged (" +
             std::string(care.record().lastEvaluatedDate) +
             "): the cat's days are not judged until a start whose clock agrees with the records.";
    case ClockVerdict::farAfterActivity:
      return "The clock says " + today + ", more than " + std::to_string(kMostDaysAfterActivity) +
             " days after the latest activity in the records (" + newestActivity(care.record(), today) +
             "): the cat's days are not judged at this start. If the date is right, complete a focus, and the "
             "next start judges them.";
  }
  // Reached only by a verdict that no case names, which then shows no note.
  return {};
}

}  // namespace

std::optional<Element> clockNote(const CareModel& care) {
  const std::string words = clockWords(care);
  if (words.empty()) return std::nullopt;
  return Element("p").withKey("clock-note").cls("clock-note").attr("role", "status").text(words);
}

}  // namespace quillby::ui
