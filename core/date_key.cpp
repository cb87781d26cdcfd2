/*
 * Turns calendar dates into text keys and back, and does date arithmetic on the keys. The day
 * shift and the weekday lookup both go through the strict parser first, so malformed text yields
 * nothing before any arithmetic runs. The shift writes its result with the same formatter, so it
 * parses again.
 */
#include "core/date_key.h"

#include <chrono>
#include <cstdio>

#include "core/number_text.h"

namespace quillby {

namespace {

constexpr int kMinYear = 0;
constexpr int kMaxYear = 9999;
// Far more days than the whole key range spans; larger steps are refused
// before they can overflow the calendar arithmetic.
constexpr int kMaxStep = 4'000'000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a run of ASCII digits, or nothing if any character is not one.
std::optional<int> digits(std::string_view text) {
  // Empty text gives 0; the sum cannot overflow, because the parser passes at most four
  // characters.
  int n = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

DateKey toDateKey(CivilDate date) {
  return zeroPadded(date.year, 4) + "-" + zeroPadded(date.month, 2) + "-" + zeroPadded(date.day, 2);
}

std::optional<CivilDate> parseDateKey(std::string_view key) {
  // The length is tested first, so that both index reads stay inside the text.
  if (key.size() != 10 || key[4] != '-' || key[7] != '-') return std::nullopt;
  const auto year = digits(key.substr(0, 4));
  const auto month = digits(key.substr(5, 2));
  const auto day = digits(key.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{*year},
                                        std::chrono::month{static_cast<unsigned>(*month)},
                                        std::chrono::day{static_cast<unsigned>(*day)}};
  // Catches what digits alone let through, such as month 00 or February 30.
  if (!ymd.ok()) return std::nullopt;
  return CivilDate{.year = *year, .month = *month, .day = *day};
}

std::optional<DateKey> addDays(std::string_view key, int days) {
  const auto date = parseDateKey(key);
  if (!date || days > kMaxStep || days < -kMaxStep) return std::nullopt;
  using namespace std::chrono;
  // Counting in serial days carries over month and year ends: 2026-02-27 plus 2 gives 2026-03-01.
  const sys_days start{year{date->year} / month{static_cast<unsigned>(date->month)} /
                       day{static_cast<unsigned>(date->day)}};
  const year_month_day moved{start + std::chrono::days{days}};
  const int movedYear = static_cast<int>(moved.year());
  if (movedYear < kMinYear || movedYear > kMaxYear) return std::nullopt;
  return toDateKey({.year = movedYear,
                    .month = static_cast<int>(static_cast<unsigned>(moved.month())),
                    .day = static_cast<int>(static_cast<unsigned>(moved.day()))});
}

std::optional<int> isoWeekday(std::string_view key) {
  const auto date = parseDateKey(key);
  if (!date) return std::nullopt;
  using namespace std::chrono;
  // The inner day type needs its full name, since the variable declared here hides it.
  const weekday day{sys_days{year{date->year} / month{static_cast<unsigned>(date->month)} /
                             std::chrono::day{static_cast<unsigned>(date->day)}}};
  // The ISO encoding gives 7 for Sunday, where c_encoding would give 0.
  return static_cast<int>(day.iso_encoding());
}

}  // namespace quillby
