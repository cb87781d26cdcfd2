// Local calendar dates as the text keys the care record and the history use:
// "2026-03-07", which compares as text in date order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/timers.h"

namespace quillby {

// The year as four digits, "-", the month as two digits, "-", the day as two
// digits. Keys cover the years 0000 to 9999, where text order is date order.
using DateKey = std::string;

// A day's sessions never pass this: a day has 1,440 one-minute focuses.
inline constexpr int kMaxSessionsPerDay = 1440;

// The key of a calendar date; years below 1000 are padded to four digits.
DateKey toDateKey(CivilDate date);

// The date a key names; nothing unless the text is exactly a key of a real
// calendar date ("2026-02-29" and "2026-3-7" are not keys).
std::optional<CivilDate> parseDateKey(std::string_view key);

// The key of the date `days` calendar days after the given one (before it when
// negative). Only dates are moved, never times of day, so a change of
// daylight-saving time cannot add or lose a day. Nothing when the key is not
// a valid key or the result falls outside the years 0000 to 9999.
std::optional<DateKey> addDays(std::string_view key, int days);

// The ISO weekday of the date a key names, 1 for Monday to 7 for Sunday;
// nothing unless the text is a key.
std::optional<int> isoWeekday(std::string_view key);

}  // namespace quillby
