// The program's options, read before anything of the window exists: help
// and the version are answered at once; the commands for a running Quillby
// and --status go to it over the session bus; no option, or --hidden,
// starts the window.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context/application_context.h"

namespace quillby {

struct CommandLineAnswer {
  int exitStatus = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

// One command for the running Quillby, as the D-Bus service names it.
struct RemoteAction {
  // "Toggle", "Start", "Pause", "Reset", "SkipBreak", "Extend", "Show", "Quit".
  std::string method;
  int minutes = 0;

  friend bool operator==(const RemoteAction&, const RemoteAction&) = default;
};

// The commands in the order given, then the status if asked for.
struct RemoteRequest {
  std::vector<RemoteAction> actions;
  bool status = false;
  bool json = false;
  bool follow = false;

  friend bool operator==(const RemoteRequest&, const RemoteRequest&) = default;
};

struct StartOptions {
  // Start with the window hidden where a status icon can bring it back.
  bool hidden = false;
};

struct CommandLine {
  // What to print and the status to end with, when that is all.
  std::optional<CommandLineAnswer> answer;
  std::optional<RemoteRequest> remote;
  StartOptions start;
};

inline constexpr int kUsageError = 2;

// `args` leaves out the program's own name.
CommandLine readCommandLine(std::span<const std::string_view> args, const PackageIdentity& identity);

// Nothing when the program should start its window or talk to a running
// one; otherwise what it says and the status it ends with.
std::optional<CommandLineAnswer> answerCommandLine(std::span<const std::string_view> args,
                                                   const PackageIdentity& identity);

}  // namespace quillby
