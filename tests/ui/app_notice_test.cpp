// When the app asks the desktop for a notification: at each phase end, once,
// while the user works in another window. (The page's adapter, its
// Notification API, permission and picture, is tested in the browser.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/fake/fake_host.h"
#include "ui/app.h"
#include "ui/fake/fake_dom.h"

namespace quillby::ui {
namespace {

constexpr double kMinute = 60 * 1000.0;

const ShownNotification focusComplete5{"Focus complete", "Time for a 5-minute break."};
const ShownNotification focusComplete15{"Focus complete", "Time for a 15-minute break."};
const ShownNotification breakOver{"Break over", "Ready for the next focus."};
const ShownNotification focusComplete1{"Focus complete", "Time for a 1-minute break."};
const ShownNotification focusComplete6{"Focus complete", "Time for a 6-minute break."};
const ShownNotification nextFocus5{"Break over", "The next 5-minute focus has started."};

// A desk whose user works in another window; with reduced motion, since the
// cat's frames play no part here.
struct AwayDesk : FakeHost {
  AwayDesk() { notifier.hasFocus = false; }
  FakeDom dom;
  std::string label() const { return dom.text(dom.first("phase-label")); }
};

TEST(AppNotice, EachPhaseEndAsksOnceWhileThePageHasNoFocus) {
  const struct {
    const char* name;
    const char* storedStats;  // nullptr: nothing stored
    const char* storedSettings;  // nullptr: nothing stored
    bool refuse;
    // Moves the clock through the phases, checking what was shown on the way.
    std::function<void(AwayDesk&, App&)> run;
    std::vector<ShownNotification> shown;
    const char* labelAfter;
  } cases[] = {
      {"a focus and its break, away throughout", nullptr, nullptr, false,
       [](AwayDesk& d, App&) {
         d.clock.advance(25 * kMinute - 1000);
         EXPECT_TRUE(d.notifier.shown().empty()) << "a second before the focus ends";
         d.clock.advance(1000);
         EXPECT_EQ(d.notifier.shown(), std::vector<ShownNotification>{focusComplete5});
         d.clock.advance(5 * kMinute);
         // Ready again: nothing more, however long it waits.
         d.clock.advance(5 * kMinute);
       },
       {focusComplete5, breakOver}, "READY?"},
      {"the fourth focus of a streak announces the long break", R"({"streak":3,"best":3,"totalSessions":3})", nullptr,
       false,
       [](AwayDesk& d, App&) {
         d.clock.advance(25 * kMinute);
         EXPECT_EQ(d.notifier.shown(), std::vector<ShownNotification>{focusComplete15});
         d.clock.advance(15 * kMinute);
       },
       {focusComplete15, breakOver}, "READY?"},
      {"at the window as the focus ends, away as the break ends", nullptr, nullptr, false,
       [](AwayDesk& d, App&) {
         d.notifier.hasFocus = true;
         d.clock.advance(25 * kMinute);
         d.notifier.hasFocus = false;
         d.clock.advance(5 * kMinute);
       },
       {breakOver}, "READY?"},
      {"notifications refused: the timer runs on", nullptr, nullptr, true,
       [](AwayDesk& d, App&) { d.clock.advance(30 * kMinute); }, {}, "READY?"},
      {"the user's own break lengths", R"({"streak":1,"best":1,"totalSessions":1})",
       R"({"focusMinutes":5,"shortBreakMinutes":1,"longBreakMinutes":6,"longBreakEvery":2})", false,
       [](AwayDesk& d, App& app) {
         d.clock.advance(5 * kMinute);
         EXPECT_EQ(d.notifier.shown(), std::vector<ShownNotification>{focusComplete6}) << "the second of a streak";
         d.clock.advance(6 * kMinute);
         app.onKey(" ");
         d.clock.advance(5 * kMinute);
       },
       {focusComplete6, breakOver, focusComplete1}, "BREAK"},
      {"with auto-start the break's end says the next focus counts",
       nullptr, R"({"focusMinutes":5,"shortBreakMinutes":1,"autoStartFocus":true})", false,
       [](AwayDesk& d, App&) { d.clock.advance(6 * kMinute); },
       {focusComplete1, nextFocus5}, "FOCUS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AwayDesk d;
    d.motion.set(true);
    if (c.storedStats) (void)d.store.setItem("quillby-stats", c.storedStats);
    if (c.storedSettings) (void)d.store.setItem("quillby-settings", c.storedSettings);
    d.notifier.refuse = c.refuse;
    App app(d.host, d.dom);
    d.clock.advance(0);
    app.onKey(" ");
    c.run(d, app);
    EXPECT_EQ(d.notifier.shown(), c.shown);
    EXPECT_EQ(d.label(), c.labelAfter);
  }
}

}  // namespace
}  // namespace quillby::ui
