// The main screen through whole cycles of focus and break: the bar, the
// label and the controls at the moments that tell the phases apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/fake/fake_host.h"
#include "ui/app.h"
#include "ui/fake/fake_dom.h"

namespace quillby::ui {
namespace {

constexpr double kMinutes = 60 * 1000.0;

// With reduced motion, since the cat's frames play no part here.
struct CycleScreen : FakeHost {
  CycleScreen() { motion.set(true); }
  FakeDom dom;
  App app{host, dom};

  std::string text(const std::string& cls) const { return dom.text(dom.first(cls)); }
  std::string bar() const { return dom.node(dom.first("progress-fill")).style.at("width"); }
  std::vector<std::string> texts(const std::string& cls) const {
    std::vector<std::string> out;
    for (int h : dom.byClass(cls)) out.push_back(dom.text(h));
    return out;
  }
  std::vector<std::string> controls() const {
    std::vector<std::string> out;
    const int row = dom.first("controls");
    for (int h : dom.all()) {
      if (dom.node(h).tag == "button" && dom.node(h).parent == row) out.push_back(dom.text(h));
    }
    return out;
  }
};

// Moved here from the browser's main screen tests, which read the same
// through the page.
TEST(AppPhases, TheBarFillsOverEachPhaseAndTheFourthBreakIsTheLongOne) {
  CycleScreen s;
  s.clock.advance(0);
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const bool long_ = i == 4;
    s.app.onKey(" ");
    s.clock.advance(12.5 * kMinutes);
    EXPECT_EQ(s.bar(), "50%");
    s.clock.advance(12.5 * kMinutes);
    EXPECT_EQ(s.text("phase-label"), long_ ? "LONG BREAK" : "BREAK");
    EXPECT_EQ(s.dom.node(s.dom.first("phase-label")).attrs.at("data-phase"), "break");
    EXPECT_EQ(s.text("timer-display"), long_ ? "15:00" : "05:00");
    EXPECT_EQ(s.bar(), "0%");
    s.clock.advance(2.5 * kMinutes);
    EXPECT_EQ(s.bar(), long_ ? "16.666666666666664%" : "50%");
    s.clock.advance((long_ ? 12.5 : 2.5) * kMinutes);
    EXPECT_EQ(s.text("phase-label"), "READY?");
    EXPECT_EQ(s.controls(), (std::vector<std::string>{"START", "RESET"}));
  }
  EXPECT_EQ(s.texts("stat-value"), (std::vector<std::string>{"4", "4", "4"}));
  // After the long break the next short break reads BREAK again.
  s.app.onKey(" ");
  s.clock.advance(25 * kMinutes);
  EXPECT_EQ(s.text("phase-label"), "BREAK");
}

}  // namespace
}  // namespace quillby::ui
