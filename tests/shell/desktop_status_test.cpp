/*
 * Checks what the desktop shows of the countdown and how the shell keeps it moving between
 * messages from the page. Plain functions turn a CountdownStatus into an icon, a label, a tooltip,
 * a menu and a dock progress, and DesktopStatus passes a part on to its StatusSurface when it has
 * changed. CountdownCounter sits in front of it: it takes a reading from the page and counts the
 * seconds down with a SecondTicker. A recording surface and a hand-moved clock stand in for the
 * desktop and for time, so hours of countdown run at once.
 */
#include "shell/desktop/desktop_status.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace quillby {
namespace {

// Keeps every call it receives, so the size of a list is the number of updates and its last
// element is what the desktop shows now.
struct CountingSurface final : StatusSurface {
  void setIcon(const IconFace& face) override { icons.push_back(face); }
  void setLabel(const std::string& label) override { labels.push_back(label); }
  void setTooltip(const std::string& tooltip) override { tooltips.push_back(tooltip); }
  void setMenu(const MenuState& menu) override { menus.push_back(menu); }
  void setProgress(const DockProgress& progress) override { progresses.push_back(progress); }

  std::vector<IconFace> icons;
  std::vector<std::string> labels;
  std::vector<std::string> tooltips;
  std::vector<MenuState> menus;
  std::vector<DockProgress> progresses;
};

// The statuses the page sends, one a second.
struct Statuses {
  // The list begins with a default status, which is the ready state. That is the leading 1 in each
  // of the expected counts below.
  std::vector<CountdownStatus> list{{}};

