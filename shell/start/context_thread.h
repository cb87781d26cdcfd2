// Runs one piece of work on a short-lived named thread with an explicit
// stack size and waits for it to end.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace quillby {

inline constexpr std::size_t kContextThreadStackBytes = 8u * 1024u * 1024u;

// Nothing when the work ran; otherwise the system's description of why the
// thread could not be created or joined.
std::optional<std::string> runOnThread(const char* name, std::size_t stackBytes,
                                       std::function<void()> work);

}  // namespace quillby
