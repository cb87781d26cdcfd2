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
    bool refuse;
    // Moves the clock through the phases, checking what was shown on the way.
    std::function<void(AwayDesk&)> run;
    std::vector<ShownNotification> shown;
    const char* labelAfter;
  } cases[] = {
      {"a focus and its break, away throughout", nullptr, false,
       [](AwayDesk& d) {
         d.clock.advance(25 * kMinute - 1000);
         EXPECT_TRUE(d.notifier.shown().empty()) << "a second before the focus ends";
         d.clock.advance(1000);
         EXPECT_EQ(d.notifier.shown(), std::vector<ShownNotification>{focusComplete5});
         d.clock.advance(5 * kMinute);
         // Ready again: nothing more, however long it waits.
         d.clock.advance(5 * kMinute);
       },
       {focusComplete5, breakOver}, "READY?"},
      {"the fourth focus of a streak announces the long break", R"({"streak":3,"best":3,"totalSessions":3})", false,
       [](AwayDesk& d) {
         d.clock.advance(25 * kMinute);
         EXPECT_EQ(d.notifier.shown(), std::vector<ShownNotification>{focusComplete15});
         d.clock.advance(15 * kMinute);
       },
       {focusComplete15, breakOver}, "READY?"},
      {"at the window as the focus ends, away as the break ends", nullptr, false,
       [](AwayDesk& d) {
         d.notifier.hasFocus = true;
         d.clock.advance(25 * kMinute);
         d.notifier.hasFocus = false;
         d.clock.advance(5 * kMinute);
       },
       {breakOver}, "READY?"},
      {"notifications refused: the timer runs on", nullptr, true,
       [](AwayDesk& d) { d.clock.advance(30 * kMinute); }, {}, "READY?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AwayDesk d;
    d.motion.set(true);
    if (c.storedStats) (void)d.store.setItem("quillby-stats", c.storedStats);
    d.notifier.refuse = c.refuse;
    App app(d.host, d.dom);
    d.clock.advance(0);
    app.onKey(" ");
    c.run(d);
    EXPECT_EQ(d.notifier.shown(), c.shown);
    EXPECT_EQ(d.label(), c.labelAfter);
  }
}

}  // namespace
}  // namespace quillby::ui
