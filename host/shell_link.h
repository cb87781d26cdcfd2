// The page's side of its link with the native program that shows it:
// messages of a named type, each with a JSON object as its body, both ways.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quillby {

// Why a message did not go to the shell.
enum class LinkProblem {
  // No native program listens: a plain browser.
  noShell,
  // The message could not go.
  notSent,
};

class ShellLink {
 public:
  using Receiver = std::function<void(std::string_view body)>;

  virtual ~ShellLink() = default;

  // Sends one message to the shell; `body` is the JSON text of an object.
  virtual Result<void, LinkProblem> send(std::string_view type, std::string_view body) = 0;
  // Hands the shell's messages of one type to `receiver`, replacing an
  // earlier receiver of that type; an empty one stops them. Messages of a
  // type that nobody receives are dropped.
  virtual void receive(std::string type, Receiver receiver) = 0;
};

}  // namespace quillby
