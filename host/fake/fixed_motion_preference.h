// A motion preference for tests, set by the test.
#pragma once

#include "host/motion_preference.h"

namespace quillby {

class FixedMotionPreference final : public MotionPreference {
 public:
  explicit FixedMotionPreference(bool reduce = false) : m_reduce(reduce) {}
  bool reduced() override { return m_reduce; }
  void set(bool reduce) { m_reduce = reduce; }

 private:
  bool m_reduce;
};

}  // namespace quillby
