// Days the cat does not judge: the weekdays the user rests on, and the days
// up to a date the user is away until. With neither set every day is judged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/date_key.h"
#include "core/json.h"

namespace quillby {

struct RestDays {
  // Bit d set: ISO weekday d (1 for Monday to 7 for Sunday) is a rest day.
  unsigned weekdays = 0;
  // A DateKey, or empty for none: every day up to it is an away day.
  DateKey awayUntil;

  bool none() const { return weekdays == 0 && awayUntil.empty(); }
  bool restsOn(int isoWeekday) const { return isoWeekday >= 1 && isoWeekday <= 7 && (weekdays >> isoWeekday & 1u); }
  // Whether a day is left unjudged: a rest day or an away day.
  bool unjudged(std::string_view day) const;

  friend bool operator==(const RestDays&, const RestDays&) = default;
};

// The stored member "restDays": ISO weekday numbers, ascending, each once.
// Anything else, or a number out of range, reads as no rest days.
unsigned readRestWeekdays(const json::Value* member);
json::Value storedRestWeekdays(unsigned weekdays);
// The stored member "awayUntil": a DateKey; anything else reads as none.
DateKey readAwayUntil(const json::Value* member);

// Whether the members read as themselves, nothing falling back to none.
bool restMembersReadable(const json::Value* restDays, const json::Value* awayUntil);

// The care record's kept member naming the days left unjudged as rest or
// away days, so that the heat map shows them as such after the rule changed.
inline constexpr std::string_view kRestedDaysMember = "restedDays";

}  // namespace quillby
