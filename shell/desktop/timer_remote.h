// The countdown driven and read from outside the window: what each command
// asks of the page given the countdown as the shell counts it, what it says
// it did or why it was refused, and the status as one line or as a bar's
// JSON. The program's D-Bus service and the command line both use these, so
// the two say the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/desktop/desktop_status.h"

namespace quillby {

enum class TimerCommand { toggle, start, pause, reset, skipBreak, extend };

// The command's name, as the actions and the command line spell it.
std::string_view commandName(TimerCommand command);
std::optional<TimerCommand> commandNamed(std::string_view name);

// What the page is to be sent for a command, if anything, and what the
// caller is told.
struct CommandOutcome {
  // Empty where the countdown already is as asked.
  std::string message;
  std::string body = "{}";
  std::string said;

  friend bool operator==(const CommandOutcome&, const CommandOutcome&) = default;
};

// Refused with the reason: skip-break outside a break, extend at READY or
// outside 1 to 60 minutes or past the longest phase.
Result<CommandOutcome, std::string> decideCommand(TimerCommand command, const CountdownStatus& counted,
                                                  int minutes = 0);

// "Focus 12:34", "Break 04:10 (paused)", "Long break 14:59", "Ready 25:00".
std::string statusLine(const CountdownStatus& status);
// ready, focus, break, long-break or paused.
std::string statusClass(const CountdownStatus& status);
// How far the phase has come, in whole percent.
int statusPercent(const CountdownStatus& status);
// Waybar's custom module shape, one line:
// {"text":"Focus 12:34","tooltip":"Focus · 12:34 left","class":"focus","percentage":50,"alt":"focus"}.
std::string statusJson(const CountdownStatus& status);
// What a bar shows with no Quillby running.
std::string notRunningLine();
std::string notRunningJson();

}  // namespace quillby
