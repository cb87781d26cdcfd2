// The desktop notification shown when a phase ends while the user works in
// another window.
#pragma once

#include <string>

#include "host/notifier.h"

namespace quillby::ui {

struct PhaseNotice {
  std::string title;
  std::string body;

  friend bool operator==(const PhaseNotice&, const PhaseNotice&) = default;
};

// What the timer did when a break ran out.
enum class AfterBreak { ready, focusStarted };

// A focus ran out and a break of this many seconds began.
PhaseNotice focusCompleteNotice(int breakSeconds);
// A break ran out: the timer waits at READY, or the next focus of this
// many seconds already counts.
PhaseNotice breakOverNotice(AfterBreak after, int focusSeconds);
// A break ran out and the next focus waits for the user to come back.
PhaseNotice breakOverAwayNotice();

// Shows the notice unless the page has the focus, where the screen already
// says it. Returns whether a notification was asked for.
bool notifyIfAway(Notifier& notifier, const PhaseNotice& notice);

}  // namespace quillby::ui
