/*
 * Checks how logged sessions become a heat map: the level of a count, the days the map covers, and
 * the text of tooltips and figures. The helper functions are tested on tables of values, while
 * historyView() is checked through the element tree it returns, read by child index. Child 1 holds
 * the figures, child 2 the map and child 3 the legend, so reordering the view's parts breaks these
 * lookups.
 */
#include "ui/history_view.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace quillby::ui {
namespace {

SessionDay logged(const char* day, double count) {
  SessionDay entry;
  entry.day = day;
  entry.count = count;
  return entry;
}

// The level tells on which side of the goal the count falls: 0 for nothing or less, 1 below the
// goal, 2 exactly on it, 3 above it. Against a goal of 3, counts of 2, 3 and 4 give 1, 2 and 3.
TEST(HistoryView, HeatLevelComparesTheCountWithTheGoal) {
  const struct {
    double count;
    double goal;
    int level;
  } cases[] = {
      {0, 3, 0}, {1, 3, 1}, {2, 3, 1}, {3, 3, 2}, {4, 3, 3},
      {0, 1, 0}, {1, 1, 2}, {2, 1, 3}, {-1, 1, 0}, {0.5, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " against " + std::to_string(c.goal));
    EXPECT_EQ(heatLevel(c.count, c.goal), c.level);
  }
}

// The window has 84 days with today as the last, so the first lies 83 back. From 2026-03-07, 7
// days lead to 28 February, 28 more to 31 January, 31 more to 31 December and 17 more to 14
// December.
TEST(HistoryView, DaysRunFrom83DaysAgoToTodayThroughTheCalendar) {
  const struct {
    const char* today;
    const char* first;
  } cases[] = {
      {"2026-03-07", "2025-12-14"},
      {"2024-03-01", "2023-12-09"},  // through a leap day
      {"2026-01-01", "2025-10-10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today);
    const auto days = heatmapDays({}, c.today);
    // Asserted, because front() and back() of an empty list are undefined.
    ASSERT_EQ(days.size(), 84u);
    EXPECT_EQ(days.front().day, c.first);
    EXPECT_EQ(days.back().day, c.today);
    // A gap or a repeated day in the middle wouldn't show at the two ends.
    for (std::size_t i = 1; i < days.size(); ++i) EXPECT_EQ(*addDays(days[i - 1].day, 1), days[i].day);
  }
}

TEST(HistoryView, OnlyTheWindowsDaysTakeTheirCounts) {
  const std::vector<SessionDay> log = {
      logged("2025-12-13", 9),  // a day before the window
      logged("2025-12-14", 1),
      logged("2026-03-07", 4),
      logged("2026-03-08", 7),  // after today
  };
  const auto days = heatmapDays(log, "2026-03-07");
  // The sum is 1 + 4, so the 9 and the 7 from outside the window were dropped and not counted on
  // some other day.
  double shown = 0;
  for (const HeatDay& d : days) shown += d.count;
  EXPECT_EQ(shown, 5);
  EXPECT_EQ(days.front(), (HeatDay{"2025-12-14", 1}));
  EXPECT_EQ(days.back(), (HeatDay{"2026-03-07", 4}));
}

TEST(HistoryView, TooltipsSaySessionInTheSingularOnlyForOne) {
  const struct {
    double count;
    const char* text;
  } cases[] = {
      {0, "2026-03-07: 0 sessions"},
      {1, "2026-03-07: 1 session"},
      {2, "2026-03-07: 2 sessions"},
      {12, "2026-03-07: 12 sessions"},
  };
  for (const auto& c : cases) EXPECT_EQ(heatTooltip({"2026-03-07", c.count}), c.text);
}

// The figures are shown as the page's own script would round and write
// them; a stored figure can be huge or infinite ("1e999" reads as infinity).
TEST(HistoryView, ShownFiguresRoundHalvesUp) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* shown;
  } cases[] = {
      {74.5, "75"},       {42.5, "43"},  {42.49, "42"},     {0, "0"},           {99.5, "100"},
      {100, "100"},       {0.4, "0"},    {-0.4, "0"},       {-0.6, "-1"},       {1e300, "1e+300"},
      {inf, "Infinity"},  {-inf, "-Infinity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Both figures get the same value, so each row checks the two of them.
    const Element view = historyView({.sessionLog = {}, .happiness = c.value, .health = c.value, .today = "2026-03-07"});
    const Element& figures = view.children[1];
    EXPECT_EQ(figures.children[0].children[1].textContent, c.shown);
    EXPECT_EQ(figures.children[1].children[1].textContent, c.shown);
  }
}

TEST(HistoryView, TheMapHas84CellsAndTheLegendItsFourLevels) {
  const Element view = historyView({.sessionLog = {logged("2026-03-07", 1)},
                                    .dailyGoal = 1,
                                    .happiness = 74.5,
                                    .health = 80,
                                    .today = "2026-03-07"});
  ASSERT_EQ(view.children.size(), 4u);
  EXPECT_EQ(view.children[1].children[0].children[1].textContent, "75");
  EXPECT_EQ(view.children[1].children[2].children[1].textContent, "1/day");
  const Element& map = view.children[2];
  ASSERT_EQ(map.children.size(), 84u);
  // The last cell is today. One session against a goal of one is exactly on it, hence level 2.
  EXPECT_EQ(map.children.back().attrs,
            (Element::Pairs{{"class", "heatmap-cell"}, {"data-level", "2"}, {"title", "2026-03-07: 1 session"}}));
  std::vector<std::string> legend;
  // LESS and MORE carry text. The swatches between them have none, so their second attribute is
  // read, and at() throws if it is missing.
  for (const Element& e : view.children[3].children) {
    legend.push_back(e.textContent.empty() ? e.attrs.at(1).second : e.textContent);
  }
  EXPECT_EQ(legend, (std::vector<std::string>{"LESS", "0", "1", "2", "3", "MORE"}));
}

}  // namespace
}  // namespace quillby::ui
