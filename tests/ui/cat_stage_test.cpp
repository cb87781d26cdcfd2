#include "ui/cat_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/fake/fixed_motion_preference.h"
#include "host/fake/manual_clock.h"
#include "host/fake/sequence_random.h"
#include "ui/fake/fake_dom.h"
#include "ui/renderer.h"
#include "ui/timer_view.h"

namespace quillby::ui {
namespace {

TEST(CatStageHelpers, FramePeriodsByState) {
  const struct {
    const char* state;
    int ms;
  } cases[] = {{"idle", 500}, {"sleep", 900}, {"hunt", 260}, {"annoyed", 400}, {"dance", 500}, {"", 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(framePeriodMs(catStateFromWord(c.state)), c.ms);
  }
}

TEST(CatStageHelpers, OffsetBobsWhileAsleepAndLiftsWithHearts) {
  const struct {
    const char* state;
    int frame;
    bool hearts;
    double offset;
  } cases[] = {
      {"sleep", 0, false, 0},
      {"sleep", 1, false, std::sin(0.9) * 2},
      {"sleep", 7, false, std::sin(6.3) * 2},
      {"idle", 3, false, 0},
      {"idle", 1, true, -std::abs(std::sin(1.6)) * 6},
      {"idle", 2, true, -std::abs(std::sin(3.2)) * 6},
      {"sleep", 2, true, std::sin(1.8) * 2 - std::abs(std::sin(3.2)) * 6},
      {"hunt", 0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.frame));
    EXPECT_DOUBLE_EQ(catOffset(catStateFromWord(c.state), c.frame, c.hearts), c.offset);
  }
}

// One stage drawn on its own, on a manual clock.
struct Stage {
  ManualClock clock;
  SequenceRandom random{{0.5, 0.25, 0.0, 0.999}};
  FixedMotionPreference motion;
  FakeDom dom;
  Renderer renderer{dom};
  std::unique_ptr<CatStage> stage;

