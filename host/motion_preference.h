// Whether the desktop asks for less motion: with its animations turned off,
// nothing on the screen glides or floats.
#pragma once

namespace quillby {

class MotionPreference {
 public:
  virtual ~MotionPreference() = default;
  // Read anew at every call, so a change of the setting takes effect at the
  // next thing that moves.
  virtual bool reduced() = 0;
};

}  // namespace quillby
