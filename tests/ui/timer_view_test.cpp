#include "ui/timer_view.h"

#include <gtest/gtest.h>

namespace quillby::ui {
namespace {

TEST(FormatClock, PadsToTwoDigitsAndNeverShowsANegativeCount) {
  const struct {
    int seconds;
    const char* text;
  } cases[] = {{1500, "25:00"}, {1499, "24:59"}, {299, "04:59"}, {60, "01:00"}, {9, "00:09"},
               {0, "00:00"},    {-1, "00:00"},   {-61, "00:00"}, {900, "15:00"}, {6000, "100:00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(formatClock(c.seconds), c.text);
  }
}

TEST(Progress, FillsOverThePhaseTotal) {
  const struct {
    Phase phase;
    int seconds;
    bool longBreak;
    const char* width;
  } cases[] = {
      {Phase::ready, 1500, false, "0%"},
      {Phase::focus, 1500, false, "0%"},
      {Phase::focus, 750, false, "50%"},
      {Phase::focus, 600, false, "60%"},
      {Phase::focus, 0, false, "100%"},
      {Phase::breakTime, 300, false, "0%"},
      {Phase::breakTime, 150, false, "50%"},
      {Phase::breakTime, 900, true, "0%"},
      {Phase::breakTime, 300, true, "66.66666666666667%"},
      {Phase::breakTime, -5, false, "100%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(cssNumber(progressPercent(c.phase, c.seconds, c.longBreak), "%"), c.width);
  }
}

TEST(PhaseText, LabelsAndFirstControl) {
  EXPECT_EQ(phaseLabel(Phase::ready, true), "READY?");
  EXPECT_EQ(phaseLabel(Phase::focus, true), "FOCUS");
  EXPECT_EQ(phaseLabel(Phase::breakTime, false), "BREAK");
  EXPECT_EQ(phaseLabel(Phase::breakTime, true), "LONG BREAK");

  EXPECT_EQ(firstControl(Phase::ready, false).text, "START");
  EXPECT_EQ(firstControl(Phase::focus, false).text, "RESUME");
  EXPECT_EQ(firstControl(Phase::breakTime, false).text, "RESUME");
  EXPECT_EQ(firstControl(Phase::breakTime, false).classes, "btn btn-primary");
  EXPECT_EQ(firstControl(Phase::focus, true).text, "PAUSE");
  EXPECT_EQ(firstControl(Phase::focus, true).classes, "btn");
}

}  // namespace
}  // namespace quillby::ui