  explicit Stage(CatStageProps props, bool reduce = false) : motion(reduce) {
    stage = std::make_unique<CatStage>(CatStageHost{clock, clock, random, motion}, std::move(props));
    renderer.render(Element("div").child(stage->mount()));
  }
  // Runs the clock, drawing what the stage asks for as it goes.
  void run(double ms, double stepMs = 10) {
    for (double t = 0; t < ms; t += stepMs) {
      clock.advance(stepMs);
      renderer.renderComponents();
    }
  }
  void update(CatStageProps props) {
    stage->update(std::move(props));
    renderer.render(Element("div").child(stage->mount()));
  }
  std::vector<std::string> marks() const {
    std::vector<std::string> out;
    const int root = dom.first("cat-stage");
    for (int c : dom.node(root).children) out.push_back(dom.classOf(c));
    return out;
  }
  std::string style(const std::string& cls, const std::string& property) const {
    return dom.node(dom.first(cls)).style.at(property);
  }
};

TEST(CatStage, TheFrameClockRestartsAtEachStateChangeAndNeverResets) {
  Stage s({.state = CatState::idle});
  s.run(1000);
  EXPECT_EQ(s.stage->frame(), 2);
  s.run(100);
  s.update({.state = CatState::hunt});
  // The first step in the new state comes one full new period after the change.
  s.run(250);
  EXPECT_EQ(s.stage->frame(), 2);
  s.run(10);
  EXPECT_EQ(s.stage->frame(), 3);
  s.update({.state = CatState::sleep});
  s.run(890);
  EXPECT_EQ(s.stage->frame(), 3);
  s.run(10);
  EXPECT_EQ(s.stage->frame(), 4);
}

TEST(CatStage, TheMouseMovesAtOnceWhenTheHuntBeginsAndEvery1100ms) {
  Stage s({.state = CatState::idle});
  EXPECT_EQ(s.dom.first("mouse-wrap"), 0);
  s.update({.state = CatState::hunt});
  EXPECT_EQ(s.style("mouse-wrap", "left"), "125px");
  EXPECT_EQ(s.style("mouse-wrap", "top"), "20px");
  // The stage draws the glide itself.
  EXPECT_EQ(s.dom.node(s.dom.first("mouse-wrap")).style.count("transition"), 0u);
  s.run(1100);
  EXPECT_EQ(s.style("mouse-wrap", "left"), "125px");
  s.run(300);
  EXPECT_NE(s.style("mouse-wrap", "left"), "125px");
  s.run(800);
  EXPECT_EQ(s.style("mouse-wrap", "left"), "90px");
  EXPECT_EQ(s.style("mouse-wrap", "top"), "49.96px");
  // Leaving the hunt removes the mouse and stops its timer.
  s.update({.state = CatState::idle});
  EXPECT_EQ(s.dom.first("mouse-wrap"), 0);
  const std::size_t drawn = s.random.drawn();
  s.run(3000);
  EXPECT_EQ(s.random.drawn(), drawn);
}

TEST(CatStage, MarksFollowTheStateAndTheMood) {
  const struct {
    const char* state;
    Mood mood;
    std::vector<std::string> children;
    const char* filter;
  } cases[] = {
      {"idle", Mood::neutral, {"cat-sprite-wrap"}, "none"},
      {"sleep", Mood::sad, {"cat-sprite-wrap", "zzz"}, "brightness(0.92) saturate(0.85)"},
      {"idle", Mood::happy, {"cat-sprite-wrap", "mood-hearts"}, "brightness(1.05) saturate(1.15)"},
      {"hunt", Mood::sick, {"cat-sprite-wrap", "mood-sick", "mouse-wrap"}, "grayscale(0.55) brightness(0.82) saturate(0.7)"},
      {"annoyed", Mood::happy, {"cat-sprite-wrap", "annoyed-mark"}, "brightness(1.05) saturate(1.15)"},
      {"annoyed", Mood::sick, {"cat-sprite-wrap", "annoyed-mark"}, "grayscale(0.55) brightness(0.82) saturate(0.7)"},
      {"dance", Mood::neutral, {"cat-sprite-wrap"}, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::string(moodWord(c.mood)));
    Stage s({.state = catStateFromWord(c.state), .mood = c.mood});
    EXPECT_EQ(s.marks(), c.children);
    EXPECT_EQ(s.style("cat-sprite-wrap", "filter"), c.filter);
    for (int h : s.dom.all()) {
      const std::string cls = s.dom.classOf(h);
      if (cls == "zzz" || cls == "annoyed-mark" || cls.rfind("mood-", 0) == 0 || cls == "pulse-hearts") {
        EXPECT_EQ(s.dom.node(h).attrs.at("aria-hidden"), "true") << cls;
      }
    }
  }
}

TEST(CatStage, HeartsShowFor900msAfterEachNewPulse) {
  Stage s({.state = CatState::idle, .pulse = 2});
  EXPECT_NE(s.dom.first("pulse-hearts"), 0);
  s.run(890);
  EXPECT_NE(s.dom.first("pulse-hearts"), 0);
  s.run(10);
  EXPECT_EQ(s.dom.first("pulse-hearts"), 0);
  s.update({.state = CatState::idle, .pulse = 3});
  s.run(500);
  s.update({.state = CatState::idle, .pulse = 4});
  s.run(890);
  EXPECT_NE(s.dom.first("pulse-hearts"), 0);
  s.run(10);
  EXPECT_EQ(s.dom.first("pulse-hearts"), 0);
  // The same pulse again is no new pulse.
  s.update({.state = CatState::idle, .pulse = 4});
  EXPECT_EQ(s.dom.first("pulse-hearts"), 0);
}

TEST(CatStage, IdleAndSleepFramesRepaintOnlyWhenTheCellsChange) {
  const struct {
    const char* state;
    int steps;
    int paints;
  } cases[] = {
      {"idle", 12, 4},   // the blink at frames 5 and 11, and back
      {"sleep", 12, 0},  // the same pose throughout; only the bob moves
      {"hunt", 12, 12},  // the tail twitches on every step
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    Stage s({.state = catStateFromWord(c.state)});
    const int canvas = s.dom.node(s.dom.first("cat-sprite-wrap")).children[0];
    const int before = s.dom.node(canvas).paints;
    s.run(framePeriodMs(catStateFromWord(c.state)) * c.steps);
    EXPECT_EQ(s.dom.node(canvas).paints - before, c.paints);
  }
}

TEST(CatStage, GoingAwayLeavesNoTimerBehind) {
  Stage s({.state = CatState::hunt, .pulse = 1});
  // One timer serves the frames, the mouse, the hearts and every glide.
  EXPECT_EQ(s.clock.liveTimers(), 1);
  s.stage.reset();
  EXPECT_EQ(s.clock.liveTimers(), 0);
}

}  // namespace
}  // namespace quillby::ui

