#include "ui/cat_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/fake/manual_clock.h"
#include "host/fake/sequence_random.h"
#include "ui/fake/fake_dom.h"
#include "ui/renderer.h"

namespace quillby::ui {
namespace {

TEST(CatStageHelpers, FramePeriodsByState) {
  const struct {
    const char* state;
    int ms;
  } cases[] = {{"idle", 500}, {"sleep", 900}, {"hunt", 260}, {"annoyed", 400}, {"dance", 500}, {"", 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(framePeriodMs(c.state), c.ms);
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
    EXPECT_DOUBLE_EQ(catOffset(c.state, c.frame, c.hearts), c.offset);
  }
}

// One stage drawn on its own, on a manual clock.
struct Stage {
  ManualClock clock;
  SequenceRandom random{{0.5, 0.25, 0.0, 0.999}};
  FakeDom dom;
  Renderer renderer{dom};
  std::unique_ptr<CatStage> stage;

  explicit Stage(CatStageProps props) {
    stage = std::make_unique<CatStage>(clock, random, std::move(props));
    renderer.render(Element("div").child(stage->mount()));
  }
  // Runs the clock, drawing what the stage asks for as it goes.
  void run(double ms) {
    for (double t = 0; t < ms; t += 10) {
      clock.advance(10);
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
  Stage s({.state = "idle"});
  s.run(1000);
  EXPECT_EQ(s.stage->frame(), 2);
  s.run(100);
  s.update({.state = "hunt"});
  // The first step in the new state comes one full new period after the change.
  s.run(250);
  EXPECT_EQ(s.stage->frame(), 2);
  s.run(10);
  EXPECT_EQ(s.stage->frame(), 3);
  s.update({.state = "sleep"});
  s.run(890);
  EXPECT_EQ(s.stage->frame(), 3);
  s.run(10);
  EXPECT_EQ(s.stage->frame(), 4);
}

TEST(CatStage, TheMouseMovesAtOnceWhenTheHuntBeginsAndEvery1100ms) {
  Stage s({.state = "idle"});
  EXPECT_EQ(s.dom.first("mouse-wrap"), 0);
  s.update({.state = "hunt"});
  EXPECT_EQ(s.style("mouse-wrap", "left"), "125px");
  EXPECT_EQ(s.style("mouse-wrap", "top"), "20px");
  EXPECT_EQ(s.style("mouse-wrap", "transition"), "left 1s ease, top 1s ease");
  s.run(1090);
  EXPECT_EQ(s.style("mouse-wrap", "left"), "125px");
  s.run(10);
  EXPECT_EQ(s.style("mouse-wrap", "left"), "90px");
  EXPECT_EQ(s.style("mouse-wrap", "top"), "49.96px");
  // Leaving the hunt removes the mouse and stops its timer.
  s.update({.state = "idle"});
  EXPECT_EQ(s.dom.first("mouse-wrap"), 0);
  const std::size_t drawn = s.random.drawn();
  s.run(3000);
  EXPECT_EQ(s.random.drawn(), drawn);
}

TEST(CatStage, MarksFollowTheStateAndTheMood) {
  const struct {
    const char* state;
    const char* mood;
    std::vector<std::string> children;
    const char* filter;
  } cases[] = {
      {"idle", "neutral", {"cat-sprite-wrap"}, "none"},
      {"sleep", "sad", {"cat-sprite-wrap", "zzz"}, "brightness(0.92) saturate(0.85)"},
      {"idle", "happy", {"cat-sprite-wrap", "mood-hearts"}, "brightness(1.05) saturate(1.15)"},
      {"hunt", "sick", {"cat-sprite-wrap", "mood-sick", "mouse-wrap"}, "grayscale(0.55) brightness(0.82) saturate(0.7)"},
      {"annoyed", "happy", {"cat-sprite-wrap", "annoyed-mark"}, "brightness(1.05) saturate(1.15)"},
      {"annoyed", "sick", {"cat-sprite-wrap", "annoyed-mark"}, "grayscale(0.55) brightness(0.82) saturate(0.7)"},
      {"dance", "neutral", {"cat-sprite-wrap"}, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + c.mood);
    Stage s({.state = c.state, .mood = c.mood});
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
  Stage s({.state = "idle", .pulse = 2});
  EXPECT_NE(s.dom.first("pulse-hearts"), 0);
  s.run(890);
  EXPECT_NE(s.dom.first("pulse-hearts"), 0);
  s.run(10);
  EXPECT_EQ(s.dom.first("pulse-hearts"), 0);
  s.update({.state = "idle", .pulse = 3});
  s.run(500);
  s.update({.state = "idle", .pulse = 4});
  s.run(890);
  EXPECT_NE(s.dom.first("pulse-hearts"), 0);
  s.run(10);
  EXPECT_EQ(s.dom.first("pulse-hearts"), 0);
  // The same pulse again is no new pulse.
  s.update({.state = "idle", .pulse = 4});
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
    Stage s({.state = c.state});
    const int canvas = s.dom.node(s.dom.first("cat-sprite-wrap")).children[0];
    const int before = s.dom.node(canvas).paints;
    s.run(framePeriodMs(c.state) * c.steps);
    EXPECT_EQ(s.dom.node(canvas).paints - before, c.paints);
  }
}

TEST(CatStage, GoingAwayLeavesNoTimerBehind) {
  Stage s({.state = "hunt", .pulse = 1});
  EXPECT_EQ(s.clock.liveTimers(), 3);
  s.stage.reset();
  EXPECT_EQ(s.clock.liveTimers(), 0);
}

}  // namespace
}  // namespace quillby::ui
