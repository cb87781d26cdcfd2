// The program's two options, answered before anything of the window exists.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/context/application_context.h"

namespace quillby {

struct CommandLineAnswer {
  int exitStatus = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

// Nothing when the program should start its window; otherwise what it says
// and the status it ends with. `args` leaves out the program's own name.
std::optional<CommandLineAnswer> answerCommandLine(std::span<const std::string_view> args,
                                                   const PackageIdentity& identity);

}  // namespace quillby
