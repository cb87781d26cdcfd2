/*
 * Turns the arguments into texts and an exit status without printing anything itself; main writes
 * them out and ends, or starts the window when there is no answer. Once arguments are given, a
 * lone help or version option succeeds and anything else is a usage error.
 */
#include "shell/start/command_line.h"

namespace quillby {

namespace {

constexpr int kUsageError = 2;

std::string versionText(const Version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

std::string usage(const PackageIdentity& identity) {
  return "Usage: " + identity.packageName + " [OPTION]\n" + identity.description +
         ", in a window of its own.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n";
}

}  // namespace

std::optional<CommandLineAnswer> answerCommandLine(std::span<const std::string_view> args,
                                                   const PackageIdentity& identity) {
  // Leaving here also keeps front() below from being called on an empty span.
  if (args.empty()) {
    return std::nullopt;
  }
  const std::string_view option = args.front();
  const bool help = option == "--help" || option == "-h";
  const bool version = option == "--version" || option == "-V";
  if (args.size() == 1 && help) {
    return CommandLineAnswer{.exitStatus = 0, .out = usage(identity), .err = {}};
  }
  if (args.size() == 1 && version) {
    return CommandLineAnswer{.exitStatus = 0,
                             .out = identity.packageName + " " + versionText(identity.version) + "\n",
                             .err = {}};
  }
  // A known option gets this far only with something after it, so args[1] exists: "--help foo"
  // names foo, "-h -V" names -V, and "foo --help" names foo.
  const std::string_view wrong = help || version ? args[1] : option;
  return CommandLineAnswer{
      .exitStatus = kUsageError,
      .out = {},
      .err = identity.packageName + ": unexpected argument '" + std::string(wrong) + "'\n" +
             "Try '" + identity.packageName + " --help' for more information.\n"};
}

}  // namespace quillby
