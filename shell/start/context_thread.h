// Runs one piece of work on a short-lived named thread with an explicit
// stack size and waits for it to end.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace quillby {

inline constexpr std::size_t kContextThreadStackBytes = 8u * 1024u * 1024u;

// Fails with the system's description of why the thread could not be
// created or joined.
Result<void, std::string> runOnThread(const char* name, std::size_t stackBytes,
                                       std::function<void()> work);

}  // namespace quillby
