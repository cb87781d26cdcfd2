// The page's messages to and from the shell, each through its one body type
// in core's page messages: written by its writer and read by its reader, so
// that no name or field is spelled here.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "core/page_messages.h"
#include "host/shell_link.h"

namespace quillby::ui {

template <typename B>
Result<void, LinkProblem> sendMessage(ShellLink& link, const page_messages::Message<B>& message, const B& body = {}) {
  return link.send(message.name, message.write(body));
}

// Hands `onBody` each message of the kind whose body reads; one that does
// not is dropped.
template <typename B, typename OnBody>
[[nodiscard]] Subscription receiveMessage(ShellLink& link, const page_messages::Message<B>& message, OnBody onBody) {
  return link.receive(message.name, [read = message.read, onBody = std::move(onBody)](std::string_view text) {
    if (std::optional<B> body = read(text)) onBody(*body);
  });
}

}  // namespace quillby::ui
