// The countdown's phases, as the timer, the page's messages and the shell's
// status icon all name them.
#pragma once

#include <optional>
#include <string_view>

namespace quillby {

enum class Phase { ready, focus, breakTime };

// "ready", "focus" or "break".
std::string_view phaseWord(Phase phase);
// Nothing for a word that names no phase.
std::optional<Phase> phaseNamed(std::string_view word);

}  // namespace quillby
