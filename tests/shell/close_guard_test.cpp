#include "shell/window/close_guard.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillby {
namespace {

// Whether a focus is under way is the page's to say; the shell asks it
// whenever someone can answer.
TEST(CloseGuardTest, APageThatListensIsAskedAndNothingElse) {
  const struct {
    const char* name;
    std::function<void(CloseGuard&)> before;
    CloseStep expected;
  } cases[] = {
      {"a page not yet heard from", [](CloseGuard&) {}, CloseStep::closeNow},
      {"a page that spoke", [](CloseGuard& g) { g.pageHeard(); }, CloseStep::askPage},
      {"a stop signal",
       [](CloseGuard& g) {
         g.pageHeard();
         g.stopAsking();
       },
       CloseStep::closeNow},
      {"the page's process ended",
       [](CloseGuard& g) {
         g.pageHeard();
         g.pageGone();
       },
       CloseStep::closeNow},
      {"a page loaded again after its process ended",
       [](CloseGuard& g) {
         g.pageHeard();
         g.pageGone();
         g.pageHeard();
       },
       CloseStep::askPage},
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
  silent.pageHeard();
  ASSERT_EQ(silent.closeRequested(), CloseStep::askPage);
  EXPECT_TRUE(silent.pageSilent());

  CloseGuard answering;
  answering.pageHeard();
  ASSERT_EQ(answering.closeRequested(), CloseStep::askPage);
  answering.pageShowsQuestion();
  EXPECT_FALSE(answering.pageSilent());
  // Asked again while the question shows, the page must say so again.
  ASSERT_EQ(answering.closeRequested(), CloseStep::askPage);
  EXPECT_TRUE(answering.pageSilent());
}

}  // namespace
}  // namespace quillby