  // Adds one status for each second, both ends included, so 1500 down to 1200 adds 301. The length
  // is that of the whole phase and stays the same while the seconds fall.
  Statuses& counting(Phase phase, int length, int from, int to, bool running = true) {
    for (int s = from; s >= to; --s) list.push_back({phase, s, running, length});
    // Returning the object lets calls be chained. Where the chain starts from a temporary, the
    // table copies the result before the temporary is gone.
    return *this;
  }
  Statuses& ready() {
    list.push_back({});
    return *this;
  }
};

TEST(DesktopStatus, UpdatesOverAFocusAndABreak) {
  using P = Phase;
  const struct {
    const char* name;
    Statuses statuses;
    // In a whole focus the label changes 1499 times and not 1500, because "25:00" is already there
    // from the ready state. The tooltip changes all 1500 times, since its wording differs from the
    // start. The dock goes through 0 to 99 percent, 100 values, and the menu changes once.
    int icons, labels, tooltips, menus, progresses;
  } cases[] = {
      {"ready only", Statuses{}, 1, 1, 1, 1, 1},
      // 25 down to 1 is 25 pictures; each percent of 1500 s is 15 s.
      {"a whole focus", Statuses{}.counting(P::focus, 1500, 1500, 1), 1 + 25, 1 + 1499, 1 + 1500, 2, 1 + 100},
      {"a focus, its break, and ready again",
       Statuses{}.counting(P::focus, 1500, 1500, 1).counting(P::breakTime, 300, 300, 1).ready(), 1 + 25 + 5 + 1,
       1 + 1499 + 300 + 1, 1 + 1500 + 300 + 1, 4, 1 + 100 + 100 + 1},
      {"a long break", Statuses{}.counting(P::breakTime, 900, 900, 1), 1 + 15, 1 + 900, 1 + 900, 2, 1 + 100},
      // Paused, the icon shows the cat and the dock hides its progress; the
      // time does not move, so the label stays.
      {"a focus paused for a minute and resumed",
       Statuses{}.counting(P::focus, 1500, 1500, 1200).counting(P::focus, 1500, 1200, 1200, false).counting(
           P::focus, 1500, 1200, 1100),
       1 + 6 + 1 + 2, 1 + 300 + 100, 1 + 301 + 1 + 1 + 100, 4, 1 + 21 + 1 + 1 + 6},
      {"the same status again and again", Statuses{}.ready().ready().ready(), 1, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountingSurface surface;
    DesktopStatus status(surface);
    // One DesktopStatus sees the whole list, as an update depends on what was shown before.
    for (const CountdownStatus& s : c.statuses.list) status.show(s);
    // In the paused case, 1500 to 1200 seconds shows the minutes 25 to 20, six pictures. The pause
    // brings one cat, and 1200 to 1100 shows 20 and 19, which makes 1 + 6 + 1 + 2.
    EXPECT_EQ(static_cast<int>(surface.icons.size()), c.icons);
    EXPECT_EQ(static_cast<int>(surface.labels.size()), c.labels);
    EXPECT_EQ(static_cast<int>(surface.tooltips.size()), c.tooltips);
    EXPECT_EQ(static_cast<int>(surface.menus.size()), c.menus);
    // In the paused case, the dock shows 0 to 20 percent, 21 values, then is cleared by the pause.
    // Resuming brings back 20, and the 400 seconds gone at the end make 26, six more values.
    EXPECT_EQ(static_cast<int>(surface.progresses.size()), c.progresses);
  }
}

TEST(DesktopStatus, WhatEachPartShows) {
  using P = Phase;
  const struct {
    const char* name;
    // The fields in order are the phase, the seconds left, whether it runs, the length of the
    // phase, the page's word on a long break, the breed and the intent. Where the page says
    // nothing about a long break, the length decides: 900 seconds reads as long and 300 as short.
    CountdownStatus status;
    // The icon's minutes are rounded up: 1453 seconds is a little over 24 minutes and shows 25,
    // while exactly 1440 shows 24.
    IconFace face;
    const char* label;
    const char* tooltip;
    MenuState menu;
    // The percentage is the part gone by, rounded down: with 1453 of 1500 seconds left, 47 are
    // gone, which is 3.1 percent and shows as 3. A paused phase equals the empty progress of the
    // ready state.
    DockProgress progress;
  } cases[] = {
      {"ready", {}, {}, "25:00", "Ready · 25:00", {.canStart = true}, {}},
      {"a running focus", {P::focus, 1453, true, 1500}, {false, P::focus, 25}, "24:13", "Focus · 24:13 left",
       {.canStart = false, .canPause = true, .canReset = true, .canExtend = true}, {true, 3, P::focus}},
      {"its last minute", {P::focus, 59, true, 1500}, {false, P::focus, 1}, "00:59", "Focus · 00:59 left",
       {.canStart = false, .canPause = true, .canReset = true, .canExtend = true}, {true, 96, P::focus}},
      // A countdown's minutes round up: "1" is the last minute.
      {"24:44 left", {P::focus, 1484, true, 1500}, {false, P::focus, 25}, "24:44", "Focus · 24:44 left",
       {.canStart = false, .canPause = true, .canReset = true, .canExtend = true}, {true, 1, P::focus}},
      {"a whole 24 minutes left", {P::focus, 1440, true, 1500}, {false, P::focus, 24}, "24:00", "Focus · 24:00 left",
       {.canStart = false, .canPause = true, .canReset = true, .canExtend = true}, {true, 4, P::focus}},
      {"4:55 left", {P::focus, 295, true, 1500}, {false, P::focus, 5}, "04:55", "Focus · 04:55 left",
       {.canStart = false, .canPause = true, .canReset = true, .canExtend = true}, {true, 80, P::focus}},
      {"half a minute left", {P::breakTime, 30, true, 300}, {false, P::breakTime, 1}, "00:30", "Break · 00:30 left",
       {.canStart = false, .canPause = true, .canReset = true, .canExtend = true, .canSkipBreak = true}, {true, 90, P::breakTime}},
      {"a paused focus", {P::focus, 1453, false, 1500}, {}, "24:13", "Focus · 24:13 left, paused",
       {.canStart = false, .canResume = true, .canReset = true, .canExtend = true}, {}},
      {"a focus given an intent", {P::focus, 1453, true, 1500, std::nullopt, "", "thesis"}, {false, P::focus, 25},
       "24:13", "Focus on thesis · 24:13 left", {.canStart = false, .canPause = true, .canReset = true, .canExtend = true},
       {true, 3, P::focus}},
      {"a short break", {P::breakTime, 150, true, 300}, {false, P::breakTime, 3}, "02:30", "Break · 02:30 left",
       {.canStart = false, .canPause = true, .canReset = true, .canExtend = true, .canSkipBreak = true}, {true, 50, P::breakTime}},
      {"a long break", {P::breakTime, 900, true, 900}, {false, P::breakTime, 15}, "15:00",
       "Long break · 15:00 left", {.canStart = false, .canPause = true, .canReset = true, .canExtend = true, .canSkipBreak = true}, {true, 0, P::breakTime}},
      // The user's own lengths: the page says which break is the long one,
      // and the minutes and the dock follow the length of the phase.
      {"a 50-minute focus", {P::focus, 2700, true, 3000}, {false, P::focus, 45}, "45:00", "Focus · 45:00 left",
       {.canStart = false, .canPause = true, .canReset = true, .canExtend = true}, {true, 10, P::focus}},
      {"a 10-minute short break", {P::breakTime, 300, true, 600, false}, {false, P::breakTime, 5}, "05:00",
       "Break · 05:00 left", {.canStart = false, .canPause = true, .canReset = true, .canExtend = true, .canSkipBreak = true}, {true, 50, P::breakTime}},
      {"a 5-minute long break", {P::breakTime, 240, true, 300, true}, {false, P::breakTime, 4}, "04:00",
       "Long break · 04:00 left", {.canStart = false, .canPause = true, .canReset = true, .canExtend = true, .canSkipBreak = true}, {true, 20, P::breakTime}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The table has no breeds, so each case is tried twice, with a breed added and as it stands. A
    // breed may change the icon just where it shows the cat.
    CountdownStatus withCat = c.status;
    withCat.breed = "tabby";
    // The still cat is the chosen one; minutes show no cat.
    IconFace face = c.face;
    if (face.cat) face.breed = "tabby";
    EXPECT_EQ(iconFace(withCat), face);
    EXPECT_EQ(iconFace(c.status), c.face);
    EXPECT_EQ(clockText(c.status.secondsLeft), c.label);
    EXPECT_EQ(tooltipText(c.status), c.tooltip);
    EXPECT_EQ(menuState(c.status), c.menu);
    EXPECT_EQ(dockProgress(c.status), c.progress);
  }
}

TEST(DesktopStatus, ReadsOnlyAWholeStatus) {
  const struct {
    const char* json;
    // Empty means the whole message is refused, which happens when the phase, the seconds, the
    // running flag or the length is missing or of the wrong kind. A bad longBreak, breed or intent
    // is dropped and the rest kept. Zero seconds left is accepted, a phase of zero length is not,
    // and 1e300 is refused as too large for an int.
    std::optional<CountdownStatus> want;
  } cases[] = {
      {R"({"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500})",
       CountdownStatus{Phase::focus, 1453, true, 1500}},
      {R"({"phase":"break","secondsLeft":0,"running":false,"phaseSeconds":900})",
       CountdownStatus{Phase::breakTime, 0, false, 900}},
      {R"({"phase":"nap","secondsLeft":1453,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"secondsLeft":1453,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":"1453","running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":-1,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":14.5,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":1453,"running":1,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":0})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":1e300,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"break","secondsLeft":60,"running":true,"phaseSeconds":600,"longBreak":true})",
       CountdownStatus{Phase::breakTime, 60, true, 600, true}},
      {R"({"phase":"break","secondsLeft":60,"running":true,"phaseSeconds":600,"longBreak":"yes"})",
       CountdownStatus{Phase::breakTime, 60, true, 600}},
      {R"({"phase":"ready","secondsLeft":1500,"running":false,"phaseSeconds":1500,"breed":"tabby"})",
       CountdownStatus{.breed = "tabby"}},
      // A breed that is no short lower-case word is no breed; the status stands.
      {R"({"phase":"ready","secondsLeft":1500,"running":false,"phaseSeconds":1500,"breed":"../x"})",
       CountdownStatus{}},
      {R"({"phase":"ready","secondsLeft":1500,"running":false,"phaseSeconds":1500,"breed":7})", CountdownStatus{}},
      {R"({"phase":"focus","secondsLeft":60,"running":true,"phaseSeconds":600,"intent":"thesis"})",
       CountdownStatus{.phase = Phase::focus, .secondsLeft = 60, .running = true, .phaseSeconds = 600, .intent = "thesis"}},
      // An intent the page never sends is left out, the status kept.
      {R"({"phase":"focus","secondsLeft":60,"running":true,"phaseSeconds":600,"intent":"two\nlines"})",
       CountdownStatus{Phase::focus, 60, true, 600}},
      {R"({"phase":"focus","secondsLeft":60,"running":true,"phaseSeconds":600,"intent":"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})",
       CountdownStatus{Phase::focus, 60, true, 600}},
      {R"({"phase":"focus","secondsLeft":60,"running":true,"phaseSeconds":600,"intent":7})",
       CountdownStatus{Phase::focus, 60, true, 600}},
      {R"([1,2])", std::nullopt},
  };
  // One context serves all cases; it is declared outside the loop because the values made in it
  // need it.
  g_autoptr(JSCContext) context = jsc_context_new();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Turns the text into a JavaScript value, the form in which PageMessage takes a message.
    g_autoptr(JSCValue) body = jsc_value_new_from_json(context, c.json);
    EXPECT_EQ(readCountdownStatus(PageMessage(body)), c.want);
  }
}

