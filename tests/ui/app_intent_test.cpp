// The intent of the next focus: typed at READY, shown while the focus runs,
// logged when it completes and offered again afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/session_log.h"
#include "host/fake/fake_host.h"
#include "ui/app.h"
#include "ui/fake/fake_dom.h"
#include "ui/history_view.h"
#include "ui/time_by_intent.h"

namespace quillby::ui {
namespace {

constexpr double kFocusMs = 25 * 60 * 1000.0;

struct IntentScreen : FakeHost {
  // Each entry is stored before the screen starts.
  explicit IntentScreen(std::vector<std::pair<std::string, std::string>> stored = {}) {
    motion.set(true);
    for (const auto& [key, text] : stored) store.put(key, text);
    app = std::make_unique<App>(host, dom);
  }
  FakeDom dom;
  std::unique_ptr<App> app;

  int field() const { return dom.first("intent-input"); }
  bool shown(const std::string& cls) const { return !dom.byClass(cls).empty(); }
  std::vector<std::string> picks() const {
    std::vector<std::string> out;
    for (int h : dom.byClass("intent-pick")) out.push_back(dom.text(h));
    return out;
  }
  std::vector<FocusRecord> logged() const {
    const auto text = store.peek(std::string(kSessionsKey));
    return text ? parseSessionLog(*text).focuses : std::vector<FocusRecord>{};
  }
};

TEST(AppIntent, ATypedIntentGoesWithTheFocusAndIntoTheLog) {
  IntentScreen s;
  ASSERT_TRUE(s.shown("intent-input"));
  EXPECT_EQ(s.dom.node(s.field()).attrs.at("placeholder"), "FOCUS ON \u2026");
  EXPECT_FALSE(s.shown("intent-picks"));
  s.dom.input(s.field(), " thesis ");
  EXPECT_EQ(s.dom.node(s.field()).attrs.at("data-value"), " thesis ");
  s.app->onKey("field-enter");
  // The field gives way to the intent under the phase label.
  EXPECT_FALSE(s.shown("intent-input"));
  EXPECT_EQ(s.dom.text(s.dom.first("focus-intent")), "thesis");
  EXPECT_EQ(s.dom.text(s.dom.first("phase-label")), "FOCUS");
  // Paused, it still shows.
  s.app->onKey(" ");
  EXPECT_EQ(s.dom.text(s.dom.first("focus-intent")), "thesis");
  s.app->onKey(" ");
  s.clock.advance(kFocusMs);
  EXPECT_FALSE(s.shown("focus-intent"));
  ASSERT_EQ(s.logged().size(), 1u);
  EXPECT_EQ(s.logged()[0].intent, "thesis");
  EXPECT_EQ(s.logged()[0].minutes, 25);
  EXPECT_EQ(s.logged()[0].day, "2026-03-07");
  EXPECT_EQ(s.logged()[0].start, "10:00");
}

// The status the shell shows outside the window names the intent while the
// focus runs, and only then.
TEST(AppIntent, TheShellsStatusCarriesTheIntentOfTheFocus) {
  IntentScreen s;
  s.dom.input(s.field(), "thesis");
  const auto lastStatus = [&s] { return s.shell.sentOfType("status").back().body; };
  EXPECT_EQ(lastStatus().find("intent"), std::string::npos);
  s.app->onKey("field-enter");
  // Within a second of the last status, the change waits for the next tick.
  s.clock.advance(1000);
  EXPECT_NE(lastStatus().find(R"("intent":"thesis")"), std::string::npos) << lastStatus();
  s.clock.advance(kFocusMs + 2000);
  EXPECT_EQ(lastStatus().find("intent"), std::string::npos) << lastStatus();
}

TEST(AppIntent, AResetFocusLogsNothing) {
  IntentScreen s;
  s.dom.input(s.field(), "mail");
  s.app->onKey("field-enter");
  s.clock.advance(kFocusMs / 2);
  s.app->onKey("r");
  EXPECT_TRUE(s.logged().empty());
  EXPECT_EQ(s.store.peek(std::string(kSessionsKey)), std::nullopt);
  // The field keeps what was typed for the next try.
  EXPECT_EQ(s.dom.node(s.field()).attrs.at("data-value"), "mail");
}

TEST(AppIntent, TheLastIntentsArePickedAgainByPointerOrArrows) {
  IntentScreen s({{std::string(kSessionsKey),
                   R"({"focuses":[["2026-03-06","09:00",25,"a"],["2026-03-06","10:00",25,"b"],)"
                   R"(["2026-03-06","11:00",25,""],["2026-03-06","12:00",25,"c"],["2026-03-06","13:00",25,"b"]]})"}});
  EXPECT_EQ(s.picks(), (std::vector<std::string>{"b", "c", "a"}));
  s.dom.click(s.dom.byClass("intent-pick")[1]);
  EXPECT_EQ(s.dom.node(s.field()).attrs.at("data-value"), "c");
  EXPECT_EQ(s.dom.node(s.dom.byClass("intent-pick")[1]).attrs.at("aria-pressed"), "true");
  const struct {
    const char* key;
    const char* intent;
  } steps[] = {{"field-down", "a"}, {"field-down", "a"}, {"field-up", "c"}, {"field-up", "b"}, {"field-up", "b"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key);
    s.app->onKey(step.key);
    EXPECT_EQ(s.dom.node(s.field()).attrs.at("data-value"), step.intent);
  }
  s.app->onKey("field-enter");
  s.clock.advance(kFocusMs);
  ASSERT_EQ(s.logged().size(), 6u);
  EXPECT_EQ(s.logged().back().intent, "b");
}

TEST(AppIntent, AFocusThatStartsByItselfTakesTheFieldsIntent) {
  IntentScreen s({{"quillby-settings", R"({"autoStartFocus":true})"}});
  s.dom.input(s.field(), "first");
  s.app->onKey(" ");
  s.clock.advance(kFocusMs + 5 * 60 * 1000.0);
  EXPECT_EQ(s.dom.text(s.dom.first("focus-intent")), "first");
  s.clock.advance(kFocusMs);
  ASSERT_EQ(s.logged().size(), 2u);
  EXPECT_EQ(s.logged()[1].intent, "first");
}

}  // namespace
}  // namespace quillby::ui

