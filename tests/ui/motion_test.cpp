/*
 * Checks the arithmetic of the animations: easing curves, a float and a shake in whole pixels, a
 * glide in whole cells, and the search for the next moment a drawn value changes. Times are passed
 * in as plain numbers, so the tests need no clock. The eased values of the first test are the ones
 * from which the later expectations are worked out.
 */
#include "ui/motion.h"

#include <gtest/gtest.h>

#include <string>

namespace quillby::ui {
namespace {

TEST(Motion, CurvesMatchTheirCssDefinitions) {
  // Reference values worked out by bisection on each curve's definition.
  const struct {
    const char* name;
    CubicBezier curve;
    double progress;
    double eased;
  } cases[] = {
      {"ease 0.1", kEase, 0.1, 0.09479630571604328},
      {"ease 0.25", kEase, 0.25, 0.40851059135539586},
      {"ease 0.5", kEase, 0.5, 0.802403387584857},
      {"ease 0.75", kEase, 0.75, 0.9604589783489741},
      {"ease-in-out 0.1", kEaseInOut, 0.1, 0.019722453548311196},
      {"ease-in-out 0.25", kEaseInOut, 0.25, 0.1291619310473198},
      {"ease-in-out 0.5", kEaseInOut, 0.5, 0.5},
      {"ease-out 0.1", kEaseOut, 0.1, 0.16057215423753346},
      {"ease-out 0.5", kEaseOut, 0.5, 0.6846431874274606},
      {"ease start", kEase, 0, 0},
      {"ease end", kEase, 1, 1},
      {"before the start", kEaseOut, -0.5, 0},
      {"after the end", kEaseOut, 1.5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tolerance leaves room for solving the curve numerically. Progress outside 0 to 1 is held
    // at the ends, so -0.5 gives 0 and 1.5 gives 1.
    EXPECT_NEAR(c.curve.at(c.progress), c.eased, 1e-7);
  }
}

// A round of 2400 ms is 1200 up and 1200 down, with the curve run over each half. The opacity
// falls by 0.0625 a step, so step 4 gives 0.9 - 0.25 = 0.65.
TEST(Motion, FloatUpRisesEightWholePixelsAndBack) {
  const struct {
    const char* name;
    double ms;
    int step;
    double opacity;
  } cases[] = {
      {"start", 0, 0, 0.9},
      // A quarter of the way is half of the rise at ease-in-out.
      {"a quarter", 600, 4, 0.65},
      {"the top", 1200, 8, 0.4},
      {"just past the top", 1201, 8, 0.4},
      {"three quarters", 1800, 4, 0.65},
      {"the end is the start", 2400, 0, 0.9},
      {"the next round", 2400 + 600, 4, 0.65},
      // 8 x 0.1291... = 1.03 rounds to 1.
      {"an eighth", 300, 1, 0.8375},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(floatUpStep(c.ms, 2400, kEaseInOut), c.step);
    EXPECT_DOUBLE_EQ(floatUpOpacity(floatUpStep(c.ms, 2400, kEaseInOut)), c.opacity);
  }
}

// A round of 250 ms goes from -1 to 1 in 125 ms and back. At 20 ms the progress is 0.16, where the
// curve lies between 0.02 and 0.13; the position is then between -0.96 and -0.74 and rounds to -1.
TEST(Motion, ShakeStandsAtWholePixels) {
  const struct {
    double ms;
    int step;
  } cases[] = {{0, -1}, {62.5, 0}, {125, 1}, {187.5, 0}, {250, -1}, {20, -1}, {110, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(shakeStep(c.ms, 250, kEaseInOut), c.step);
  }
}

TEST(Motion, AGlideStepsWholeCellsFromItsStartAndLandsOnItsEnd) {
  const Glide right{.from = 100, .to = 110, .start = 1000, .durationMs = 1000};
  // Eight cells of 4.4 px are 35.2 px, a little more than the 35 px of this glide, so the last
  // step has to give the end itself, 90, and not 89.8.
  const Glide left{.from = 125, .to = 90, .start = 0, .durationMs = 1000};
  const struct {
    const char* name;
    Glide glide;
    double cell;
    double ms;
    double drawn;
  } cases[] = {
      {"before it starts", right, 1, 500, 100},
      {"at its start", right, 1, 1000, 100},
      // ease at 0.25 is 0.4085: 4.085 px along.
      {"a quarter of the time", right, 1, 1250, 104},
      // ease at 0.5 is 0.8024: 8.02 px along.
      {"half the time", right, 1, 1500, 108},
      {"at its end", right, 1, 2000, 110},
      {"after it", right, 1, 5000, 110},
      // 35 px are 8 cells of 4.4 px; 14.3 px along is 3 cells.
      {"the mouse's cells", left, 4.4, 250, 125 - 3 * 4.4},
      {"half the time on the mouse's cells", left, 4.4, 500, 125 - 6 * 4.4},
      // 33.6 px along: past halfway from the 7th cell (30.8) to the end.
      {"the last step lands on the end", left, 4.4, 750, 90},
      {"a still glide", Glide{.from = 3, .to = 3, .start = 0, .durationMs = 300}, 1, 100, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(c.glide.drawnAt(c.ms, kEase, c.cell), c.drawn);
  }
}

TEST(Motion, TheNextChangeIsTheMomentTheDrawnValueMoves) {
  auto zzz = [](double ms) { return double(floatUpStep(ms, 2400, kEaseInOut)); };
  // At 2300 ms the step is already back at 0 and stays there past 2400, so that search has to go
  // on into the next round and gets a limit of 5000.
  const struct {
    const char* name;
    double from;
    double limit;
  } cases[] = {
      {"from the start", 0, 2400},
      {"from the top", 1200, 2400},
      {"across a round", 2300, 5000},
      {"from just before a change", 299, 2400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double next = nextChange(zzz, c.from, c.limit, 0, 1200);
    // Without a change before the limit, the comparisons below would have no moment to look at.
    ASSERT_LT(next, c.limit);
    EXPECT_NE(zzz(next), zzz(c.from));
    // Nothing changed before it, to a quarter of a millisecond.
    for (double t = c.from; t < next - 0.25; t += 0.25) ASSERT_EQ(zzz(t), zzz(c.from)) << t;
  }
  // A value that stays the same has no next change, and the search has to say so with kNever.
  auto still = [](double) { return 1.0; };
  EXPECT_EQ(nextChange(still, 0, 5000, 0, 100), kNever);
}

}  // namespace
}  // namespace quillby::ui
