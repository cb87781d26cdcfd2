/*
 * Checks that the end of a phase yields the right wording and that a notification goes out only
 * when the page is without focus. The first test compares the notices' texts directly, and the
 * other two pass notices through notifyIfAway into a RecordingNotifier and read back what it kept.
 */
#include "ui/phase_notice.h"

#include <gtest/gtest.h>

#include "host/fake/recording_notifier.h"

namespace quillby::ui {
namespace {

TEST(PhaseNotice, TextsForEachPhaseEnd) {
  const struct {
    const char* name;
    PhaseNotice notice;
    const char* title;
    const char* body;
  } cases[] = {
      {"short break", focusCompleteNotice(false), "Focus complete", "Time for a 5-minute break."},
      {"long break", focusCompleteNotice(true), "Focus complete", "Time for a 15-minute break."},
      {"break over", breakOverNotice(), "Break over", "Ready for the next focus."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.notice.title, c.title);
    EXPECT_EQ(c.notice.body, c.body);
  }
}

TEST(NotifyIfAway, ShowsOnlyWhileThePageHasNoFocus) {
  const struct {
    const char* name;
    bool hasFocus;
    bool refuse;
    bool asked;
    std::vector<ShownNotification> shown;
  } cases[] = {
      {"page has the focus", true, false, false, {}},
      {"user works elsewhere", false, false, true, {{"Focus complete", "Time for a 5-minute break."}}},
      {"notifications refused", false, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingNotifier notifier;
    notifier.hasFocus = c.hasFocus;
    notifier.refuse = c.refuse;
    // The result is true only in the row where a notification was shown: both a focused page and a
    // refusal give false.
    EXPECT_EQ(notifyIfAway(notifier, focusCompleteNotice(false)), c.asked);
    EXPECT_EQ(notifier.shown(), c.shown);
    // One query per call in all three rows, so the focus is looked at even where notifications are
    // refused.
    EXPECT_EQ(notifier.focusQueries(), 1);
  }
}

TEST(NotifyIfAway, EachPhaseEndShowsItsOwnNotice) {
  RecordingNotifier notifier;
  notifier.hasFocus = false;
  notifyIfAway(notifier, focusCompleteNotice(true));
  notifyIfAway(notifier, breakOverNotice());
  const std::vector<ShownNotification> expected = {
      {"Focus complete", "Time for a 15-minute break."},
      {"Break over", "Ready for the next focus."},
  };
  EXPECT_EQ(notifier.shown(), expected);
}

}  // namespace
}  // namespace quillby::ui
