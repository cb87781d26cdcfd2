#include "shell/desktop_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillby {
namespace {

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
  std::vector<CountdownStatus> list{{}};

  Statuses& counting(CountdownPhase phase, int length, int from, int to, bool running = true) {
    for (int s = from; s >= to; --s) list.push_back({phase, s, running, length});
    return *this;
  }
  Statuses& ready() {
    list.push_back({});
    return *this;
  }
};

TEST(DesktopStatus, UpdatesOverAFocusAndABreak) {
  using P = CountdownPhase;
  const struct {
    const char* name;
    Statuses statuses;
    int icons, labels, tooltips, menus, progresses;
  } cases[] = {
      {"ready only", Statuses{}, 1, 1, 1, 1, 1},
      // 25 down to "<1" is 26 pictures; each percent of 1500 s is 15 s.
      {"a whole focus", Statuses{}.counting(P::focus, 1500, 1500, 1), 1 + 26, 1 + 1499, 1 + 1500, 2, 1 + 100},
      {"a focus, its break, and ready again",
       Statuses{}.counting(P::focus, 1500, 1500, 1).counting(P::breakTime, 300, 300, 1).ready(), 1 + 26 + 6 + 1,
       1 + 1499 + 300 + 1, 1 + 1500 + 300 + 1, 3, 1 + 100 + 100 + 1},
      {"a long break", Statuses{}.counting(P::breakTime, 900, 900, 1), 1 + 16, 1 + 900, 1 + 900, 2, 1 + 100},
      // Paused, the icon shows the cat and the dock hides its progress; the
      // time does not move, so the label stays.
      {"a focus paused for a minute and resumed",
       Statuses{}.counting(P::focus, 1500, 1500, 1200).counting(P::focus, 1500, 1200, 1200, false).counting(
           P::focus, 1500, 1200, 1100),
       1 + 6 + 1 + 1 + 2, 1 + 300 + 100, 1 + 301 + 1 + 1 + 100, 4, 1 + 21 + 1 + 1 + 6},
      {"the same status again and again", Statuses{}.ready().ready().ready(), 1, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CountingSurface surface;
    DesktopStatus status(surface);
    for (const CountdownStatus& s : c.statuses.list) status.show(s);
    EXPECT_EQ(static_cast<int>(surface.icons.size()), c.icons);
    EXPECT_EQ(static_cast<int>(surface.labels.size()), c.labels);
    EXPECT_EQ(static_cast<int>(surface.tooltips.size()), c.tooltips);
    EXPECT_EQ(static_cast<int>(surface.menus.size()), c.menus);
    EXPECT_EQ(static_cast<int>(surface.progresses.size()), c.progresses);
  }
}

TEST(DesktopStatus, WhatEachPartShows) {
  using P = CountdownPhase;
  const struct {
    const char* name;
    CountdownStatus status;
    IconFace face;
    const char* label;
    const char* tooltip;
    MenuState menu;
    DockProgress progress;
  } cases[] = {
      {"ready", {}, {}, "25:00", "Ready · 25:00", {.canStart = true}, {}},
      {"a running focus", {P::focus, 1453, true, 1500}, {false, P::focus, 24}, "24:13", "Focus · 24:13 left",
       {.canStart = false, .canPause = true}, {true, 3, P::focus}},
      {"its last minute", {P::focus, 59, true, 1500}, {false, P::focus, 0}, "00:59", "Focus · 00:59 left",
       {.canStart = false, .canPause = true}, {true, 96, P::focus}},
      {"a paused focus", {P::focus, 1453, false, 1500}, {}, "24:13", "Focus · 24:13 left, paused",
       {.canStart = false, .canResume = true}, {}},
      {"a short break", {P::breakTime, 150, true, 300}, {false, P::breakTime, 2}, "02:30", "Break · 02:30 left",
       {.canStart = false, .canPause = true}, {true, 50, P::breakTime}},
      {"a long break", {P::breakTime, 900, true, 900}, {false, P::breakTime, 15}, "15:00",
       "Long break · 15:00 left", {.canStart = false, .canPause = true}, {true, 0, P::breakTime}},
      // The user's own lengths: the page says which break is the long one,
      // and the minutes and the dock follow the length of the phase.
      {"a 50-minute focus", {P::focus, 2700, true, 3000}, {false, P::focus, 45}, "45:00", "Focus · 45:00 left",
       {.canStart = false, .canPause = true}, {true, 10, P::focus}},
      {"a 10-minute short break", {P::breakTime, 300, true, 600, false}, {false, P::breakTime, 5}, "05:00",
       "Break · 05:00 left", {.canStart = false, .canPause = true}, {true, 50, P::breakTime}},
      {"a 5-minute long break", {P::breakTime, 240, true, 300, true}, {false, P::breakTime, 4}, "04:00",
       "Long break · 04:00 left", {.canStart = false, .canPause = true}, {true, 20, P::breakTime}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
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
    std::optional<CountdownStatus> want;
  } cases[] = {
      {R"({"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500})",
       CountdownStatus{CountdownPhase::focus, 1453, true, 1500}},
      {R"({"phase":"break","secondsLeft":0,"running":false,"phaseSeconds":900})",
       CountdownStatus{CountdownPhase::breakTime, 0, false, 900}},
      {R"({"phase":"nap","secondsLeft":1453,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"secondsLeft":1453,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":"1453","running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":-1,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":14.5,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":1453,"running":1,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":0})", std::nullopt},
      {R"({"phase":"focus","secondsLeft":1e300,"running":true,"phaseSeconds":1500})", std::nullopt},
      {R"({"phase":"break","secondsLeft":60,"running":true,"phaseSeconds":600,"longBreak":true})",
       CountdownStatus{CountdownPhase::breakTime, 60, true, 600, true}},
      {R"({"phase":"break","secondsLeft":60,"running":true,"phaseSeconds":600,"longBreak":"yes"})",
       CountdownStatus{CountdownPhase::breakTime, 60, true, 600}},
      {R"([1,2])", std::nullopt},
  };
  g_autoptr(JSCContext) context = jsc_context_new();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    g_autoptr(JSCValue) body = jsc_value_new_from_json(context, c.json);
    EXPECT_EQ(readCountdownStatus(PageMessage(body)), c.want);
  }
}

}  // namespace
}  // namespace quillby