namespace quillby::ui {
namespace {

TEST(TimeByIntent, SpansStartOnMondays) {
  const struct {
    const char* today;
    const char* week;
    const char* fourWeeks;
  } cases[] = {
      {"2026-03-07", "2026-03-02", "2026-02-09"},  // a Saturday
      {"2026-03-02", "2026-03-02", "2026-02-09"},  // a Monday
      {"2026-03-08", "2026-03-02", "2026-02-09"},  // a Sunday
      {"2027-01-01", "2026-12-28", "2026-12-07"},  // across a year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today);
    EXPECT_EQ(spanStart(TimeSpan::thisWeek, c.today), c.week);
    EXPECT_EQ(spanStart(TimeSpan::fourWeeks, c.today), c.fourWeeks);
  }
}

std::vector<std::string> intentRows(const FakeDom& dom) {
  std::vector<std::string> rows;
  for (int h : dom.byClass("intent-time")) rows.push_back(dom.text(h));
  return rows;
}

TEST(TimeByIntent, HistoryShowsTheWeeksAndTheLastFourWeeksMinutesByIntent) {
  IntentScreen s({{std::string(kSessionsKey),
                   R"({"focuses":[["2026-02-20","09:00",90,"old"],["2026-03-02","09:00",25,""],)"
                   R"(["2026-03-03","09:00",30,"a"],["2026-03-03","10:00",30,"b"],["2026-03-03","11:00",30,"c"],)"
                   R"(["2026-03-03","12:00",20,"d"],["2026-03-03","13:00",10,"e"]],)"
                   R"("folded":[["2020-01-01",null,600]]})"}});
  s.dom.input(s.field(), "thesis");
  for (int i = 0; i < 2; ++i) {
    s.app->onKey(" ");
    s.clock.advance(kFocusMs + 5 * 60 * 1000.0);
  }
  s.app->onKey("3");
  EXPECT_EQ(s.dom.text(s.dom.first("focus-time")), "FOCUS TIME14 h 45 min");
  EXPECT_EQ(intentRows(s.dom), (std::vector<std::string>{"thesis50 min", "a30 min", "b30 min", "c30 min",
                                                         "+3 more55 min"}));
  s.dom.click(s.dom.byClass("span-btn")[1]);
  EXPECT_EQ(s.dom.node(s.dom.byClass("span-btn")[1]).attrs.at("aria-pressed"), "true");
  EXPECT_EQ(intentRows(s.dom), (std::vector<std::string>{"old1 h 30 min", "thesis50 min", "a30 min", "b30 min",
                                                         "+4 more1 h 25 min"}));
  // The span holds across tabs.
  s.app->onKey("1");
  s.app->onKey("3");
  EXPECT_EQ(s.dom.node(s.dom.byClass("span-btn")[1]).attrs.at("aria-pressed"), "true");
}

TEST(TimeByIntent, FocusesWithoutAnIntentAreNamedNone) {
  IntentScreen s;
  s.app->onKey("3");
  EXPECT_EQ(intentRows(s.dom), (std::vector<std::string>{"No focus logged."}));
  s.app->onKey(" ");
  s.clock.advance(kFocusMs);
  EXPECT_EQ(intentRows(s.dom), (std::vector<std::string>{"(none)25 min"}));
}

}  // namespace
}  // namespace quillby::ui

