/*
 * Pins down the desktop notices that mark the end of a phase, first their words and then their
 * delivery. The texts are compared straight from the functions that build them; delivery runs
 * notifyIfAway against a recording notifier whose focus and refusal are set per case, and reads
 * back what was shown.
 */
#include "ui/phase_notice.h"

#include <gtest/gtest.h>

#include "host/fake/recording_notifier.h"

namespace quillby::ui {
namespace {

// The lengths go in as seconds and come out as minutes rounded up: 900 reads as 15, while 61 reads
// as 2. breakOverNotice is given 1500 in both of its first cases, but the length reaches the text
// only once a focus has started.
TEST(PhaseNotice, TextsForEachPhaseEnd) {
  const struct {
    const char* name;
    PhaseNotice notice;
    const char* title;
    const char* body;
  } cases[] = {
      {"short break", focusCompleteNotice(300), "Focus complete", "Time for a 5-minute break."},
      {"long break", focusCompleteNotice(900), "Focus complete", "Time for a 15-minute break."},
      {"the user's one-minute break", focusCompleteNotice(60), "Focus complete", "Time for a 1-minute break."},
      {"the user's hour-long break", focusCompleteNotice(3600), "Focus complete", "Time for a 60-minute break."},
      // Never said of a real phase, whose lengths are whole minutes; a part
      // of a minute is not promised away.
      {"a part of a minute counts as one", focusCompleteNotice(61), "Focus complete", "Time for a 2-minute break."},
      {"break over, the timer waits", breakOverNotice(AfterBreak::ready, 1500), "Break over",
       "Ready for the next focus."},
      {"break over, the next focus counts", breakOverNotice(AfterBreak::focusStarted, 1500), "Break over",
       "The next 25-minute focus has started."},
      {"break over, the user's own focus counts", breakOverNotice(AfterBreak::focusStarted, 5 * 60), "Break over",
       "The next 5-minute focus has started."},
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
    // What notifyIfAway should return: true needs both a page without the focus and a notifier
    // that does not refuse.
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
    EXPECT_EQ(notifyIfAway(notifier, focusCompleteNotice(300)), c.asked);
    EXPECT_EQ(notifier.shown(), c.shown);
    // The focus is asked for once whatever the outcome, the refused case included.
    EXPECT_EQ(notifier.focusQueries(), 1);
  }
}

TEST(NotifyIfAway, EachPhaseEndShowsItsOwnNotice) {
  RecordingNotifier notifier;
  notifier.hasFocus = false;
  notifyIfAway(notifier, focusCompleteNotice(900));
  notifyIfAway(notifier, breakOverNotice(AfterBreak::ready, 1500));
  const std::vector<ShownNotification> expected = {
      {"Focus complete", "Time for a 15-minute break."},
      {"Break over", "Ready for the next focus."},
  };
  EXPECT_EQ(notifier.shown(), expected);
}

}  // namespace
}  // namespace quillby::ui
