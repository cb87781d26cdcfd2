#include "ui/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "host/fake/fake_host.h"
#include "host/fake/sequence_random.h"
#include "ui/fake/fake_dom.h"

namespace quillby::ui {
namespace {

// The app drawn into an in-memory document, on a clock that moves only when
// a test moves it.
struct Screen : FakeHost {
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
  // Just before the tick, so that only the tick's own redraw is counted and
  // not the cat's frame steps.
  s.clock.advance(999);
  const int applies = s.dom.applies();
  s.clock.advance(1);
  EXPECT_EQ(s.dom.applies(), applies + 1);
  // The clock and the bar; whatever the cat's stage paints at the same
  // moment is its own.
  int written = 0;
  for (const DomOp& op : s.dom.lastOps()) written += op.kind != OpKind::paint;
  EXPECT_EQ(written, 2);
  EXPECT_EQ(s.text("timer-display"), "24:59");
  const std::string width = s.dom.node(s.dom.first("progress-fill")).style.at("width");
  ASSERT_FALSE(width.empty());
  EXPECT_EQ(width.back(), '%');
  EXPECT_NEAR(std::stod(width), 100.0 / 1500, 1e-9) << "one second of the focus";
}

TEST(App, EachEventDrawsTheScreenOnce) {
  Screen s;
  s.clock.advance(0);
  const struct {
    const char* name;
    std::function<void(Screen&)> setUp;
    std::function<void(Screen&)> event;
  } events[] = {
      {"click START", {}, [](Screen& x) { x.click("START"); }},
      // Up to just before the tick, so the cat's own frame steps are not counted.
      {"a tick", [](Screen& x) { x.clock.advance(999); }, [](Screen& x) { x.clock.advance(1); }},
      {"SPACE", {}, [](Screen& x) { x.app->onKey(" "); }},
      {"a tab key", {}, [](Screen& x) { x.app->onKey("2"); }},
      {"a tab click", {}, [](Screen& x) { x.click("TIMER"); }},
      {"the mute button", {}, [](Screen& x) { x.dom.click(x.dom.first("mute-btn")); }},
  };
  for (const auto& e : events) {
    SCOPED_TRACE(e.name);
    if (e.setUp) e.setUp(s);
    const int applies = s.dom.applies();
    e.event(s);
    EXPECT_EQ(s.dom.applies(), applies + 1);
  }
}

TEST(App, ACompletedFocusIsDrawnOnceWithTheBreakAndTheNewCounts) {
  Screen s;
  s.clock.advance(0);
  s.app->onKey(" ");
  s.clock.advance(1499 * 1000.0 + 999);
  EXPECT_EQ(s.text("timer-display"), "00:01");
  const int applies = s.dom.applies();
  s.clock.advance(1);
  EXPECT_EQ(s.dom.applies(), applies + 1);
  EXPECT_EQ(s.text("phase-label"), "BREAK");
  EXPECT_EQ(s.text("timer-display"), "05:00");
  EXPECT_EQ(s.store.peek("quillby-stats"), "{\"streak\":1,\"best\":1,\"totalSessions\":1}");
}

// A second's step moves the bar by less than a pixel and jumps there; a
// change the eye can follow glides, and the step after it jumps again.
TEST(App, TheBarGlidesOnlyChangesThatShow) {
  Screen s;
  // The cat plays no part here: standing still, it leaves the long phases
  // a fraction of the redraws.
  s.motion.set(true);
  s.clock.advance(0);
  auto glides = [&s] { return !s.dom.node(s.dom.first("progress-fill")).style.contains("transition"); };
  EXPECT_FALSE(glides()) << "nothing to glide from";
  s.app->onKey(" ");
  s.clock.advance(1000);
  EXPECT_FALSE(glides()) << "a second of a focus";
  s.clock.advance(599 * 1000.0);
  EXPECT_FALSE(glides()) << "ten minutes in";
  s.app->onKey("r");
  EXPECT_TRUE(glides()) << "a reset from 40 %";
  EXPECT_EQ(s.dom.node(s.dom.first("progress-fill")).style.at("width"), "0%");
  s.app->onKey(" ");
  s.clock.advance(1500 * 1000.0);
  EXPECT_EQ(s.text("phase-label"), "BREAK");
  EXPECT_TRUE(glides()) << "a full bar back to the start of the break";
  s.clock.advance(1000);
  EXPECT_FALSE(glides()) << "a second of a break";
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

namespace quillby::ui {
namespace {

TEST(AppSound, CuesPlayAtTheirMomentsInOrder) {
  Screen s;
  s.clock.advance(0);
  std::vector<std::string> log;
  s.audio.onSchedule = [&](double frequency) {
    const bool ticking = s.clock.liveTimers() > 0;
    const std::string care = s.store.peek("quillby-care").value_or("");
    const bool logged = care.find("\"2026-03-07\":1") != std::string::npos;
    log.push_back(std::to_string(static_cast<int>(frequency)) + (ticking ? " ticking" : " stopped") +
                  (logged ? " logged" : ""));
  };
  // On a tab without the cat, whose timers would count here too.
  s.app->onKey("3");
  s.app->onKey(" ");             // click before the start: nothing ticks yet
  s.clock.advance(3000);
  s.app->onKey("r");             // click, then the abandon cue
  s.clock.advance(2500);         // the annoyed cat calms down
  s.app->onKey(" ");
  s.clock.advance(1500 * 1000.0);  // focus complete, before the session is logged
  s.clock.advance(300 * 1000.0);   // break complete
  s.dom.click(s.dom.first("mute-btn"));
  s.app->onKey(" ");             // muted: nothing
  EXPECT_EQ(log, (std::vector<std::string>{"880 stopped", "880 ticking", "220 stopped", "880 stopped",
                                           "523 ticking", "784 stopped logged"}));
  // The click of R and its abandon cue begin together.
  const auto& tones = s.audio.tones();
  ASSERT_GE(tones.size(), 3u);
  EXPECT_EQ(tones[1].frequency, 880);
  EXPECT_EQ(tones[2].frequency, 220);
  EXPECT_EQ(tones[1].start, tones[2].start);
}

TEST(AppSound, TabsKeysAndTheMuteButtonPlayNothing) {
  Screen s;
  s.clock.advance(0);
  s.app->onKey("2");
  s.app->onKey("3");
  s.click("TIMER");
  s.dom.click(s.dom.first("mute-btn"));
  s.dom.click(s.dom.first("mute-btn"));
  EXPECT_EQ(s.audio.tones().size(), 0u);
  EXPECT_EQ(s.audio.openAttempts(), 0);
}

}  // namespace
}  // namespace quillby::ui

namespace quillby::ui {
namespace {

std::vector<std::string> stageMarks(const Screen& s) {
  std::vector<std::string> out;
  for (int c : s.dom.node(s.dom.first("cat-stage")).children) out.push_back(s.dom.classOf(c));
  return out;
}

TEST(AppCat, TheCatFollowsTheTimerAndStaysAnnoyedUntil2400msAfterTheLatestAbandon) {
  Screen s;
  s.clock.advance(0);
  EXPECT_EQ(stageMarks(s), (std::vector<std::string>{"cat-sprite-wrap"}));
  s.app->onKey(" ");
  EXPECT_EQ(stageMarks(s), (std::vector<std::string>{"cat-sprite-wrap", "mouse-wrap"}));
  s.clock.advance(2000);
  s.app->onKey(" ");  // a paused focus: idle, no mouse
  EXPECT_EQ(stageMarks(s), (std::vector<std::string>{"cat-sprite-wrap"}));
  s.app->onKey("r");  // abandon
  EXPECT_EQ(stageMarks(s), (std::vector<std::string>{"cat-sprite-wrap", "annoyed-mark"}));
  s.app->onKey(" ");
  s.clock.advance(2000);
  s.app->onKey("r");  // a second abandon 2000 ms after the first
  s.app->onKey(" ");  // started again while annoyed
  s.clock.advance(2399);
  EXPECT_EQ(stageMarks(s), (std::vector<std::string>{"cat-sprite-wrap", "annoyed-mark"}));
  s.clock.advance(1);
  EXPECT_EQ(stageMarks(s), (std::vector<std::string>{"cat-sprite-wrap", "mouse-wrap"}));
}

TEST(AppCat, AStageRemovedByATabSwitchLeavesNoTimerBehind) {
  Screen s;
  s.clock.advance(0);
  const int idle = s.clock.liveTimers();
  s.app->onKey(" ");
  EXPECT_EQ(s.clock.liveTimers(), idle + 1);  // the tick; the stage's one timer serves the mouse too
  s.app->onKey("3");
  EXPECT_EQ(s.clock.liveTimers(), 1);  // the tick alone
  s.clock.advance(2000);
  s.app->onKey("1");
  s.app->onKey("r");
  s.clock.advance(1000);  // the shell hears of the reset a second after the last tick
  EXPECT_EQ(s.clock.liveTimers(), idle + 1);  // the stage's timer and the annoyed clear
  s.app.reset();
  EXPECT_EQ(s.clock.liveTimers(), 0);
}

}  // namespace
}  // namespace quillby::ui

namespace quillby::ui {
namespace {

TEST(AppPicker, TheStoredBreedIsReadOnceAndWrittenBackOnceTheScreenIsUp) {
  const struct {
    const char* name;
    std::optional<std::string> stored;
    bool failRead;
    std::optional<std::string> after;
    const char* button;
  } cases[] = {
      {"nothing stored", std::nullopt, false, "snowy", "Snowy \u2014 change cat"},
      {"empty text", "", false, "snowy", "Snowy \u2014 change cat"},
      {"a breed", "patches", false, "patches", "Patches \u2014 change cat"},
      {"an unknown id is kept", "tiger", false, "tiger", "Snowy \u2014 change cat"},
      {"a failed read leaves the entry alone", "shadow", true, "shadow", "Snowy \u2014 change cat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake;
    if (c.stored) fake.store.put("quillby-breed", *c.stored);
    fake.store.failReads = c.failRead;
    FakeDom dom;
    App app(fake.host, dom);
    EXPECT_EQ(fake.store.peek("quillby-breed"), c.after);
    EXPECT_EQ(dom.text(dom.first("change-cat-btn")), c.button);
  }
}

TEST(AppPicker, AChoiceClosesTheDialogAndIsStoredAndDrawn) {
  Screen s;
  s.clock.advance(0);
  s.dom.click(s.dom.first("change-cat-btn"));
  ASSERT_NE(s.dom.first("picker-backdrop"), 0);
  EXPECT_EQ(s.audio.tones().size(), 0u);
  std::vector<std::string> names;
  for (int h : s.dom.byClass("picker-name")) names.push_back(s.dom.text(h));
  EXPECT_EQ(names, (std::vector<std::string>{"Snowy", "Shadow", "Frost", "Slate", "Ginger", "Siamese", "Tabby",
                                             "Patches"}));
  EXPECT_EQ(s.dom.byClass("picker-cell-selected"), std::vector<int>{s.dom.byClass("picker-cell")[0]});

  // Clicks inside the panel close nothing; keys keep working under it.
  s.dom.click(s.dom.first("picker-panel"));
  s.dom.click(s.dom.node(s.dom.first("picker-header")).children[0]);
  s.app->onKey("3");
  s.app->onKey(" ");
  EXPECT_NE(s.dom.first("picker-backdrop"), 0);
  EXPECT_EQ(s.text("tab-btn-active"), "HISTORY");
  s.app->onKey("1");

  const int frame = s.dom.first("cat-stage");
  s.dom.click(s.dom.byClass("picker-cell")[7]);
  EXPECT_EQ(s.dom.first("picker-backdrop"), 0);
  EXPECT_EQ(s.store.peek("quillby-breed"), "patches");
  EXPECT_EQ(s.text("change-cat-btn"), "Patches \u2014 change cat");
  // The stage is redrawn in the new breed, not created anew.
  EXPECT_EQ(s.dom.first("cat-stage"), frame);

  // The backdrop and the close button close it; the same breed writes nothing.
  const int writes = s.store.writes();
  s.dom.click(s.dom.first("change-cat-btn"));
  s.dom.click(s.dom.first("picker-backdrop"));
  EXPECT_EQ(s.dom.first("picker-backdrop"), 0);
  s.dom.click(s.dom.first("change-cat-btn"));
  s.dom.click(s.dom.first("picker-close"));
  EXPECT_EQ(s.dom.first("picker-backdrop"), 0);
  s.dom.click(s.dom.first("change-cat-btn"));
  s.dom.click(s.dom.byClass("picker-cell")[7]);
  EXPECT_EQ(s.dom.first("picker-backdrop"), 0);
  // Escape closes it as the close button does.
  s.dom.click(s.dom.first("change-cat-btn"));
  s.app->onKey("escape");
  EXPECT_EQ(s.dom.first("picker-backdrop"), 0);
  EXPECT_EQ(s.store.writes(), writes);
}

// The shell asks before a close; only a focus under way is worth a question.
TEST(AppQuit, OnlyAFocusUnderWayAsksBeforeTheWindowCloses) {
  const struct {
    const char* name;
    std::function<void(Screen&)> setUp;
    bool asks;
  } cases[] = {
      {"ready", [](Screen&) {}, false},
      {"focus running", [](Screen& x) { x.app->onKey(" "); }, true},
      {"focus paused",
       [](Screen& x) {
         x.app->onKey(" ");
         x.clock.advance(3000);
         x.app->onKey(" ");
       },
       true},
      {"break",
       [](Screen& x) {
         x.app->onKey(" ");
         x.clock.advance(1500 * 1000);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.clock.advance(0);
    c.setUp(s);
    const std::string clock = s.text("timer-display");
    ASSERT_TRUE(s.shell.deliver("confirm-quit"));
    EXPECT_EQ(s.shell.sentOfType("quit").size(), c.asks ? 0u : 1u);
    EXPECT_EQ(s.shell.sentOfType("quit-question-shown").size(), c.asks ? 1u : 0u);
    EXPECT_EQ(s.dom.first("quit-panel") != 0, c.asks);
    if (!c.asks) continue;
    EXPECT_EQ(s.dom.node(s.dom.first("quit-panel")).attrs.at("role"), "alertdialog");
    // KEEP FOCUSING is the default, and leaves the focus as it was.
    EXPECT_TRUE(s.dom.node(s.dom.first("quit-keep")).attrs.count("autofocus"));
    EXPECT_EQ(s.text("quit-keep"), "KEEP FOCUSING");
    s.click("KEEP FOCUSING");
    EXPECT_EQ(s.dom.first("quit-panel"), 0);
    EXPECT_EQ(s.text("timer-display"), clock);
    EXPECT_TRUE(s.shell.sentOfType("quit").empty());
    // Escape keeps focusing too; QUIT lets the window close.
    s.shell.deliver("confirm-quit");
    s.app->onKey("escape");
    EXPECT_EQ(s.dom.first("quit-panel"), 0);
    EXPECT_TRUE(s.shell.sentOfType("quit").empty());
    s.shell.deliver("confirm-quit");
    s.click("QUIT");
    EXPECT_EQ(s.shell.sentOfType("quit").size(), 1u);
    EXPECT_EQ(s.dom.first("quit-panel"), 0);
  }
}

// The shell keeps the window until the page's last writes are on the disk,
// which it knows by a new mark named before the word to quit.
TEST(AppQuit, EachWayToQuitNamesANewMarkBeforeTheWordToQuit) {
  const struct {
    const char* name;
    std::function<void(Screen&)> quit;
  } cases[] = {
      {"ready, at once", [](Screen& x) { x.shell.deliver("confirm-quit"); }},
      {"a focus, by QUIT",
       [](Screen& x) {
         x.app->onKey(" ");
         x.clock.advance(3000);
         x.shell.deliver("confirm-quit");
         x.click("QUIT");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.clock.advance(0);
    c.quit(s);
    const std::vector<LinkMessage>& sent = s.shell.sent();
    const auto quit = std::find_if(sent.begin(), sent.end(), [](const LinkMessage& m) { return m.type == "quit"; });
    ASSERT_NE(quit, sent.end());
    ASSERT_NE(quit, sent.begin());
    const LinkMessage& before = *std::prev(quit);
    EXPECT_EQ(before.type, "records-written");
    const auto body = json::parse(before.body);
    ASSERT_TRUE(body && body->isObject() && body->find("mark"));
    EXPECT_EQ(s.store.peek("quillby-write-mark"), body->find("mark")->asString());
  }
}

// While the quit question is up, the keys that drive the timer, the tabs,
// the room and the sound do nothing; Escape keeps the focus.
TEST(AppQuit, TheQuestionHoldsTheShortcutKeys) {
  Screen s;
  s.store.put("quillby-care", "{\"dailyGoal\":3,\"sessionLog\":{},\"treats\":4,\"happiness\":50,\"health\":60,"
                              "\"lastEvaluatedDate\":\"2026-03-06\"}");
  s.app.reset();
  s.app = std::make_unique<App>(s.host, s.dom);
  s.clock.advance(0);
  s.app->onKey("2");
  s.app->onKey(" ");
  s.clock.advance(5000);
  ASSERT_TRUE(s.shell.deliver("confirm-quit"));
  const std::optional<std::string> care = s.store.peek("quillby-care");
  const std::size_t tones = s.audio.tones().size();
  for (const char* key : {" ", "r", "+", "1", "3", "f", "p", "m", "arrowup"}) {
    SCOPED_TRACE(key);
    s.app->onKey(key);
    EXPECT_NE(s.dom.first("quit-panel"), 0);
  }
  s.app->onKey("&", "Digit1");
  EXPECT_NE(s.dom.first("room-view"), 0);
  // No treat spent, no cue played, the sound as it was.
  EXPECT_EQ(s.store.peek("quillby-care"), care);
  EXPECT_EQ(s.audio.tones().size(), tones);
  EXPECT_EQ(s.text("mute-btn"), "\u266a on");
  s.app->onKey("escape");
  EXPECT_EQ(s.dom.first("quit-panel"), 0);
  EXPECT_TRUE(s.shell.sentOfType("quit").empty());
  s.app->onKey("1");
  EXPECT_EQ(s.text("timer-display"), "24:55");
  EXPECT_EQ(s.text("controls"), "PAUSERESET+1");
}

// A focus that ends under the question leaves it nothing to ask about: it
// goes, and nothing tells the window to close.
TEST(AppQuit, TheQuestionGoesWhenTheFocusEndsUnderIt) {
  const struct {
    const char* name;
    std::function<void(Screen&)> end;
  } cases[] = {
      {"completed", [](Screen& x) { x.clock.advance(1500 * 1000); }},
      {"reset from the status icon", [](Screen& x) { x.shell.deliver("reset"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.clock.advance(0);
    s.app->onKey(" ");
    s.clock.advance(3000);
    ASSERT_TRUE(s.shell.deliver("confirm-quit"));
    ASSERT_NE(s.dom.first("quit-panel"), 0);
    c.end(s);
    EXPECT_EQ(s.dom.first("quit-panel"), 0);
    EXPECT_TRUE(s.shell.sentOfType("quit").empty());
    EXPECT_EQ(s.dom.node(s.dom.first("crt-screen")).attrs.count("inert"), 0u);
  }
  // A pause from the icon keeps a focus under way, and the question.
  Screen s;
  s.clock.advance(0);
  s.app->onKey(" ");
  s.clock.advance(3000);
  s.shell.deliver("confirm-quit");
  s.shell.deliver("pause");
  EXPECT_NE(s.dom.first("quit-panel"), 0);
  EXPECT_EQ(s.dom.node(s.dom.first("crt-screen")).attrs.count("inert"), 1u);
}

TEST(AppKeys, TheDigitRowByItsKeysAndMForTheSound) {
  const struct {
    const char* name;
    const char* key;
    const char* code;
    const char* shownClass;  // the element only the tab shown has
  } cases[] = {
      {"AZERTY 2", "\u00e9", "Digit2", "room-view"},
      {"AZERTY 3", "\"", "Digit3", "history-view"},
      {"AZERTY 1 after 3", "&", "Digit1", "timer-display"},
      {"a digit from the keypad", "2", "Numpad2", "room-view"},
      {"no code known", "3", "", "history-view"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.clock.advance(0);
    if (std::string_view(c.shownClass) == "timer-display") s.app->onKey("3");
    s.app->onKey(c.key, c.code);
    EXPECT_NE(s.dom.first(c.shownClass), 0);
  }
  Screen s;
  s.clock.advance(0);
  s.app->onKey("m");
  EXPECT_EQ(s.text("mute-btn"), "\u266a off");
  s.app->onKey("3");
  s.app->onKey("m");
  EXPECT_EQ(s.text("mute-btn"), "\u266a on");
  s.app->onKey("1");
  EXPECT_EQ(s.text("shortcut-hint"), "SPACE start/pause \u00b7 R reset \u00b7 1/2/3 switch tabs \u00b7 M sound");
}

// The app over a stored care record and session total, on the ROOM tab.
struct RoomScreen : FakeHost {
  FakeDom dom;
  std::unique_ptr<App> app;

  RoomScreen(double treats, int total = 0) {
    store.put("quillby-care", "{\"dailyGoal\":3,\"sessionLog\":{},\"treats\":" + std::to_string(treats) +
                                  ",\"happiness\":50,\"health\":60,\"lastEvaluatedDate\":\"2026-03-06\"}");
    store.put("quillby-stats", "{\"streak\":0,\"best\":0,\"totalSessions\":" + std::to_string(total) + "}");
    app = std::make_unique<App>(host, dom);
    clock.advance(0);
    app->onKey("2");
  }

  std::string width(const std::string& cls) const { return dom.node(dom.first(cls)).style.at("width"); }
  std::string text(const std::string& cls) const { return dom.text(dom.first(cls)); }
  bool hearts() const { return !dom.byClass("pulse-hearts").empty(); }
};

TEST(AppRoom, FeedAndPlaySpendATreatThenClickThenShowTheHearts) {
  const struct {
    const char* name;
    std::function<void(RoomScreen&)> act;
    const char* happy;
    const char* health;
  } cases[] = {
      {"FEED button", [](RoomScreen& x) { x.dom.click(x.dom.byClass("btn-primary").at(0)); }, "58%", "63%"},
      {"F", [](RoomScreen& x) { x.app->onKey("f"); }, "58%", "63%"},
      {"PLAY button",
       [](RoomScreen& x) {
         for (int h : x.dom.all()) {
           if (x.dom.node(h).tag == "button" && x.dom.text(h) == "PLAY") return x.dom.click(h);
         }
       },
       "58%", "60%"},
      {"P", [](RoomScreen& x) { x.app->onKey("p"); }, "58%", "60%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RoomScreen s(1);
    EXPECT_FALSE(s.hearts());
    const int applies = s.dom.applies();
    c.act(s);
    EXPECT_EQ(s.dom.applies(), applies + 1);
    EXPECT_EQ(s.width("care-fill-happy"), c.happy);
    EXPECT_EQ(s.width("care-fill-health"), c.health);
    EXPECT_EQ(s.text("treat-count"), "TREATS: 0");
    ASSERT_EQ(s.audio.tones().size(), 1u);
    EXPECT_EQ(s.audio.tones()[0].frequency, 880);
    EXPECT_TRUE(s.hearts());
    s.clock.advance(899);
    EXPECT_TRUE(s.hearts());
    s.clock.advance(1);
    EXPECT_FALSE(s.hearts());
    // No treat left: the keys do nothing at all.
    const int after = s.dom.applies();
    const auto stored = s.store.peek("quillby-care");
    s.app->onKey("f");
    s.app->onKey("p");
    EXPECT_EQ(s.dom.applies(), after);
    EXPECT_EQ(s.store.peek("quillby-care"), stored);
    EXPECT_EQ(s.audio.tones().size(), 1u);
  }
}

TEST(AppRoom, FAndPActOnlyOnTheRoomTab) {
  for (const char* tab : {"1", "3"}) {
    SCOPED_TRACE(tab);
    RoomScreen s(3);
    s.app->onKey(tab);
    const auto stored = s.store.peek("quillby-care");
    s.app->onKey("f");
    s.app->onKey("p");
    EXPECT_EQ(s.store.peek("quillby-care"), stored);
    EXPECT_EQ(s.audio.tones().size(), 0u);
  }
}

TEST(AppRoom, TheGoalStaysBetween1And12WithoutACue) {
  const struct {
    const char* stored;
    const char* button;
    int presses;
    const char* shown;
  } cases[] = {{"3", "-", 1, "2"}, {"1", "-", 2, "1"}, {"11", "+", 3, "12"}, {"3", "+", 1, "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + c.button);
    RoomScreen s(0);
    s.app.reset();
    FakeDom fresh;
    s.store.put("quillby-care", std::string("{\"dailyGoal\":") + c.stored + "}");
    App app(s.host, fresh);
    app.onKey("2");
    for (int i = 0; i < c.presses; ++i) {
      for (int h : fresh.byClass("goal-btn")) {
        if (fresh.text(h) == c.button) {
          fresh.click(h);
          break;
        }
      }
    }
    EXPECT_EQ(fresh.text(fresh.first("goal-value")), c.shown);
    EXPECT_EQ(s.audio.tones().size(), 0u);
  }
}

TEST(AppRoom, TheRoomsCatIdlesAndAFocusCompletedThereShowsAtOnce) {
  RoomScreen s(0, 4);
  EXPECT_EQ(s.text("next-unlock"), "Next unlock at 5 sessions: Scratching Post (4/5)");
  s.app->onKey(" ");
  s.clock.advance(1500 * 1000.0);
  EXPECT_EQ(s.text("treat-count"), "TREATS: 1");
  EXPECT_EQ(s.dom.byClass("room-item").size(), 2u);
  EXPECT_EQ(s.text("next-unlock"), "Next unlock at 10 sessions: Cat Bed (5/10)");
  EXPECT_TRUE(s.dom.byClass("zzz").empty());
}

TEST(AppHistory, ShowsTheCountsAndTodaysCell) {
  RoomScreen s(0);
  s.app->onKey("3");
  const auto cells = s.dom.byClass("heatmap-cell");
  ASSERT_EQ(cells.size(), 84u + 4u);
  EXPECT_EQ(s.dom.node(cells[0]).attrs.at("title"), "2025-12-14: 0 sessions");
  EXPECT_EQ(s.dom.node(cells[83]).attrs.at("title"), "2026-03-07: 0 sessions");
  s.app->onKey(" ");
  s.clock.advance(1500 * 1000.0);
  EXPECT_EQ(s.dom.node(s.dom.byClass("heatmap-cell")[83]).attrs.at("title"), "2026-03-07: 1 session");
  EXPECT_EQ(s.dom.node(s.dom.byClass("heatmap-cell")[83]).attrs.at("data-level"), "1");
}

}  // namespace
}  // namespace quillby::ui

namespace quillby::ui {
namespace {

// What a minute of each state costs the page, in redraws: each one is a
// rendering update of the web view, whatever it changes.
TEST(AppMotion, RedrawsInAMinuteOfEachState) {
  const struct {
    const char* name;
    bool reduce;
    // Brings a fresh screen into the state.
    std::function<void(Screen&)> enter;
    int atMost;
  } cases[] = {
      // Blinks only: the idle frames that change no cell draw nothing.
      {"ready, cat idle", false, [](Screen&) {}, 60},
      // The 230 frame steps, each tick drawn with the step within half a
      // period of it; the 55 mouse glides ride on the steps (288 when a step
      // shared a tick only when due within 5 ms of it).
      {"focus, cat hunting", false, [](Screen& s) { s.app->onKey(" "); }, 235},
      // The ticks, each with the step within half a period of it, and the
      // z z z and the bob's glides at most 4 times a second, riding on the
      // ticks where they can (197 before steps joined the ticks).
      {"break, cat asleep", false,
       [](Screen& s) {
         s.app->onKey(" ");
         s.clock.advance(25 * 60 * 1000);
       },
       180},
      // One redraw a tick, the cat's step and the mouse's move in it.
      {"focus, motion reduced", true, [](Screen& s) { s.app->onKey(" "); }, 60},
      {"break, motion reduced", true,
       [](Screen& s) {
         s.app->onKey(" ");
         s.clock.advance(25 * 60 * 1000);
       },
       60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.random = SequenceRandom({0.1, 0.9, 0.8, 0.2, 0.5, 0.6, 0.3, 0.7, 0.95, 0.05});
    s.motion.set(c.reduce);
    s.clock.advance(0);
    c.enter(s);
    s.clock.advance(5000);
    const int applies = s.dom.applies();
    s.clock.advance(60 * 1000);
    const int redraws = s.dom.applies() - applies;
    std::printf("%-24s %4d redraws a minute\n", c.name, redraws);
    EXPECT_LE(redraws, c.atMost);
  }
}

// A frame step and a clock tick that fall on the same moment are drawn in
// one redraw: at 13 s into a hunt, the 50th frame and the 13th tick.
TEST(AppMotion, AFrameStepAndATickThatFallTogetherShareOneRedraw) {
  Screen s;
  s.clock.advance(0);
  s.app->onKey(" ");
  s.clock.advance(12999);
  const int applies = s.dom.applies();
  s.clock.advance(1);
  EXPECT_EQ(s.dom.applies(), applies + 1);
  bool clock = false;
  bool paint = false;
  for (const DomOp& op : s.dom.lastOps()) {
    clock |= op.kind == OpKind::setText && op.value == "24:47";
    paint |= op.kind == OpKind::paint;
  }
  EXPECT_TRUE(clock);
  EXPECT_TRUE(paint);
}

}  // namespace
}  // namespace quillby::ui
