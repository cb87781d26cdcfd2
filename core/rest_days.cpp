/*
 * Decides whether a day is left unjudged, and reads and writes the stored members that say so. The
 * readers turn what they cannot take into none, so restMembersReadable is there to tell such a
 * fallback from a stored value that reads as itself.
 */
#include "core/rest_days.h"

#include "core/stored_record.h"

namespace quillby {

bool RestDays::unjudged(std::string_view day) const {
  // Keys are compared as text, and the last away day counts as away itself.
  if (!awayUntil.empty() && day <= std::string_view(awayUntil)) return true;
  const std::optional<int> weekday = isoWeekday(day);
  return weekday && restsOn(*weekday);
}

namespace {

std::optional<unsigned> readWeekdays(const json::Value* member) {
  if (!member || !member->isArray()) return std::nullopt;
  unsigned weekdays = 0;
  for (std::size_t i = 0; i < member->size(); ++i) {
    const std::optional<int> n = storedWhole(&member->at(i), 1, 7);
    if (!n) return std::nullopt;
    const unsigned bit = 1u << static_cast<unsigned>(*n);
    // A weekday named twice spoils the list, as one out of range does: 6 and 7 give 64 + 128 =
    // 192, but 6 and 6 give nothing.
    if (weekdays & bit) return std::nullopt;
    weekdays |= bit;
  }
  return weekdays;
}

}  // namespace

unsigned readRestWeekdays(const json::Value* member) { return readWeekdays(member).value_or(0); }

json::Value storedRestWeekdays(unsigned weekdays) {
  json::Value list = json::Value::array();
  for (int d = 1; d <= 7; ++d) {
    if (weekdays >> d & 1u) list.push(json::Value::number(d));
  }
  return list;
}

DateKey readAwayUntil(const json::Value* member) {
  if (!member || !member->isString() || !parseDateKey(member->asString())) return {};
  return member->asString();
}

bool restMembersReadable(const json::Value* restDays, const json::Value* awayUntil) {
  if (restDays && !readWeekdays(restDays)) return false;
  // The empty text is none, as the program writes a cleared date.
  if (awayUntil && !(awayUntil->isString() && (awayUntil->asString().empty() || parseDateKey(awayUntil->asString())))) {
    return false;
  }
  return true;
}

}  // namespace quillby
