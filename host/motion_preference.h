// Whether the page should keep its motion to the least: the desktop asks for
// less motion (its animations are turned off), or nobody can see the page.
#pragma once

namespace quillby {

class MotionPreference {
 public:
  virtual ~MotionPreference() = default;
  // Read anew at every call, so a change takes effect at the next thing
  // that moves.
  virtual bool reduced() = 0;
};

}  // namespace quillby