// A clock that moves only when told, and runs the one pending wake when its
// moment comes.
struct ManualTicker final : SecondTicker {
  // Milliseconds, moved by advance() or set directly by a test.
  double now = 0;
  // A negative value means that no wake is pending, which the tests also read to see whether
  // counting goes on. The clock must therefore stay at zero or above.
  double wakeAt = -1;
  std::function<void()> wake;
  int wakes = 0;

  double nowMs() override { return now; }
  // There is a single slot, so asking again replaces the wake asked for before.
  void wakeIn(int delayMs, std::function<void()> run) override {
    wakeAt = now + delayMs;
    wake = std::move(run);
  }
  void cancel() override {
    wakeAt = -1;
    wake = {};
  }
  // Runs the wakes that fall due within the span, in order, including those asked for by a wake on
  // the way. With a wake each second, advance(3000) runs three.
  void advance(double ms) {
    const double until = now + ms;
    // A wake due exactly at the end still runs; the case that looks right on the page's second
    // depends on it.
    while (wakeAt >= 0 && wakeAt <= until) {
      // The clock stands at the wake's own moment while it runs, so the next delay is counted from
      // there and not from the end of the span.
      now = wakeAt;
      wakeAt = -1;
      ++wakes;
      // The slot is emptied before the call, because the function will often ask for the next wake
      // and so assign to the slot while it is still running.
      std::exchange(wake, {})();
    }
    now = until;
  }
};

