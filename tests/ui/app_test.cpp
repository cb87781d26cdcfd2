#include "ui/app.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"
#include "host/fake/sequence_random.h"
#include "ui/fake/fake_dom.h"

namespace quillby::ui {
namespace {

// The app drawn into an in-memory document, on a clock that moves only when
// a test moves it.
struct Screen {
  MemoryStore store;
  ManualClock clock{CivilDate{2026, 3, 7}, 10};
  SequenceRandom random;
  Host host{store, clock, clock, clock, random};
  FakeDom dom;
  std::unique_ptr<App> app = std::make_unique<App>(host, dom);

  std::string text(const std::string& cls) const { return dom.text(dom.first(cls)); }
  void click(const std::string& label) {
    for (int h : dom.all()) {
      if (dom.node(h).tag == "button" && dom.text(h) == label) return dom.click(h);
    }
    FAIL() << "no button " << label;
  }
};

TEST(App, ATickWritesTheClockAndTheBarInOneCall) {
  Screen s;
  s.clock.advance(0);  // the second evaluation, just after the first render
  s.app->onKey(" ");
  const int applies = s.dom.applies();
  s.clock.advance(1000);
  EXPECT_EQ(s.dom.applies(), applies + 1);
  ASSERT_EQ(s.dom.lastOps().size(), 2u);
  EXPECT_EQ(s.text("timer-display"), "24:59");
  EXPECT_EQ(s.dom.node(s.dom.first("progress-fill")).style.at("width"), "0.06666666666667043%");
}

TEST(App, EachEventDrawsTheScreenOnce) {
  Screen s;
  s.clock.advance(0);
  const struct {
    const char* name;
    std::function<void(Screen&)> event;
  } events[] = {
      {"click START", [](Screen& x) { x.click("START"); }},
      {"a tick", [](Screen& x) { x.clock.advance(1000); }},
      {"SPACE", [](Screen& x) { x.app->onKey(" "); }},
      {"a tab key", [](Screen& x) { x.app->onKey("2"); }},
      {"a tab click", [](Screen& x) { x.click("TIMER"); }},
      {"the mute button", [](Screen& x) { x.dom.click(x.dom.first("mute-btn")); }},
  };
  for (const auto& e : events) {
    SCOPED_TRACE(e.name);
    const int applies = s.dom.applies();
    e.event(s);
    EXPECT_EQ(s.dom.applies(), applies + 1);
  }
}

TEST(App, ACompletedFocusIsDrawnOnceWithTheBreakAndTheNewCounts) {
  Screen s;
  s.clock.advance(0);
  s.app->onKey(" ");
  s.clock.advance(1499 * 1000.0);
  EXPECT_EQ(s.text("timer-display"), "00:01");
  const int applies = s.dom.applies();
  s.clock.advance(1000);
  EXPECT_EQ(s.dom.applies(), applies + 1);
  EXPECT_EQ(s.text("phase-label"), "BREAK");
  EXPECT_EQ(s.text("timer-display"), "05:00");
  EXPECT_EQ(s.store.peek("quillby-stats"), "{\"streak\":1,\"best\":1,\"totalSessions\":1}");
}

TEST(App, KeysThatChangeNothingDrawNothing) {
  Screen s;
  s.clock.advance(0);
  const int applies = s.dom.applies();
  s.app->onKey("1");
  s.app->onKey("x");
  EXPECT_EQ(s.dom.applies(), applies);
}

}  // namespace
}  // namespace quillby::ui
