// The page's side of its link with the native program that shows it:
// messages of a named type, each with a JSON object as its body, both ways.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace quillby {

// Why a message did not go to the shell.
enum class LinkProblem {
  // No native program listens: a plain browser.
  noShell,
  // The message could not go.
  notSent,
};

// A receiver's hold on its messages, owned by the receiver: the messages stop
// reaching it when this is destroyed or reset. Move-only.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> end) : m_end(std::move(end)) {}
  Subscription(Subscription&& other) noexcept : m_end(std::exchange(other.m_end, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      m_end = std::exchange(other.m_end, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (std::function<void()> end = std::exchange(m_end, {})) end();
  }

 private:
  std::function<void()> m_end;
};

class ShellLink {
 public:
  using Receiver = std::function<void(std::string_view body)>;

  virtual ~ShellLink() = default;

  // Sends one message to the shell; `body` is the JSON text of an object.
  virtual Result<void, LinkProblem> send(std::string_view type, std::string_view body) = 0;
  // Hands the shell's messages of one type to `receiver` for as long as the
  // subscription lives, in place of an earlier receiver of that type. An
  // earlier subscription that ends later leaves the newer receiver be.
  // Messages of a type that nobody receives are dropped.
  [[nodiscard]] virtual Subscription receive(std::string type, Receiver receiver) = 0;
};

}  // namespace quillby