namespace quillby::ui {
namespace {

// Last judged on Friday 6 March 2026, with Saturday 28 February judged as a
// day off; weekends off from now on, and away until Wednesday 11 March.
TEST(DaysOff, AJudgedDayKeepsWhatItWasJudgedAsAndTheRestFollowTheRule) {
  const std::vector<DateKey> rested = {"2026-02-28"};
  const RestDays rule{.weekdays = 1u << 6 | 1u << 7, .awayUntil = "2026-03-11"};
  const struct {
    const char* day;
    DayOff off;
  } cases[] = {
      {"2026-02-28", DayOff::rest},  // judged as a day off
      {"2026-03-01", DayOff::none},  // a Sunday judged before the weekends were off
      {"2026-03-06", DayOff::none},  // the last judged day
      {"2026-03-07", DayOff::rest},  // a Saturday not yet judged
      {"2026-03-09", DayOff::away},  // a Monday of the holiday
      {"2026-03-12", DayOff::none},  // after it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(dayOff(c.day, "2026-03-06", rested, rule), c.off);
  }
}

TEST(DaysOff, TheHeatMapShowsAnEmptyDayOffOutsideTheLevels) {
  Element view = historyView({.sessionLog = {{.day = "2026-03-07", .count = 2}},
                              .dailyGoal = 3,
                              .today = "2026-03-08",
                              .lastJudged = "2026-03-06",
                              .rest = {.weekdays = 1u << 6 | 1u << 7}});
  const Element* map = nullptr;
  for (const Element& child : view.children) {
    for (const auto& [name, value] : child.attrs) {
      if (name == "class" && value == "heatmap") map = &child;
    }
  }
  ASSERT_NE(map, nullptr);
  auto attr = [](const Element& e, const char* name) {
    for (const auto& [n, v] : e.attrs) {
      if (n == name) return v;
    }
    return std::string();
  };
  const Element& saturday = map->children[map->children.size() - 2];
  const Element& sunday = map->children.back();
  // A session on a day off counts as on any other day.
  EXPECT_EQ(attr(saturday, "data-level"), "1");
  EXPECT_EQ(attr(saturday, "title"), "2026-03-07: 2 sessions \u00b7 rest day");
  EXPECT_EQ(attr(sunday, "data-level"), "rest");
  EXPECT_EQ(attr(sunday, "title"), "2026-03-08: 0 sessions \u00b7 rest day");
}

}  // namespace
}  // namespace quillby::ui
