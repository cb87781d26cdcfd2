// Desktop notifications, which the UI layer shows when a phase ends while the
// user works in another window.
#pragma once

#include <string_view>

#include "base/result.h"

namespace quillby {

// Why no notification was asked for.
enum class NoticeProblem {
  // The page has no notifications, or they failed.
  unavailable,
  // The user refused them.
  refused,
};

class Notifier {
 public:
  virtual ~Notifier() = default;

  // Whether the page's window is the one the user is working in.
  virtual bool pageHasFocus() = 0;
  // Asks for a notification with a title and a body. Asking for the
  // permission first, where the user has not decided yet, counts as shown.
  virtual Result<void, NoticeProblem> show(std::string_view title, std::string_view body) = 0;
};

}  // namespace quillby
