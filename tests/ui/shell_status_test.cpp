/*
 * Checks what the shell is told about the timer and what it may ask of it. Statuses are tried at
 * three depths: the JSON body alone, the reporter fed by hand, and a whole App on fake time and a
 * fake DOM. The shell counts seconds down by itself between messages, so the sending cases count
 * the messages as well as read them. Commands go the other way, delivered through the fake link
 * and judged by display, controls and sounds.
 */
#include "ui/shell_status.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/fake/fake_host.h"
#include "ui/app.h"
#include "ui/fake/fake_dom.h"
#include "ui/timer_view.h"

namespace quillby::ui {
namespace {

// A whole page on fakes. The host base and dom are built before app and outlive it, because app is
// handed both by reference.
struct Screen : FakeHost {
  FakeDom dom;
  std::unique_ptr<App> app = std::make_unique<App>(host, dom);

  std::vector<LinkMessage> statuses() const { return shell.sentOfType("status"); }
  // The last status without the moment of its reading.
  std::string lastStatus() const { return statuses().empty() ? "" : withoutReading(statuses().back().body); }

  // Cuts from the reading to the end, so streak, sessions and breed go with it:
  // {"phaseSeconds":1500,"readingMs":5,"streak":0} becomes {"phaseSeconds":1500}. A case that
  // compares lastStatus therefore says nothing about those fields.
  static std::string withoutReading(const std::string& body) {
    const std::size_t at = body.find(",\"readingMs\":");
    return at == std::string::npos ? body : body.substr(0, at) + "}";
  }
};

TEST(ShellStatus, BodyCarriesPhaseTimeRunningAndLength) {
  EXPECT_EQ(statusBody({.phase = Phase::breakTime, .secondsLeft = 899, .running = true, .phaseSeconds = 900}, 81234.5),
            R"({"phase":"break","secondsLeft":899,"running":true,"phaseSeconds":900,"readingMs":81234.5,"streak":0,"sessions":0})");
}

TEST(ShellStatus, BodyNamesTheChosenCat) {
  EXPECT_EQ(statusBody({.secondsLeft = 1500, .phaseSeconds = 1500, .breed = "tabby"}, 5),
            R"({"phase":"ready","secondsLeft":1500,"running":false,"phaseSeconds":1500,"readingMs":5,)"
            R"("streak":0,"sessions":0,"breed":"tabby"})");
}

// The icon shows the chosen cat while nothing counts: the first status names
// it, and choosing another sends a status at once, the timer standing.
TEST(ShellStatus, AChosenCatIsSentAsItIsChosen) {
  Screen s;
  s.clock.advance(0);
  auto breedOf = [](const LinkMessage& m) {
    // The search text is 9 characters long, so at + 9 is the first letter of the id, and the id
    // runs to the next quote.
    const std::size_t at = m.body.find("\"breed\":\"");
    return at == std::string::npos ? std::string() : m.body.substr(at + 9, m.body.find('"', at + 9) - at - 9);
  };
  ASSERT_FALSE(s.statuses().empty());
  EXPECT_EQ(breedOf(s.statuses().back()), "snowy");
  s.clock.advance(5000);
  const std::size_t before = s.statuses().size();
  s.dom.click(s.dom.first("change-cat-btn"));
  // Index 7 is the eighth cell, patches. Opening the picker changes nothing the shell shows, hence
  // one new status rather than two.
  s.dom.click(s.dom.byClass("picker-cell")[7]);
  s.clock.advance(1000);
  ASSERT_EQ(s.statuses().size(), before + 1);
  EXPECT_EQ(breedOf(s.statuses().back()), "patches");
}

// What the shell shows after a reading, counting on its own.
TEST(ShellStatus, TheShellCountsWholeSecondsAndHoldsTheLast) {
  const TimerStatus focus{.phase = Phase::focus, .secondsLeft = 1500, .running = true, .phaseSeconds = 1500};
  TimerStatus paused = focus;
  paused.running = false;
  TimerStatus last = focus;
  last.secondsLeft = 2;
  const struct {
    const char* name;
    TimerStatus status;
    double elapsedMs;
    int shown;
  } cases[] = {
      {"at the reading", focus, 0, 1500},
      {"just before a second", focus, 999, 1500},
      {"at a second", focus, 1000, 1499},
      {"a minute on", focus, 60'500, 1440},
      {"paused, it stands", paused, 60'000, 1500},
      {"the last second is held until the page says what follows", last, 5000, 1},
      {"a reading from the future stands", focus, -10, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole elapsed seconds are taken off: 60,500 ms takes 60 and leaves 1440. With 2 left and 5
    // seconds gone the count stops at 1, since reaching zero would claim an end the page has not
    // announced.
    EXPECT_EQ(countedSecondsLeft(c.status, c.elapsedMs), c.shown);
  }
}

// The reporter alone, fed statuses at chosen moments, as the countdown's
// ticks would.
TEST(ShellStatus, SentOnlyWhenTheShellsCountWouldDiffer) {
  const TimerStatus focus{.phase = Phase::focus, .secondsLeft = 1500, .running = true, .phaseSeconds = 1500};
  auto at = [&](int secondsLeft) {
    TimerStatus s = focus;
    s.secondsLeft = secondsLeft;
    return s;
  };
  const struct {
    const char* name;
    std::vector<std::pair<double, TimerStatus>> reports;  // ms after the first
    std::vector<double> readings;                          // the moments sent
  } cases[] = {
      {"steady ticks send nothing", {{0, at(1500)}, {1000, at(1499)}, {2000, at(1498)}, {3000, at(1497)}}, {0}},
      {"ticks a little off the second send nothing",
       {{0, at(1500)}, {1150, at(1499)}, {1900, at(1498)}, {3100, at(1497)}}, {0}},
      {"a late tick that takes two seconds sends nothing", {{0, at(1500)}, {2000, at(1498)}}, {0}},
      {"ticks that wandered off the rhythm are read again",
       {{0, at(1500)}, {1000, at(1499)}, {2300, at(1498)}, {3300, at(1497)}}, {0, 2300}},
      {"a second lost or gained is read again", {{0, at(1500)}, {1000, at(1499)}, {2000, at(1497)}}, {0, 2000}},
      {"a pause is read", {{0, at(1500)}, {1000, at(1499)}, {1500, {Phase::focus, 1499, false, 1500}}}, {0, 1500}},
      {"a new phase is read",
       {{0, at(1)}, {1000, {Phase::breakTime, 300, true, 300}}, {2000, {Phase::breakTime, 299, true, 300}}},
       {0, 1000}},
  };
  // Rhythm and count are judged apart. At 2300 ms the shell's own count is 1500 - 2 = 1498, equal
  // to the status, yet being 300 ms off the rhythm brings a new reading, where 150 ms off does
  // not. At 2000 ms a status of 1497 against a count of 1498 is sent for the number itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.clock.advance(10'000);
    StatusReporter reporter(host.shell, host.clock, host.clock);
    double now = 0;
    for (const auto& [ms, status] : c.reports) {
      // The case's moments count from the first report, so the clock moves by the difference: from
      // 1000 to 2300 it advances 1300.
      host.clock.advance(ms - now);
      now = ms;
      reporter.report(status);
    }
    // Leaves time for a message held back by the reporter to go out, so that an unwanted one is
    // caught too.
    host.clock.advance(5000);
    std::vector<double> readings;
    for (const LinkMessage& m : host.shell.sentOfType("status")) {
      // Skips the 12 characters of the key with its quotes and colon; stod then stops at the comma
      // after the number.
      const std::size_t from = m.body.find("\"readingMs\":") + 12;
      readings.push_back(std::stod(m.body.substr(from)) - 10'000);
    }
    EXPECT_EQ(readings, c.readings);
  }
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
      {"ten seconds of a focus: the start alone, the shell counts the rest",
       [](Screen& s) {
         s.clock.advance(2000);
         s.app->onKey(" ");
         s.clock.advance(10'000);
       },
       1, R"({"phase":"focus","secondsLeft":1500,"running":true,"phaseSeconds":1500})"},
      {"a start within the second goes with the first tick",
       [](Screen& s) {
         // No second has passed since the status sent at start, so this one waits. By then the
         // first tick has been taken, and the single message says 1499.
         s.app->onKey(" ");
         s.clock.advance(1000);
       },
       1, R"({"phase":"focus","secondsLeft":1499,"running":true,"phaseSeconds":1500})"},
      {"SPACE held down: one message for the burst, a second later",
       [](Screen& s) {
         s.clock.advance(2000);
         // Eight presses are an even number and end paused. The first start goes at once, the
         // other seven changes share one message, and 8 x 30 = 240 ms is too short for a tick, so
         // 1500 still stands.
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
       // The start, the break, and ready again.
       3, R"({"phase":"ready","secondsLeft":1500,"running":false,"phaseSeconds":1500})"},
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
  // Pause, resume, pause, resume: the first pause goes at once, the second
  // is what the shell already shows, and the resume goes with the next tick,
  // so no timer of the reporter's own wakes the page.
  for (int i = 0; i < 4; ++i) s.app->onKey(" ");
  EXPECT_EQ(s.clock.liveTimers(), 1) << "only the countdown";
  s.clock.advance(1000);
  EXPECT_EQ(s.clock.liveTimers(), 1);
  EXPECT_EQ(s.statuses().size(), 4u) << "ready, the start, the pause, the resume";
  // Ten seconds before the burst and one after it: 1500 - 11 = 1489.
  EXPECT_EQ(s.lastStatus(), R"({"phase":"focus","secondsLeft":1489,"running":true,"phaseSeconds":1500})");
}

TEST(ShellCommands, ActAsTheKeysDoWithTheirCues) {
  const struct {
    const char* name;
    std::function<void(Screen&)> setUp;
    const char* command;
    bool running;
    int secondsLeft;
    // Sound batches for the whole case, the keys of setUp included: a start and a pause give two,
    // and resetting a running focus gives three, the key's click, the reset's click and the
    // abandon cue.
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
    // A command that changes nothing is still taken by its receiver, so deliver returns true in
    // each case.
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
  // Both runs keep to the same fake moments, so the tones can be compared whole, key first and
  // menu second.
  EXPECT_EQ(tones[0], tones[1]);
}

TEST(ShellCommands, StopArrivingOnceTheAppIsGone) {
  Screen s;
  // Destroying the app ends the subscriptions it holds, so the link finds no receiver for the
  // command.
  s.app.reset();
  EXPECT_FALSE(s.shell.deliver("start"));
}

}  // namespace
}  // namespace quillby::ui
