/*
 * Runs the page against a fake host and DOM to check how settings are stored, shown and obeyed,
 * and what passes between page and shell because of them. A test first puts any stored settings in
 * place, then opens the page, since the page reads them at its start. It then acts through keys,
 * labelled controls or shell messages and moves the fake clock by hand. Results are read back from
 * the DOM, the store, the notices and the messages sent to the shell.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "host/fake/fake_host.h"
#include "ui/app.h"
#include "ui/fake/fake_dom.h"

namespace quillby::ui {
namespace {

// The page is not built with the struct, so that a test can fill the store first. Until open() has
// run, app is null and must not be used.
struct Screen : FakeHost {
  FakeDom dom;
  std::unique_ptr<App> app;

  void open() { app = std::make_unique<App>(host, dom); }
  std::string text(const std::string& cls) const { return dom.text(dom.first(cls)); }
  // Matches the whole aria-label and returns the first hit, or 0 when no element carries that
  // name.
  int labelled(const std::string& name) const {
    for (int h : dom.all()) {
      const auto& attrs = dom.node(h).attrs;
      if (attrs.count("aria-label") && attrs.at("aria-label") == name) return h;
    }
    return 0;
  }
  // Looks the control up afresh at each press, so repeated presses work even if the page has
  // replaced its elements. A failed ASSERT leaves only this function: nothing is clicked, but the
  // calling test goes on.
  void press(const std::string& name) {
    const int h = labelled(name);
    ASSERT_NE(h, 0) << "no control " << name;
    dom.click(h);
  }
  // The last status the page handed the shell.
  json::Value status() const {
    // With nothing sent yet this gives a default Value. The body is otherwise taken to be valid
    // JSON, as the parse result is dereferenced without a check.
    const auto sent = shell.sentOfType("status");
    return sent.empty() ? json::Value() : *json::parse(sent.back().body);
  }
};

TEST(AppSettings, NothingIsStoredUntilAChangeAndTheReadyClockFollowsAtOnce) {
  Screen s;
  s.open();
  // Opening the page with an empty store must not write the defaults into it.
  EXPECT_EQ(s.store.peek("quillby-settings"), std::nullopt);
  EXPECT_EQ(s.text("timer-display"), "25:00");
  s.press("settings");
  ASSERT_NE(s.dom.first("settings-panel"), 0);
  for (int i = 0; i < 3; ++i) s.press("longer focus");
  s.press("fewer focuses before a long break");
  EXPECT_EQ(s.text("timer-display"), "28:00");
  // Three steps up from 25 give 28, and one step down from 4 gives 3. The first change writes out
  // the other settings too, at their defaults. The comparison is of raw text, so the order of the
  // keys matters.
  EXPECT_EQ(s.store.peek("quillby-settings"),
            R"({"focusMinutes":28,"shortBreakMinutes":5,"longBreakMinutes":15,"longBreakEvery":3,)"
            R"("awayMinutes":5,"autoStartFocus":false,"pauseWhenLocked":false,"pauseWhenAway":false,"quietDuringFocus":false})");
  s.clock.advance(1000);  // the status goes out at most once a second
  EXPECT_EQ(s.status().find("phaseSeconds")->asNumber(), 28 * 60);
  s.press("close");
  EXPECT_EQ(s.dom.first("settings-panel"), 0);
}

TEST(AppSettings, TheStatusCarriesThePhaseLengthAndWhichBreak) {
  Screen s;
  // The short break is longer than the long one on purpose: the flag in the status cannot then be
  // guessed from the length. With the automatic start one key press carries the run through all
  // the rows.
  s.store.put("quillby-settings", R"({"focusMinutes":5,"shortBreakMinutes":20,"longBreakMinutes":10,"longBreakEvery":2,)"
                                    R"("autoStartFocus":true})");
  s.open();
  s.app->onKey(" ");
  const struct {
    // Each row falls one second into its phase. The focus ends at 300, the short break of 1200 at
    // 1500 and the second focus at 1800; as a long break comes after every second focus, the last
    // row is in one.
    int at;  // seconds after the start
    const char* phase;
    int phaseSeconds;
    bool longBreak;
  } rows[] = {
      {1, "focus", 300, false},
      {301, "break", 1200, false},
      {1501, "focus", 300, false},
      {1801, "break", 600, true},
  };
  double now = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.at) + " " + r.phase);
    // The clock takes a step rather than a time of day, so the rows are turned into differences:
    // from 1 to 301 is a step of 300 seconds.
    s.clock.advance(r.at * 1000.0 - now);
    now = r.at * 1000.0;
    const json::Value status = s.status();
    EXPECT_EQ(status.find("phase")->asString(), r.phase);
    EXPECT_EQ(status.find("phaseSeconds")->asNumber(), r.phaseSeconds);
    // A status without the field counts as not being in a long break.
    const json::Value* longBreak = status.find("longBreak");
    EXPECT_EQ(longBreak && longBreak->asBoolean(), r.longBreak);
  }
}

// Covers the option on, off and never stored; the last two must behave alike. Where the lock
// paused the focus, the unlock resumes it without a key press.
TEST(AppSettings, ALockFromTheShellPausesAFocusOnlyWhenAsked) {
  const struct {
    const char* name;
    const char* settings;
    const char* firstWhileLocked;
    const char* note;
  } cases[] = {
      {"on", R"({"pauseWhenLocked":true})", "RESUME", "PAUSED WHILE LOCKED"},
      {"off", R"({"pauseWhenLocked":false})", "PAUSE", ""},
      {"no settings", nullptr, "PAUSE", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    if (c.settings) s.store.put("quillby-settings", c.settings);
    s.open();
    s.app->onKey(" ");
    s.clock.advance(10'000);
    ASSERT_TRUE(s.shell.deliver("screen-lock", R"({"locked":true})"));
    // A find result of 0 means the controls begin with the expected word. Six characters are
    // enough for RESUME, the longer of the two.
    EXPECT_EQ(s.dom.text(s.dom.byClass("controls")[0]).substr(0, 6).find(c.firstWhileLocked), 0u);
    EXPECT_EQ(s.dom.first("lock-note") ? s.text("lock-note") : "", c.note);
    s.clock.advance(60'000);
    // Ten seconds ran before the lock. A paused focus stays at 24:50 through the locked minute,
    // while one left running loses that minute as well and shows 23:50.
    EXPECT_EQ(s.text("timer-display"), std::string(c.note).empty() ? "23:50" : "24:50");
    // A message of another form changes nothing.
    s.shell.deliver("screen-lock", R"({"locked":"no"})");
    s.shell.deliver("screen-lock", R"({"locked":false})");
    s.clock.advance(5'000);
    EXPECT_EQ(s.text("timer-display"), std::string(c.note).empty() ? "23:45" : "24:45");
  }
}

TEST(AppSettings, AnAbsenceFromTheShellTakesTheAwayTimeBackAndTheReturnResumes) {
  Screen s;
  s.store.put("quillby-settings", R"({"pauseWhenAway":true,"awayMinutes":5})");
  s.open();
  // The body of the latest request to watch for absence, or an empty string if there was none.
  auto watchAsked = [&s] {
    const auto sent = s.shell.sentOfType("away-watch");
    return sent.empty() ? std::string() : sent.back().body;
  };
  EXPECT_EQ(watchAsked(), R"({"minutes":5,"watch":false})");
  s.app->onKey(" ");
  EXPECT_EQ(watchAsked(), R"({"minutes":5,"watch":true})");
  s.clock.advance(400'000);
  EXPECT_EQ(s.text("timer-display"), "18:20");
  // The idle time was counted as focus before the shell could report it, so it is given back.
  // After 400 seconds 1100 remain, or 18:20; returning 300 makes 1400, or 23:20.
  ASSERT_TRUE(s.shell.deliver("away", R"({"away":true,"idleMs":300000})"));
  EXPECT_EQ(s.text("timer-display"), "23:20");
  EXPECT_EQ(s.text("away-note"), "PAUSED: AWAY");
  EXPECT_EQ(s.dom.text(s.dom.byClass("controls")[0]).find("RESUME"), 0u);
  EXPECT_EQ(watchAsked(), R"({"minutes":5,"watch":true})") << "the return is still to be heard";
  // Time spent away does not run the clock, and a message whose field is not a boolean must not be
  // taken for the return.
  s.clock.advance(600'000);
  s.shell.deliver("away", R"({"away":"no"})");
  EXPECT_EQ(s.text("timer-display"), "23:20");
  s.shell.deliver("away", R"({"away":false})");
  EXPECT_EQ(s.dom.first("away-note"), 0);
  s.clock.advance(10'000);
  EXPECT_EQ(s.text("timer-display"), "23:10");
  // A reset leaves no focus to guard, so the page tells the shell to stop watching.
  s.app->onKey("r");
  EXPECT_EQ(watchAsked(), R"({"minutes":5,"watch":false})");
}

// Starting and finishing a focus must not repeat the message, and an absence reported anyway must
// not pause the page.
TEST(AppSettings, WithTheOptionOffTheShellIsOnlyToldSoOnce) {
  Screen s;
  s.open();
  s.app->onKey(" ");
  s.clock.advance(1500'000);
  s.shell.deliver("away", R"({"away":true,"idleMs":300000})");
  const auto sent = s.shell.sentOfType("away-watch");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"minutes":0,"watch":false})");
  EXPECT_EQ(s.dom.first("away-note"), 0);
}

TEST(AppSettings, AfterABreakAwayTheNextFocusWaitsAndOneNoticeSaysSo) {
  Screen s;
  s.store.put("quillby-settings", R"({"pauseWhenAway":true,"autoStartFocus":true})");
  s.notifier.hasFocus = false;
  s.open();
  s.app->onKey(" ");
  s.clock.advance(1500'000);
  // The absence arrives as the break begins. The break still runs its default five minutes out,
  // but the focus that would start by itself is held at its full 25:00.
  s.shell.deliver("away", R"({"away":true,"idleMs":300000})");
  s.clock.advance(300'000);
  EXPECT_EQ(s.text("phase-label"), "FOCUS");
  EXPECT_EQ(s.text("timer-display"), "25:00");
  EXPECT_EQ(s.text("away-note"), "PAUSED: AWAY");
  // One notice for the finished focus and one for the break. The return then starts the waiting
  // focus with no key press, so a second later it shows 24:59.
  ASSERT_EQ(s.notifier.shown().size(), 2u);
  EXPECT_EQ(s.notifier.shown()[1], (ShownNotification{"Break over", "The next focus starts when you are back."}));
  s.shell.deliver("away", R"({"away":false})");
  s.clock.advance(1000);
  EXPECT_EQ(s.text("timer-display"), "24:59");
}

TEST(AppSettings, TheAwaySwitchSaysWhereTheDesktopCannotTell) {
  for (const bool available : {true, false}) {
    SCOPED_TRACE(available);
    Screen s;
    s.open();
    // The shell's answer comes before the dialog is opened, so the page has to remember it and
    // show the note later.
    s.shell.deliver("idle-source", available ? R"({"available":true})" : R"({"available":false})");
    s.press("settings");
    EXPECT_EQ(s.dom.first("settings-note") ? s.text("settings-note") : "",
              available ? "" : "this desktop does not say when you are away");
  }
}

TEST(AppSettings, TheShellIsToldToKeepTheDesktopQuietWhileAFocusRuns) {
  const struct {
    const char* name;
    const char* settings;
    std::vector<std::string> told;  // after the start, SPACE, SPACE, R, SPACE and a completed focus
  } cases[] = {
      {"on", R"({"quietDuringFocus":true})", {"false", "true", "false", "true", "false", "true", "false"}},
      {"off", nullptr, {"false"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    if (c.settings) s.store.put("quillby-settings", c.settings);
    s.open();
    // With the option on, opening says false, then the keys give true for the start, false for the
    // pause, true for the resume, false for the reset and true for the new start. Running that
    // focus out gives the last false. With the option off only the opening message is sent.
    for (const char* key : {" ", " ", " ", "r", " "}) s.app->onKey(key);
    s.clock.advance(1500'000);
    std::vector<std::string> told;
    for (const auto& m : s.shell.sentOfType("quiet")) told.push_back(json::parse(m.body)->find("quiet")->asBoolean() ? "true" : "false");
    EXPECT_EQ(told, c.told);
  }
}

TEST(AppSettings, TheQuietSwitchSaysWhereTheDesktopHasNoWay) {
  Screen s;
  s.open();
  s.shell.deliver("quiet-source", R"({"available":false})");
  s.press("settings");
  EXPECT_EQ(s.text("settings-note"), "this desktop's notifications cannot be held back");
}

TEST(AppSettings, ValuesShowTheirUnitsAndAStepAtItsLimitIsUnavailable) {
  Screen s;
  // Three values sit on a limit: 120 is the longest focus, 1 the shortest short break and 2 the
  // fewest focuses. The long break is left out, so it shows its default of 15 with both steps
  // available.
  s.store.put("quillby-settings", R"({"focusMinutes":120,"shortBreakMinutes":1,"longBreakEvery":2})");
  s.open();
  s.press("settings");
  const struct {
    const char* id;
    const char* shown;
    const char* shorter;
    bool shorterAtLimit;
    const char* longer;
    bool longerAtLimit;
  } cases[] = {
      {"settings-focus", "120 MIN", "shorter focus", false, "longer focus", true},
      {"settings-short-break", "1 MIN", "shorter short break", true, "longer short break", false},
      {"settings-long-break", "15 MIN", "shorter long break", false, "longer long break", false},
      {"settings-long-break-every", "EVERY 2", "fewer focuses before a long break", true,
       "more focuses before a long break", false},
  };
  // A control without the attribute counts as available; only the value "true" marks a limit.
  auto atLimit = [&s](const char* name) {
    const auto& attrs = s.dom.node(s.labelled(name)).attrs;
    return attrs.count("aria-disabled") && attrs.at("aria-disabled") == "true";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    int value = 0;
    for (int h : s.dom.all()) {
      const auto& attrs = s.dom.node(h).attrs;
      if (attrs.count("id") && attrs.at("id") == c.id) value = h;
    }
    ASSERT_NE(value, 0);
    EXPECT_EQ(s.dom.text(value), c.shown);
    EXPECT_EQ(atLimit(c.shorter), c.shorterAtLimit);
    EXPECT_EQ(atLimit(c.longer), c.longerAtLimit);
  }
  // A step back from the limit makes the step at the limit available again.
  s.press("shorter focus");
  EXPECT_FALSE(atLimit("longer focus"));
}

// One button serves both purposes, and its label tells which action the next press will take. The
// steps build on each other, so the settings left by one block are the starting point of the next.
TEST(AppSettings, AResetCanBeUndoneUntilTheDialogClosesOrASettingChanges) {
  Screen s;
  s.store.put("quillby-settings", R"({"focusMinutes":40,"autoStartFocus":true})");
  s.open();
  s.press("settings");
  auto resetButton = [&s] { return s.text("settings-reset"); };
  auto pressReset = [&s] { s.dom.click(s.dom.first("settings-reset")); };
  EXPECT_EQ(resetButton(), "RESET TO DEFAULTS");
  pressReset();
  EXPECT_EQ(resetButton(), "UNDO RESET");
  EXPECT_EQ(s.text("timer-display"), "25:00");
  pressReset();
  EXPECT_EQ(resetButton(), "RESET TO DEFAULTS");
  EXPECT_EQ(s.text("timer-display"), "40:00");
  // The undo brings back both stored values, and the settings that were absent are written after
  // them at their defaults.
  EXPECT_EQ(s.store.peek("quillby-settings"),
            R"({"focusMinutes":40,"autoStartFocus":true,"shortBreakMinutes":5,"longBreakMinutes":15,)"
            R"("longBreakEvery":4,"awayMinutes":5,"pauseWhenLocked":false,"pauseWhenAway":false,"quietDuringFocus":false})");
  // A step that changes nothing keeps the undo; one that changes a setting
  // ends it.
  pressReset();
  // The reset put the short break at 5, so the first press makes it 4 and withdraws the undo. The
  // next three reach 1, and the fifth changes nothing.
  s.press("shorter short break");
  s.press("shorter short break");
  s.press("shorter short break");
  s.press("shorter short break");
  s.press("shorter short break");
  EXPECT_EQ(resetButton(), "RESET TO DEFAULTS");
  pressReset();
  // From the default of 4 the presses go to 3 and 2, then stop at the limit.
  s.press("fewer focuses before a long break");
  s.press("fewer focuses before a long break");
  s.press("fewer focuses before a long break");
  EXPECT_EQ(resetButton(), "RESET TO DEFAULTS");
  // Closing ends the chance to undo.
  pressReset();
  // The undo is offered because the long break interval had been left at 2, away from its default.
  EXPECT_EQ(resetButton(), "UNDO RESET");
  s.press("close");
  s.press("settings");
  EXPECT_EQ(resetButton(), "RESET TO DEFAULTS");
  // Reopening the dialog does not revert the reset: the defaults stay in force, only the way back
  // is gone.
  EXPECT_EQ(s.text("timer-display"), "25:00");
  // Settings on their defaults: RESET changes nothing, so offers no undo.
  pressReset();
  EXPECT_EQ(resetButton(), "RESET TO DEFAULTS");
}

}  // namespace
}  // namespace quillby::ui
