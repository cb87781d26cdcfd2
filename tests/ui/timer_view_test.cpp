/*
 * Pins the pure functions behind the timer tab: the clock text, the width of the progress bar,
 * whether the bar glides to a new width, and the labels for a phase and its first button. They
 * keep no state, so each table row stands alone.
 */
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
    // 6000 seconds read 100:00 because minutes are not folded into hours, and a negative count is
    // held at zero.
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
    // The width is the elapsed share of the phase: 600 left of a 1500-second focus is 900 / 1500,
    // or 60%. 300 left is 0% of a short break but 600 / 900 of a long one, and -5 is held at 100%.
    EXPECT_EQ(cssNumber(progressPercent(c.phase, c.seconds, c.longBreak), "%"), c.width);
  }
}

TEST(Progress, GlidesOnlyChangesOfAPercentOrMore) {
  const struct {
    std::optional<double> shown;
    double next;
    bool glides;
  } cases[] = {
      {std::nullopt, 40, false},       // the first width
      {0, 100.0 / 1500, false},        // a second of a focus
      {0, 100.0 / 300, false},         // a second of a short break
      {40, 40 + 100.0 / 300, false},
      {40, 0, true},                   // a reset
      {100, 100.0 / 300, true},        // a new phase
      {10, 11, true},                  // exactly one percent
      {10, 12.5, true},                // a few seconds at once
      {11, 10, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next);
    // The size of the change counts, not its direction: 10 to 11 and 11 to 10 both glide, while
    // one second of a short break moves 100 / 300, about 0.33, and does not.
    EXPECT_EQ(progressGlides(c.shown, c.next), c.glides);
  }
}

TEST(PhaseText, LabelsAndFirstControl) {
  // The long-break flag has no effect on the labels outside a break.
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
