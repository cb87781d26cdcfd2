#include "shell/close_guard.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillby {
namespace {

TEST(CloseGuardTest, OnlyAFocusUnderWayIsAskedAbout) {
  const struct {
    const char* name;
    std::function<void(CloseGuard&)> before;
    CloseStep expected;
  } cases[] = {
      {"ready at start", [](CloseGuard&) {}, CloseStep::closeNow},
      {"focus running or paused", [](CloseGuard& g) { g.pageStatus(true); }, CloseStep::askPage},
      {"a break", [](CloseGuard& g) { g.pageStatus(true), g.pageStatus(false); }, CloseStep::closeNow},
      {"a stop signal during a focus",
       [](CloseGuard& g) {
         g.pageStatus(true);
         g.stopAsking();
       },
       CloseStep::closeNow},
      {"the page's process ended during a focus",
       [](CloseGuard& g) {
         g.pageStatus(true);
         g.pageGone();
       },
       CloseStep::closeNow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CloseGuard guard;
    c.before(guard);
    EXPECT_EQ(guard.closeRequested(), c.expected);
  }
}

TEST(CloseGuardTest, APageThatNeverShowsTheQuestionIsClosedAnyway) {
  CloseGuard silent;
  silent.pageStatus(true);
  ASSERT_EQ(silent.closeRequested(), CloseStep::askPage);
  EXPECT_TRUE(silent.pageSilent());

  CloseGuard answering;
  answering.pageStatus(true);
  ASSERT_EQ(answering.closeRequested(), CloseStep::askPage);
  answering.pageShowsQuestion();
  EXPECT_FALSE(answering.pageSilent());
  // Asked again while the question shows, the page must say so again.
  ASSERT_EQ(answering.closeRequested(), CloseStep::askPage);
  EXPECT_TRUE(answering.pageSilent());
}

}  // namespace
}  // namespace quillby
