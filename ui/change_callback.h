// An owner's word to whoever draws it that what it shows has changed:
// nothing until it is set.
#pragma once

#include <functional>
#include <utility>

namespace quillby::ui {

class ChangeCallback {
 public:
  void set(std::function<void()> callback) { m_callback = std::move(callback); }
  void operator()() const {
    if (m_callback) m_callback();
  }

 private:
  std::function<void()> m_callback;
};

}  // namespace quillby::ui
