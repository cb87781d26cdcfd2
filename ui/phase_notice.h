// The desktop notification shown when a phase ends while the user works in
// another window.
#pragma once

#include <string_view>

#include "host/notifier.h"

namespace quillby::ui {

struct PhaseNotice {
  std::string_view title;
  std::string_view body;

  friend bool operator==(const PhaseNotice&, const PhaseNotice&) = default;
};

// A focus ran out and a break of the given kind began.
PhaseNotice focusCompleteNotice(bool longBreak);
// A break ran out and the timer is ready again.
PhaseNotice breakOverNotice();
// A break ran out and the next focus waits for the user to come back.
PhaseNotice breakOverAwayNotice();

// Shows the notice unless the page has the focus, where the screen already
// says it. Returns whether a notification was asked for.
bool notifyIfAway(Notifier& notifier, const PhaseNotice& notice);

}  // namespace quillby::ui