// The shell counts the seconds of a running phase from one reading, turning
// each second when the page's clock does, and stops where the page's word is
// needed.
TEST(CountdownCounter, CountsTheSecondsFromOneReading) {
  using P = Phase;
  // The page's clock is 100,000 ms behind the shell's here. A reading at 500 belongs to 100,500,
  // so its second turns at 101,500. Arriving 40 ms late, at 100,540, it must still turn at
  // 101,500, which is 960 ms later.
  const CountdownStatus focus{P::focus, 1500, true, 1500};
  const struct {
    const char* name;
    CountdownStatus status;
    double readingMs;    // on the page's clock
    double arrivesMs;    // on the shell's, when it comes
    double laterMs;      // how long after its arrival to look
    const char* label;
    bool counting;       // a wake still pending
  } cases[] = {
      {"at once", focus, 500, 100'500, 0, "25:00", true},
      {"a hair before the page's second", focus, 500, 100'500, 999, "25:00", true},
      {"on the page's second", focus, 500, 100'500, 1000, "24:59", true},
      {"a late arrival still turns with the page",
       focus, 500, 100'540, 960, "24:59", true},
      {"a minute on", focus, 500, 100'500, 60'000, "24:00", true},
      {"paused, nothing counts", {P::focus, 1453, false, 1500}, 500, 100'500, 60'000, "24:13", false},
      {"ready, nothing counts", {}, 500, 100'500, 60'000, "25:00", false},
      {"the last second waits for the page", {P::breakTime, 3, true, 300}, 500, 100'500, 10'000, "00:01", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountingSurface surface;
    DesktopStatus shown(surface);
    ManualTicker ticker;
    CountdownCounter counter(shown, ticker);
    // An earlier reading that came straight away sets the clocks' offset.
    ticker.now = 100'000;
    // Page time 0 arrives at shell time 100,000, which gives an offset of 100,000. The smaller
    // offset wins, so a later reading that is held up does not change it.
    counter.take({.status = {}, .readingMs = 0});
    ticker.advance(c.arrivesMs - ticker.now);
    counter.take({.status = c.status, .readingMs = c.readingMs});
    ticker.advance(c.laterMs);
    EXPECT_EQ(surface.labels.back(), c.label);
    // A pending wake means the counter is still counting. In the last case it stops at "00:01",
    // since the end of a phase is for the page to announce.
    EXPECT_EQ(ticker.wakeAt >= 0, c.counting);
  }
}

// Over a whole focus from its one reading: every second shown once, with one
// wake a second, and the dock's and the icon's steps as from the page.
TEST(CountdownCounter, AWholeFocusFromItsStart) {
  CountingSurface surface;
  DesktopStatus shown(surface);
  ManualTicker ticker;
  CountdownCounter counter(shown, ticker);
  counter.take({.status = {}, .readingMs = 20});
  ticker.advance(3000);
  // Both readings are 20 ms ahead of the shell's clock, so the offset is -20 and this one counts
  // from its arrival.
  counter.take({.status = {Phase::focus, 1500, true, 1500}, .readingMs = 3020});
  ticker.advance(1500 * 1000.0);
  // From 1500 down to 1 there are 1499 turns. The time runs on for the full 1500 seconds, but no
  // wake is set for the last one.
  EXPECT_EQ(ticker.wakes, 1499);
  // The ready state has already shown "25:00", so the start of the focus adds no label and the
  // 1499 turns add one each.
  EXPECT_EQ(surface.labels.size(), 1u + 1499u);
  EXPECT_EQ(surface.labels.back(), "00:01");
  EXPECT_EQ(surface.icons.size(), 1u + 25u);  // 25 down to 1
  // One for the ready state and 100 for 0 to 99 percent, the same as when the page sends each
  // second itself.
  EXPECT_EQ(surface.progresses.size(), 1u + 100u);
  // The page's next reading, the break, takes over.
  counter.take({.status = {Phase::breakTime, 300, true, 300}, .readingMs = 1'503'020});
  // The new reading replaces the count that had stopped at "00:01", with no reset in between.
  EXPECT_EQ(surface.labels.back(), "05:00");
}

// The page's clock has another origin: the offset is the smallest gap seen,
// and a page loaded anew, whose clock starts again, sets it afresh.
TEST(CountdownCounter, FollowsThePagesClock) {
  const CountdownStatus focus{Phase::focus, 1500, true, 1500};
  const struct {
    const char* name;
    // All in milliseconds: readings on the page's clock, arrivals and the look on the shell's. In
    // the second case the gaps are 0 and 300, so 0 stays and the second turns at 11,000. In the
    // third the reading falls from 50,000 to 10, which marks a new clock; the offset becomes
    // 59,990 and the second turns at 61,000.
    double firstReading, firstArrival, secondReading, secondArrival, lookAt;
    const char* label;
  } cases[] = {
      // The first reading came 300 ms late; the second, on time, corrects it.
      {"a quicker reading corrects the offset", 0, 300, 10'000, 10'000, 10'999, "25:00"},
      {"a slower one does not", 0, 0, 10'000, 10'300, 11'000, "24:59"},
      {"a reloaded page starts its clock again", 50'000, 50'000, 10, 60'000, 61'000, "24:59"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountingSurface surface;
    DesktopStatus shown(surface);
    ManualTicker ticker;
    CountdownCounter counter(shown, ticker);
    ticker.advance(c.firstArrival);
    counter.take({.status = {}, .readingMs = c.firstReading});
    // The times in the table are absolute and advance() takes a span, so the current time is
    // subtracted.
    ticker.advance(c.secondArrival - ticker.now);
    counter.take({.status = focus, .readingMs = c.secondReading});
    ticker.advance(c.lookAt - ticker.now);
    EXPECT_EQ(surface.labels.back(), c.label);
  }
}

TEST(CountdownCounter, ReadsTheMomentOfTheReading) {
  // A reading needs both a valid status and a moment, so a missing, negative or textual moment
  // refuses it although the status is good. Fractions are fine here, unlike in the seconds left.
  const struct {
    const char* json;
    std::optional<double> readingMs;
  } cases[] = {
      {R"({"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500,"readingMs":81234.5})", 81234.5},
      {R"({"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500,"readingMs":-1})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500,"readingMs":"5"})", std::nullopt},
      {R"({"phase":"nap","secondsLeft":1453,"running":true,"phaseSeconds":1500,"readingMs":5})", std::nullopt},
  };
  g_autoptr(JSCContext) context = jsc_context_new();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    g_autoptr(JSCValue) body = jsc_value_new_from_json(context, c.json);
    const std::optional<CountdownReading> reading = readCountdownReading(PageMessage(body));
    EXPECT_EQ(reading.has_value(), c.readingMs.has_value());
    // Both are tested again so that a mismatch is reported by the line above and does not lead to
    // reading an empty optional.
    if (reading && c.readingMs) {
      EXPECT_EQ(reading->readingMs, *c.readingMs);
    }
  }
}

}  // namespace
}  // namespace quillby
