/*
 * Turns the program's arguments into one of three outcomes: a text to print with an exit status, a
 * request for the running Quillby, or options for starting the window. Help and version are
 * settled first and must stand alone; other arguments go through one left-to-right pass that
 * gathers commands and flags. Rules about combinations wait until that pass is done, so the order
 * of the flags does not matter to them. The first error ends the reading with a usage answer, and
 * what was gathered until then is not handed on.
 */
#include "shell/start/command_line.h"

#include <charconv>

namespace quillby {

namespace {

// The help text and the --extend messages spell out 1 and 60 themselves, so they have to change
// along with these limits.
constexpr int kLeastMinutes = 1;
constexpr int kMostMinutes = 60;

std::string versionText(const Version& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

std::string usage(const PackageIdentity& identity) {
  return "Usage: " + identity.packageName + " [OPTION]...\n" + identity.description +
         ", in a window of its own.\n"
         "With a command, acts on the running Quillby (starting it first if none runs),\n"
         "says what happened, and ends.\n"
         "\n"
         "  -h, --help           show this help and exit\n"
         "  -V, --version        show the version and exit\n"
         "      --hidden         start with the window hidden in the status icon, where the\n"
         "                       desktop shows status icons\n"
         "\n"
         "Commands:\n"
         "      --toggle         start, pause or resume, as SPACE does\n"
         "      --start          start a focus, or resume\n"
         "      --pause          pause\n"
         "      --reset          reset, as R does: a focus under way is abandoned\n"
         "      --skip-break     end the break under way now\n"
         "      --extend=MINUTES add 1 to 60 minutes to the focus or break under way\n"
         "      --show           bring the window forward\n"
         "      --quit           close Quillby; during a focus the window asks first\n"
         "      --status         print the countdown: \"Focus 12:34\", \"Break 04:10 (paused)\"\n"
         "      --json           with --status: waybar's JSON, with \"class\" one of ready,\n"
         "                       focus, break, long-break, paused\n"
         "      --follow         with --status: a new line each second and on every change\n"
         "\n"
         "Exit status: 0 when done, 1 when a command was refused or Quillby could not be\n"
         "reached, 2 for a wrong option.\n";
}

CommandLineAnswer usageError(const PackageIdentity& identity, const std::string& why) {
  return {.exitStatus = kUsageError,
          .out = {},
          .err = identity.packageName + ": " + why + "\n" + "Try '" + identity.packageName +
                 " --help' for more information.\n"};
}

// The whole text must be the number: "10m" stops at the m and fails the end check, while "+5", "
// 5", an empty text and a number too large for int give an error. "-5" parses but then fails the
// range check, as 0 and 61 do.
std::optional<int> minutesOf(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < kLeastMinutes || value > kMostMinutes) return std::nullopt;
  return value;
}

struct Plain {
  std::string_view option;
  const char* method;
};
// A command without a value needs a row here to be read and a line in usage() to be shown.
constexpr Plain kPlainCommands[] = {
    {"--toggle", "Toggle"}, {"--start", "Start"},   {"--pause", "Pause"}, {"--reset", "Reset"},
    {"--skip-break", "SkipBreak"}, {"--show", "Show"}, {"--quit", "Quit"},
};

}  // namespace

CommandLine readCommandLine(std::span<const std::string_view> args, const PackageIdentity& identity) {
  CommandLine line;
  // No arguments means a plain start with the defaults; front() below needs at least one.
  if (args.empty()) return line;
  const std::string_view first = args.front();
  const bool help = first == "--help" || first == "-h";
  const bool version = first == "--version" || first == "-V";
  if (help || version) {
    // "--help --toggle" is refused naming '--toggle'. In "--toggle --help" the loop below refuses
    // '--help', since help is looked for in first place alone.
    if (args.size() > 1) {
      line.answer = usageError(identity, "unexpected argument '" + std::string(args[1]) + "'");
    } else if (help) {
      line.answer = CommandLineAnswer{.exitStatus = 0, .out = usage(identity), .err = {}};
    } else {
      line.answer = CommandLineAnswer{
          .exitStatus = 0, .out = identity.packageName + " " + versionText(identity.version) + "\n", .err = {}};
    }
    return line;
  }
  RemoteRequest remote;
  bool hidden = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    bool known = false;
    for (const Plain& plain : kPlainCommands) {
      if (arg == plain.option) {
        // Repeats are kept and order matters: "--pause --start" gives two actions, Pause and then
        // Start.
        remote.actions.push_back({.method = plain.method, .minutes = 0});
        known = true;
      }
    }
    if (known) continue;
    if (arg == "--extend" || arg.starts_with("--extend=")) {
      std::string_view value;
      if (arg == "--extend") {
        if (i + 1 >= args.size()) {
          line.answer = usageError(identity, "--extend needs a number of minutes, 1 to 60");
          return line;
        }
        // The next argument is taken as the value whatever it looks like, so "--extend --status"
        // fails with '--status' as the bad number of minutes.
        value = args[++i];
      } else {
        value = arg.substr(std::string_view("--extend=").size());
      }
      const std::optional<int> minutes = minutesOf(value);
      if (!minutes) {
        line.answer = usageError(identity, "--extend takes whole minutes, 1 to 60, not '" + std::string(value) + "'");
        return line;
      }
      remote.actions.push_back({.method = "Extend", .minutes = *minutes});
    } else if (arg == "--status") {
      remote.status = true;
    } else if (arg == "--json") {
      remote.json = true;
    } else if (arg == "--follow") {
      remote.follow = true;
    } else if (arg == "--hidden") {
      hidden = true;
    } else {
      line.answer = usageError(identity, "unexpected argument '" + std::string(arg) + "'");
      return line;
    }
  }
  // When both flags lack --status, the message names --json.
  if ((remote.json || remote.follow) && !remote.status) {
    line.answer = usageError(identity, std::string(remote.json ? "--json" : "--follow") + " goes with --status");
    return line;
  }
  const bool anyRemote = remote.status || !remote.actions.empty();
  if (hidden && anyRemote) {
    line.answer = usageError(identity, "--hidden starts Quillby; it goes with no command");
    return line;
  }
  // Stays unset when no command or --status was given; main then starts the window instead of
  // calling runRemote.
  if (anyRemote) line.remote = std::move(remote);
  line.start.hidden = hidden;
  return line;
}

std::optional<CommandLineAnswer> answerCommandLine(std::span<const std::string_view> args,
                                                   const PackageIdentity& identity) {
  return readCommandLine(args, identity).answer;
}

}  // namespace quillby
