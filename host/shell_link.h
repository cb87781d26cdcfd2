// The page's side of its link with the native program that shows it:
// messages of a named type, each with a JSON object as its body, both ways.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillby {

class ShellLink {
 public:
  using Receiver = std::function<void(std::string_view body)>;

  virtual ~ShellLink() = default;

  // Sends one message to the shell; `body` is the JSON text of an object.
  // Returns false where no shell listens (a plain browser) or the message
  // could not go.
  virtual bool send(std::string_view type, std::string_view body) = 0;
  // Hands the shell's messages of one type to `receiver`, replacing an
  // earlier receiver of that type; an empty one stops them. Messages of a
  // type that nobody receives are dropped.
  virtual void receive(std::string type, Receiver receiver) = 0;
};

}  // namespace quillby
