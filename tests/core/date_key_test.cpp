/*
 * Checks the text form of calendar dates in both directions and the day arithmetic done on it.
 * Writing pads to fixed widths, parsing takes back just that exact form for dates that exist, and
 * stepping goes from key to key, giving nothing when the input or the result has no valid key. The
 * last test chains steps to show that comparing keys as text compares the dates.
 */
#include "core/date_key.h"

#include <gtest/gtest.h>

namespace quillby {
namespace {

TEST(DateKeyTest, WritesFourDigitYearAndTwoDigitMonthAndDay) {
  const struct {
    const char* name;
    CivilDate date;
    const char* key;
  } cases[] = {
      {"single digits padded", {2026, 3, 7}, "2026-03-07"},
      {"two digits as they are", {2026, 12, 31}, "2026-12-31"},
      {"early year padded", {987, 1, 2}, "0987-01-02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toDateKey(c.date), c.key);
  }
}

TEST(DateKeyTest, ParsesOnlyKeysOfRealDates) {
  // The rejected rows fall into two groups: well-formed text for a day that does not exist, such
  // as 29 February 1900 (divisible by 100 but not by 400), and text of another shape, including
  // signs or spaces that a lenient number parser would accept.
  const struct {
    const char* text;
    std::optional<CivilDate> date;
  } cases[] = {
      {"2026-03-07", CivilDate{2026, 3, 7}},
      {"2024-02-29", CivilDate{2024, 2, 29}},
      {"2000-02-29", CivilDate{2000, 2, 29}},
      {"0000-01-01", CivilDate{0, 1, 1}},
      {"9999-12-31", CivilDate{9999, 12, 31}},
      {"2026-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"2026-04-31", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-00-10", std::nullopt},
      {"2026-01-00", std::nullopt},
      {"2026-3-7", std::nullopt},
      {"26-03-07", std::nullopt},
      {"12026-03-07", std::nullopt},
      {"2026/03/07", std::nullopt},
      {"20260307", std::nullopt},
      {" 2026-03-07", std::nullopt},
      {"2026-03-07 ", std::nullopt},
      {"2026-03-07T00:00", std::nullopt},
      {"+026-03-07", std::nullopt},
      {"-026-03-07", std::nullopt},
      {"2026-+3-07", std::nullopt},
      {"2026-03-0x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseDateKey(c.text), c.date);
  }
}

TEST(DateKeyTest, AddDaysStepsThroughTheCalendar) {
  // Longer steps cross several month ends: 83 days back from 7 March is 7 to the end of February,
  // 28 to the end of January, 31 to the end of December and 17 more, to 14 December.
  const struct {
    const char* name;
    const char* key;
    int days;
    const char* expected;
  } cases[] = {
      {"zero", "2026-03-07", 0, "2026-03-07"},
      {"within a month", "2026-03-07", 1, "2026-03-08"},
      {"end of a 31-day month", "2026-01-31", 1, "2026-02-01"},
      {"end of a 30-day month", "2026-04-30", 1, "2026-05-01"},
      {"end of february", "2026-02-28", 1, "2026-03-01"},
      {"leap day", "2024-02-28", 1, "2024-02-29"},
      {"after a leap day", "2024-02-29", 1, "2024-03-01"},
      {"century without leap day", "2100-02-28", 1, "2100-03-01"},
      {"end of year", "2026-12-31", 1, "2027-01-01"},
      {"back over a year end", "2027-01-01", -1, "2026-12-31"},
      {"back over a leap day", "2024-03-01", -1, "2024-02-29"},
      {"back 83 days", "2026-03-07", -83, "2025-12-14"},
      {"a leap year ahead", "2024-01-01", 366, "2025-01-01"},
      {"a whole non-leap year ahead", "2025-03-01", 365, "2026-03-01"},
      // Days when clocks change in Europe and North America: a step is one
      // calendar day whatever the length of the day in hours.
      {"european spring change", "2026-03-29", 1, "2026-03-30"},
      {"european autumn change", "2026-10-25", 1, "2026-10-26"},
      {"american spring change back", "2026-03-09", -1, "2026-03-08"},
      {"over both changes", "2026-03-01", 245, "2026-11-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(addDays(c.key, c.days), std::optional<DateKey>(c.expected));
  }
}

TEST(DateKeyTest, AddDaysGivesNothingForBadKeysOrOutOfRange) {
  // A step of zero does not let a bad key through. The other limits are the years 0000 and 9999,
  // since a fifth digit or a sign would not parse back.
  const struct {
    const char* key;
    int days;
  } cases[] = {
      {"2026-3-7", 1},
      {"yesterday", 1},
      {"", 0},
      {"9999-12-31", 1},
      {"0000-01-01", -1},
      {"2026-03-07", 2'000'000'000},
      {"2026-03-07", -2'000'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " + " + std::to_string(c.days));
    EXPECT_EQ(addDays(c.key, c.days), std::nullopt);
  }
}

TEST(DateKeyTest, TextOrderIsDateOrder) {
  // Every day of several years, including a leap year, sorts after the one
  // before it.
  DateKey day = "2023-12-25";
  for (int i = 0; i < 3 * 366; ++i) {
    const auto next = addDays(day, 1);
    // The assertion leaves the test on an empty result, so the dereferences below always have a
    // value.
    ASSERT_TRUE(next.has_value());
    ASSERT_LT(day, *next);
    day = *next;
  }
  // 1098 steps are three years of 365 days plus 3; one of those is the leap day of 2024, so the
  // walk ends two days past 25 December 2026.
  EXPECT_EQ(day, "2026-12-27");
}

}  // namespace
}  // namespace quillby
