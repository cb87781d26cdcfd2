// A shell link whose every message from the shell is followed by the
// owner's end-of-event step, as EventTimers does for timers: what a
// receiver changes is drawn once, when it has run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "host/shell_link.h"

namespace quillby::ui {

class EventShellLink final : public ShellLink {
 public:
  EventShellLink(ShellLink& inner, std::function<void()> afterEvent)
      : m_inner(inner), m_afterEvent(std::move(afterEvent)) {}

  Result<void, LinkProblem> send(std::string_view type, std::string_view body) override {
    return m_inner.send(type, body);
  }
  Subscription receive(std::string type, Receiver receiver) override {
    return m_inner.receive(std::move(type), [this, receiver = std::move(receiver)](std::string_view body) {
      receiver(body);
      m_afterEvent();
    });
  }

 private:
  ShellLink& m_inner;
  std::function<void()> m_afterEvent;
};

}  // namespace quillby::ui
