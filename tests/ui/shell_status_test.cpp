#include "ui/shell_status.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "host/fake/fake_host.h"
#include "ui/app.h"
#include "ui/fake/fake_dom.h"
#include "ui/timer_view.h"

namespace quillby::ui {
namespace {

struct Screen : FakeHost {
  FakeDom dom;
  std::unique_ptr<App> app = std::make_unique<App>(host, dom);

  std::vector<LinkMessage> statuses() const { return shell.sentOfType("status"); }
  std::string lastStatus() const { return statuses().empty() ? "" : statuses().back().body; }
};

TEST(ShellStatus, BodyCarriesPhaseTimeRunningAndLength) {
  EXPECT_EQ(statusBody({.phase = Phase::breakTime, .secondsLeft = 899, .running = true, .phaseSeconds = 900}),
            R"({"phase":"break","secondsLeft":899,"running":true,"phaseSeconds":900})");
}

TEST(ShellStatus, SentWhenItChangesAndAtMostOnceASecond) {
  const struct {
    const char* name;
    std::function<void(Screen&)> steps;
    int sent;  // after the status sent at start
    std::string last;
  } cases[] = {
      {"nothing happens", [](Screen& s) { s.clock.advance(60'000); }, 0,
       R"({"phase":"ready","secondsLeft":1500,"running":false,"phaseSeconds":1500})"},
      {"a tab switch changes nothing the shell shows",
       [](Screen& s) {
         s.clock.advance(2000);
         s.app->onKey("2");
       },
       0, R"({"phase":"ready","secondsLeft":1500,"running":false,"phaseSeconds":1500})"},
      {"a start a while later goes at once",
       [](Screen& s) {
         s.clock.advance(2000);
         s.app->onKey(" ");
       },
       1, R"({"phase":"focus","secondsLeft":1500,"running":true,"phaseSeconds":1500})"},
      {"ten seconds of a focus: the start, then every tick",
       [](Screen& s) {
         s.clock.advance(2000);
         s.app->onKey(" ");
         s.clock.advance(10'000);
       },
       11, R"({"phase":"focus","secondsLeft":1490,"running":true,"phaseSeconds":1500})"},
      {"a start within the second goes with the first tick",
       [](Screen& s) {
         s.app->onKey(" ");
         s.clock.advance(1000);
       },
       1, R"({"phase":"focus","secondsLeft":1499,"running":true,"phaseSeconds":1500})"},
      {"SPACE held down: one message for the burst, a second later",
       [](Screen& s) {
         s.clock.advance(2000);
         for (int i = 0; i < 8; ++i) {
           s.app->onKey(" ");
           s.clock.advance(30);
         }
         s.clock.advance(2000);
       },
       2, R"({"phase":"focus","secondsLeft":1500,"running":false,"phaseSeconds":1500})"},
      {"a whole focus and its break",
       [](Screen& s) {
         s.clock.advance(2000);
         s.app->onKey(" ");
         s.clock.advance((1500 + 300) * 1000.0);
       },
       1 + 1500 + 300, R"({"phase":"ready","secondsLeft":1500,"running":false,"phaseSeconds":1500})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.clock.advance(0);
    ASSERT_EQ(s.statuses().size(), 1u);
    c.steps(s);
    EXPECT_EQ(static_cast<int>(s.statuses().size()) - 1, c.sent);
    EXPECT_EQ(s.lastStatus(), c.last);
  }
}

TEST(ShellStatus, ABurstWakesThePageOnceAndAFocusNotAtAll) {
  Screen s;
  s.app->onKey("3");  // no cat stage, whose frame timers would count too
  s.clock.advance(2000);
  s.app->onKey(" ");
  s.clock.advance(10'000);
  EXPECT_EQ(s.clock.liveTimers(), 1) << "only the countdown";
  for (int i = 0; i < 4; ++i) s.app->onKey(" ");
  EXPECT_EQ(s.clock.liveTimers(), 2) << "the countdown and the one delayed status";
  s.clock.advance(1000);
  EXPECT_EQ(s.clock.liveTimers(), 1);
}

TEST(ShellCommands, ActAsTheKeysDoWithTheirCues) {
  const struct {
    const char* name;
    std::function<void(Screen&)> setUp;
    const char* command;
    bool running;
    int secondsLeft;
    int clicks;
  } cases[] = {
      {"start from ready", {}, "start", true, 1500, 1},
      {"start while running does nothing", [](Screen& s) { s.app->onKey(" "); }, "start", true, 1500, 1},
      {"pause while running", [](Screen& s) { s.app->onKey(" "); s.clock.advance(3000); }, "pause", false, 1497, 2},
      {"pause when paused does nothing", [](Screen& s) { s.app->onKey(" "); s.app->onKey(" "); }, "pause", false,
       1500, 2},
      {"start resumes a paused focus", [](Screen& s) { s.app->onKey(" "); s.clock.advance(2000); s.app->onKey(" "); },
       "start", true, 1498, 3},
      {"reset a running focus", [](Screen& s) { s.app->onKey(" "); s.clock.advance(5000); }, "reset", false, 1500, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.clock.advance(0);
    if (c.setUp) c.setUp(s);
    EXPECT_TRUE(s.shell.deliver(c.command));
    EXPECT_EQ(s.dom.text(s.dom.first("timer-display")), formatClock(c.secondsLeft));
    EXPECT_EQ(s.dom.text(s.dom.first("controls")).starts_with("PAUSE"), c.running);
    // The click cue is two tones; count the batches scheduled.
    EXPECT_EQ(s.audio.batches(), c.clicks);
  }
}

TEST(ShellCommands, AResetFromTheMenuAbandonsLikeR) {
  std::vector<std::vector<Tone>> tones;
  for (const bool byMenu : {false, true}) {
    SCOPED_TRACE(byMenu ? "menu" : "key");
    Screen s;
    s.clock.advance(0);
    s.app->onKey(" ");
    s.clock.advance(5000);
    if (byMenu) s.shell.deliver("reset");
    else s.app->onKey("r");
    EXPECT_EQ(s.audio.batches(), 3) << "click, click, abandon";
    tones.push_back(s.audio.tones());
  }
  EXPECT_EQ(tones[0], tones[1]);
}

TEST(ShellCommands, StopArrivingOnceTheAppIsGone) {
  Screen s;
  s.app.reset();
  EXPECT_FALSE(s.shell.deliver("start"));
}

}  // namespace
}  // namespace quillby::ui