namespace quillby::ui {
namespace {

// The number in a style value such as "translateY(-3px)", or the n-th one.
double number(const std::string& text, int nth = 0) {
  std::size_t at = 0;
  for (int i = 0;; ++i) {
    at = text.find('(', at) + 1;
    if (i == nth) return std::stod(text.substr(at));
  }
}

TEST(CatStageMotion, MarksFloatAndShakeOnTheirCurvesAtWholePixels) {
  const struct {
    const char* name;
    CatStageProps props;
    const char* cls;
    // The drawn value the mark's keyframes and curve give, ms after it shows.
    int (*expected)(double ms);
    double spanMs;
    MotionPace pace;
  } cases[] = {
      {"z z z", {.state = CatState::sleep}, "zzz", [](double ms) { return -floatUpStep(ms, 2400, kEaseInOut); }, 5000,
       kSteadyPace},
      {"mood heart",
       {.state = CatState::idle, .mood = Mood::happy},
       "mood-hearts",
       [](double ms) { return -floatUpStep(ms, 2200, kEaseInOut); },
       5000,
       kSteadyPace},
      {"pulse hearts", {.state = CatState::idle, .pulse = 1}, "pulse-hearts",
       [](double ms) { return -floatUpStep(ms, 900, kEaseOut); }, 899, kBriefPace},
      {"annoyed mark", {.state = CatState::annoyed}, "annoyed-mark", [](double ms) { return shakeStep(ms, 250, kEaseInOut); },
       2000, kBriefPace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s(c.props);
    auto drawn = [&] { return static_cast<int>(number(s.style(c.cls, "transform"))); };
    int shown = drawn();
    EXPECT_EQ(shown, c.expected(0));
    double differingSince = -1;
    int changes = 0;
    int steps = 0;
    for (int ms = 1; ms <= c.spanMs; ++ms) {
      s.run(1, 1);
      if (c.expected(ms) != c.expected(ms - 1)) ++steps;
      const int now = drawn();
      if (now != shown) {
        ++changes;
        // Written at a whole pixel the curve stands at, now or within the
        // few ms that share a redraw.
        bool onCurve = false;
        for (int ahead = 0; ahead <= kMergeMs; ++ahead) onCurve |= c.expected(ms + ahead) == now;
        EXPECT_TRUE(onCurve) << "at " << ms << " ms drawn " << now << ", the curve " << c.expected(ms);
        shown = now;
      }
      // A step of the curve is drawn soon after it, never later than the cap
      // and a wait for company allow.
      if (shown != c.expected(ms)) {
        if (differingSince < 0) differingSince = ms;
        EXPECT_LE(ms - differingSince, c.pace.minStepMs + c.pace.joinMs) << "at " << ms << " ms";
      } else {
        differingSince = -1;
      }
      if (std::string(c.cls) == "annoyed-mark") {
        EXPECT_EQ(number(s.style(c.cls, "transform"), 1), 4 * now);
      } else {
        EXPECT_DOUBLE_EQ(std::stod(s.style(c.cls, "opacity")), floatUpOpacity(-now));
      }
    }
    EXPECT_GT(changes, 0);
    EXPECT_LE(changes, steps);
  }
}

TEST(CatStageMotion, TheCatGlidesToEachNewOffsetInWholePixels) {
  Stage s({.state = CatState::sleep});
  s.run(899, 1);
  std::vector<std::string> steps{s.style("cat-sprite-wrap", "transform")};
  // The frame step at 900 ms sets a new offset, glided to over 300 ms.
  for (int ms = 0; ms < 400; ++ms) {
    s.run(1, 1);
    const std::string now = s.style("cat-sprite-wrap", "transform");
    if (now != steps.back()) steps.push_back(now);
  }
  // From 0 to sin(0.9) x 2 = 1.567 px: through whole pixels from where it
  // set out, then the rest, at the pace of the steady motions.
  const std::string target = "translateY(" + cssNumber(catOffset(CatState::sleep, 1, false), "px") + ")";
  EXPECT_EQ(steps.front(), "translateY(0px)");
  EXPECT_EQ(steps.back(), target);
  for (const std::string& step : steps) EXPECT_TRUE(step == "translateY(1px)" || step == steps.front() || step == target);
}

TEST(CatStageMotion, TheMouseGlidesOnItsOwnPixelsWithTheFrameSteps) {
  Stage s({.state = CatState::hunt});
  s.run(1100, 1);
  const int before = s.dom.applies();
  // From (125, 20) to (90, 49.96), over 1 s from the move at 1100 ms.
  const Glide x{.from = 125, .to = 90, .start = 1100, .durationMs = 1000};
  const Glide y{.from = 20, .to = 49.96, .start = 1100, .durationMs = 1000};
  double left = 125;
  double top = 20;
  double behindSince = -1;
  // Up to the next move, at 2200 ms.
  for (int ms = 1101; ms < 2200; ++ms) {
    s.run(1, 1);
    const double nowLeft = number("(" + s.style("mouse-wrap", "left"));
    const double nowTop = number("(" + s.style("mouse-wrap", "top"));
    if (nowLeft != left || nowTop != top) {
      // Drawn where the glide stands at that moment, on the mouse's own
      // grid counted from where it set out, or at its end.
      EXPECT_DOUBLE_EQ(nowLeft, x.drawnAt(ms, kEase, 4.4)) << ms;
      EXPECT_DOUBLE_EQ(nowTop, y.drawnAt(ms, kEase, 4.4)) << ms;
      left = nowLeft;
      top = nowTop;
    }
    if (left != x.drawnAt(ms, kEase, 4.4) || top != y.drawnAt(ms, kEase, 4.4)) {
      if (behindSince < 0) behindSince = ms;
      EXPECT_LE(ms - behindSince, kSteadyPace.minStepMs + kSteadyPace.joinMs) << ms;
    } else {
      behindSince = -1;
    }
  }
  EXPECT_EQ(s.style("mouse-wrap", "left"), "90px");
  // The glide rides on the frame steps at 1300, 1560, 1820 and 2080 ms.
  EXPECT_LE(s.dom.applies() - before, 4);
}

TEST(CatStageMotion, AStepDueJustBeforeATickIsDrawnWithIt) {
  Stage s({.state = CatState::hunt, .clock = 1500});
  s.run(43, 1);
  s.update({.state = CatState::hunt, .clock = 1499});  // a tick at 43 ms
  s.run(1000, 1);
  // The frame step due at 1040 ms waits for the tick expected at 1043 ms.
  EXPECT_EQ(s.stage->frame(), 3);
  const int applies = s.dom.applies();
  s.update({.state = CatState::hunt, .clock = 1498});
  EXPECT_EQ(s.stage->frame(), 4);
  EXPECT_EQ(s.dom.applies(), applies + 1);
  // Without ticks, the steps keep their own moments: 1300 ms to 2860 ms.
  s.run(2000, 1);
  EXPECT_EQ(s.stage->frame(), 11);
}

// A frame step due within half a period of a clock tick, before or after
// it, is drawn with the tick; the others at their own moments. The counter
// keeps its period: step k is shown within half a period of k periods.
TEST(CatStageMotion, FrameStepsWithinHalfAPeriodOfATickAreDrawnWithIt) {
  const struct {
    const char* state;
    double firstTickMs;
  } cases[] = {{"hunt", 43}, {"hunt", 130}, {"hunt", 250}, {"sleep", 100}, {"sleep", 600},
               {"idle", 300}, {"annoyed", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.firstTickMs));
    Stage s({.state = catStateFromWord(c.state), .clock = 1500});
    const double period = framePeriodMs(catStateFromWord(c.state));
    int clock = 1500;
    double nextTick = c.firstTickMs;
    int frame = 0;
    int stepRedraws = 0;
    for (int ms = 1; ms <= 20000; ++ms) {
      const int applies = s.dom.applies();
      s.clock.advance(1);
      bool tick = false;
      if (ms == nextTick) {
        s.stage->update({.state = catStateFromWord(c.state), .clock = --clock});
        s.renderer.render(Element("div").child(s.stage->mount()));
        nextTick += 1000;
        tick = true;
      } else {
        s.renderer.renderComponents();
      }
      if (s.stage->frame() == frame) continue;
      ASSERT_EQ(s.stage->frame(), frame + 1) << ms;
      frame = s.stage->frame();
      const double due = frame * period;
      EXPECT_LE(std::abs(ms - due), period / 2) << ms;
      // Shown at a tick, or else at its own moment, away from any tick; the
      // first step in a state is never early, so it keeps its full period.
      if (!tick) {
        EXPECT_EQ(ms, due);
        if (frame == 1) continue;
        const double tickBefore = nextTick - 1000;
        EXPECT_TRUE(due - tickBefore >= period / 2 || tickBefore > due) << ms;
        EXPECT_GE(nextTick - due, period / 2 - 1) << ms;
        if (s.dom.applies() > applies) ++stepRedraws;
      }
    }
    // Each second's tick carries one step: hunting, 3.85 steps and one tick
    // come to 3.85 redraws a second.
    const double steps = 20000 / period;
    EXPECT_LE(stepRedraws, steps - 19 + 1);
  }
}

TEST(CatStageMotion, AStepThatWaitsForATickThatNeverComesIsDrawnSoonAfter) {
  Stage s({.state = CatState::hunt, .clock = 1500});
  s.run(43, 1);
  s.update({.state = CatState::hunt, .clock = 1499});
  s.run(1042 - 43, 1);
  EXPECT_EQ(s.stage->frame(), 3);
  s.run(kBriefPace.joinMs + 1, 1);
  EXPECT_EQ(s.stage->frame(), 4);
}

TEST(CatStageMotion, WithMotionReducedTheStageStepsOnlyOnTheClocksTicks) {
  const struct {
    const char* state;
    int ticks;
    int frames;
  } cases[] = {
      {"hunt", 60, 60},
      {"sleep", 60, 60},
      {"idle", 0, 0},  // no countdown, no steps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    Stage s({.state = catStateFromWord(c.state), .mood = Mood::happy, .clock = 1500}, true);
    const bool hunt = c.state == std::string("hunt");
    std::string mouse = hunt ? s.style("mouse-wrap", "left") : "";
    int moves = 0;
    const int applies = s.dom.applies();
    int clock = 1500;
    for (int second = 1; second <= 60; ++second) {
      s.run(1000, 1);
      if (hunt) {
        EXPECT_EQ(s.style("mouse-wrap", "left"), mouse) << "between ticks";
      }
      if (c.ticks > 0) s.update({.state = catStateFromWord(c.state), .mood = Mood::happy, .clock = --clock});
      if (hunt && s.style("mouse-wrap", "left") != mouse) {
        ++moves;
        mouse = s.style("mouse-wrap", "left");
      }
    }
    EXPECT_EQ(s.stage->frame(), c.frames);
    // Every redraw was a tick's.
    EXPECT_LE(s.dom.applies() - applies, c.ticks);
    EXPECT_EQ(s.style("mood-hearts", "transform"), "translateY(0px)");
    // A move every 1100 ms, each drawn at the first tick after it fell due.
    if (hunt) {
      EXPECT_GE(moves, 50);
      EXPECT_LE(moves, 55);
    }
  }
}

}  // namespace
}  // namespace quillby::ui

namespace quillby::ui {
namespace {

// A hidden page asks for reduced motion too; once it shows again, the stage
// moves again within a second, with no owner's redraw to wake it.
TEST(CatStageMotion, FullMotionReturnsSoonAfterThePageShowsAgain) {
  Stage s({.state = CatState::sleep}, true);
  s.run(5000);
  EXPECT_EQ(s.stage->frame(), 0);
  EXPECT_EQ(s.style("zzz", "transform"), "translateY(0px)");
  s.motion.set(false);
  s.run(1000 + 900);
  EXPECT_EQ(s.stage->frame(), 1);
  s.run(1200);
  EXPECT_NE(s.style("zzz", "transform"), "translateY(0px)");
}

}  // namespace
}  // namespace quillby::ui
