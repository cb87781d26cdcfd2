// The page driven from outside the window: the shell's toggle, extend and
// skip-break act as the keys do, with the same cues, and the "+" key and the
// timer tab's "+1" add a minute.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/fake/fake_host.h"
#include "ui/app.h"
#include "ui/fake/fake_dom.h"

namespace quillby::ui {
namespace {

// The members depend on their order: the FakeHost base and the DOM exist before the page that is
// built on them, and the page is destroyed before either. Each test makes its own Screen, so
// clock, store and sent messages start afresh.
struct Screen : FakeHost {
  FakeDom dom;
  std::unique_ptr<App> app = std::make_unique<App>(host, dom);

  std::string text(const std::string& cls) const { return dom.text(dom.first(cls)); }
  std::string bar() const { return dom.node(dom.first("progress-fill")).style.at("width"); }
  // The cast drops any fraction of a frequency, so a test can compare the whole history of tones,
  // in order, with plain integers.
  std::vector<int> tones() const {
    std::vector<int> out;
    for (const auto& tone : audio.tones()) out.push_back(static_cast<int>(tone.frequency));
    return out;
  }
  // Gives the first matching handle, or 0 when the page shows no such control; the tests rely on 0
  // meaning none.
  int extendButton() const {
    for (int h : dom.byClass("btn-extend")) return h;
    return 0;
  }
};

// The pause has to hold the time: two seconds run leave 24:58, and five more seconds of clock
// change nothing. The two 880 tones are the clicks of the start and the pause.
TEST(AppRemote, ToggleFromTheShellStartsAndPausesWithTheClick) {
  Screen s;
  s.clock.advance(0);
  ASSERT_TRUE(s.shell.deliver("toggle"));
  EXPECT_EQ(s.text("phase-label"), "FOCUS");
  s.clock.advance(2000);
  ASSERT_TRUE(s.shell.deliver("toggle"));
  EXPECT_EQ(s.text("timer-display"), "24:58");
  s.clock.advance(5000);
  EXPECT_EQ(s.text("timer-display"), "24:58");
  EXPECT_EQ(s.tones(), (std::vector<int>{880, 880}));
}

TEST(AppRemote, ExtendAddsMinutesAndTheBarMeasuresTheLongerPhase) {
  const struct {
    const char* name;
    std::function<void(Screen&)> act;
    // Chosen to give a round share of the lengthened phase. After 900 of 1500 seconds, five more
    // minutes leave 600 + 300 = 900, shown as 15:00, and the bar stands at 900 of 1800, or 50%.
    // With sixty minutes it is 1020 of 5100; the bar is compared as exact text, so the rounding of
    // the double shows in the expected string.
    int secondsRun;
    std::string clock;
    std::string bar;
  } cases[] = {
      {"five from the shell", [](Screen& x) { x.shell.deliver("extend", R"({"minutes":5})"); }, 900, "15:00", "50%"},
      {"the + key", [](Screen& x) { x.app->onKey("+"); }, 780, "13:00", "50%"},
      {"the +1 control", [](Screen& x) { x.dom.click(x.extendButton()); }, 780, "13:00", "50%"},
      {"sixty from the shell", [](Screen& x) { x.shell.deliver("extend", R"({"minutes":60})"); }, 1020, "68:00",
       "19.999999999999996%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.clock.advance(0);
    s.app->onKey(" ");
    s.clock.advance(c.secondsRun * 1000.0);
    c.act(s);
    EXPECT_EQ(s.text("timer-display"), c.clock);
    EXPECT_EQ(s.bar(), c.bar);
    // One click from the start and one from the extension, whichever way it was asked for.
    EXPECT_EQ(s.tones(), (std::vector<int>{880, 880}));
    // It counts on from the longer time, and the shell hears the new length.
    s.clock.advance(1000);
    EXPECT_NE(s.shell.sentOfType("status").back().body.find(R"("running":true,"phaseSeconds":)"), std::string::npos);
  }
}

// Two separate reasons to refuse are covered: the phase, where even a valid body does nothing at
// READY, and the body, once a focus runs. Sixty minutes is accepted in the test above, so 61 lies
// just past the upper limit.
TEST(AppRemote, ExtendIsIgnoredAtReadyAndForBodiesOutOfRange) {
  Screen s;
  s.clock.advance(0);
  EXPECT_EQ(s.extendButton(), 0) << "no +1 at READY";
  s.app->onKey("+");
  s.shell.deliver("extend", R"({"minutes":5})");
  EXPECT_EQ(s.text("timer-display"), "25:00");
  // From here a focus is running, so a refusal can only come from the body. The clock stands
  // still, which keeps 25:00 as the expected time throughout.
  s.app->onKey(" ");
  for (const char* body : {"{}", R"({"minutes":0})", R"({"minutes":61})", R"({"minutes":2.5})",
                           R"({"minutes":"5"})", "[5]", "nonsense"}) {
    SCOPED_TRACE(body);
    s.shell.deliver("extend", body);
    EXPECT_EQ(s.text("timer-display"), "25:00");
  }
  // Only the start's click: a refused extend plays nothing.
  EXPECT_EQ(s.tones(), std::vector<int>{880});
  EXPECT_NE(s.extendButton(), 0);
}

TEST(AppRemote, SkipBreakEndsTheBreakWithItsCueNoticeAndNextStep) {
  const struct {
    const char* name;
    bool autoStart;
    std::string label;
    std::string first;
  } cases[] = {
      {"to ready", false, "READY?", "START"},
      {"into the next focus", true, "FOCUS", "PAUSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    // With the window out of focus the page shows its notices, which the count at the end of the
    // loop needs.
    s.notifier.hasFocus = false;
    // The first page is destroyed before its replacement is made, so two pages do not share one
    // host and DOM. A plain assignment would construct the new page while the old one was still
    // alive.
    if (c.autoStart) {
      // Read by the page at its start.
      s.app.reset();
      s.store.put("quillby-settings", R"({"autoStartFocus":true})");
      s.app = std::make_unique<App>(s.host, s.dom);
    }
    s.clock.advance(0);
    // A focus or READY has no break to skip: nothing, not even the click.
    s.shell.deliver("skip-break");
    s.app->onKey(" ");
    s.clock.advance(1000);
    s.shell.deliver("skip-break");
    EXPECT_EQ(s.text("phase-label"), "FOCUS");
    // Together with the second already run this makes 1500, the exact end of a 25-minute focus.
    s.clock.advance(1499 * 1000.0);
    ASSERT_EQ(s.text("phase-label"), "BREAK");
    // The tones expected below read in this order: the click of the start, four rising tones for
    // the finished focus, the click of this skip, and three falling tones for the break. An
    // automatic start of the next focus adds no click, so both cases share one list.
    s.shell.deliver("skip-break");
    EXPECT_EQ(s.text("phase-label"), c.label);
    EXPECT_EQ(s.text("timer-display"), "25:00");
    EXPECT_EQ(s.dom.text(s.dom.byClass("btn")[0]), c.first);
    // Only the completed focus counts; skipping the break adds no second session.
    EXPECT_EQ(s.text("stat-value"), "1");
    // The click, then the break's own cue, as when it runs out.
    EXPECT_EQ(s.tones(), (std::vector<int>{880, 523, 659, 784, 1047, 880, 784, 659, 523}));
    // The first message came from the focus running out, the second from the skip, which the shell
    // hears as an ordinary end of the break.
    ASSERT_EQ(s.shell.sentOfType("phase-finished").size(), 2u);
    EXPECT_EQ(s.shell.sentOfType("phase-finished")[1].body, R"({"phase":"break"})");
    EXPECT_EQ(s.notifier.shown().size(), 2u);
  }
}

TEST(AppRemote, TheStatusCarriesTheStreakAndTheSessions) {
  Screen s;
  s.clock.advance(0);
  s.app->onKey(" ");
  // Running the focus to its very end moves the page into the break, so the last status already
  // carries the new phase along with the raised counts.
  s.clock.advance(1500 * 1000.0);
  const std::string body = s.shell.sentOfType("status").back().body;
  EXPECT_NE(body.find(R"("phase":"break")"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("streak":1,"sessions":1)"), std::string::npos) << body;
  EXPECT_EQ(s.shell.sentOfType("phase-finished").at(0).body, R"({"phase":"focus"})");
}

TEST(AppRemote, TheAutostartSwitchShowsWhatTheShellSaysAndAsksItToChange) {
  Screen s;
  s.clock.advance(0);
  s.dom.click(s.dom.byClass("settings-btn").at(0));
  ASSERT_EQ(s.shell.sentOfType("autostart-check").size(), 1u);
  // Nothing to show until the shell has said.
  EXPECT_TRUE(s.dom.byClass("settings-panel").size() == 1);
  // Searches by id at each call and gives 0 while the switch is absent, so no check depends on a
  // handle taken before the page changed.
  auto autostartSwitch = [&] {
    for (int h : s.dom.byClass("settings-switch")) {
      if (s.dom.node(h).attrs.count("id") && s.dom.node(h).attrs.at("id") == "autostart") return h;
    }
    return 0;
  };
  EXPECT_EQ(autostartSwitch(), 0);
  ASSERT_TRUE(s.shell.deliver("autostart", R"({"enabled":false})"));
  ASSERT_NE(autostartSwitch(), 0);
  EXPECT_EQ(s.dom.node(autostartSwitch()).attrs.at("aria-checked"), "false");
  // The click sends the opposite of the state shown, here true, as a request; only the shell's
  // answer moves the switch.
  s.dom.click(autostartSwitch());
  ASSERT_EQ(s.shell.sentOfType("autostart-set").size(), 1u);
  EXPECT_EQ(s.shell.sentOfType("autostart-set")[0].body, R"({"enabled":true})");
  // The switch waits for the disk's word.
  EXPECT_EQ(s.dom.node(autostartSwitch()).attrs.at("aria-checked"), "false");
  s.shell.deliver("autostart", R"({"enabled":true})");
  EXPECT_EQ(s.dom.node(autostartSwitch()).attrs.at("aria-checked"), "true");
  s.shell.deliver("autostart", R"({"enabled":true,"problem":"Permission denied"})");
  EXPECT_EQ(s.text("settings-desktop-note"), "Permission denied");
}

TEST(AppRemote, TheShortcutsRowBindsThroughThePortalOrShowsTheCommand) {
  const struct {
    const char* name;
    const char* said;
    // The label of the button where there is a portal, otherwise the text of the note that takes
    // its place.
    std::string text;
    bool button;
  } cases[] = {
      {"a portal", R"({"portal":true,"bound":false})", "BIND", true},
      {"a portal, bound", R"({"portal":true,"bound":true})", "CHANGE", true},
      {"no portal", R"({"portal":false,"bound":false})", "bind quillby --toggle in your desktop's keyboard settings",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.clock.advance(0);
    s.dom.click(s.dom.byClass("settings-btn").at(0));
    ASSERT_EQ(s.shell.sentOfType("shortcuts-check").size(), 1u);
    // Until the shell answers the check, the page offers no button, since it cannot know whether
    // binding is possible.
    EXPECT_TRUE(s.dom.byClass("settings-bind").empty());
    s.shell.deliver("shortcuts", c.said);
    const std::vector<int> buttons = s.dom.byClass("settings-bind");
    EXPECT_EQ(!buttons.empty(), c.button);
    if (c.button) {
      EXPECT_EQ(s.dom.text(buttons[0]), c.text);
      // Both labels lead to the same request, so changing a bound shortcut goes the same way as
      // binding it first.
      s.dom.click(buttons[0]);
      EXPECT_EQ(s.shell.sentOfType("shortcuts-bind").size(), 1u);
    } else {
      EXPECT_EQ(s.dom.text(s.dom.byClass("settings-desktop-note").at(0)), c.text);
    }
  }
}

}  // namespace
}  // namespace quillby::ui
