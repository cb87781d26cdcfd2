/*
 * Judges timer commands against a snapshot of the countdown and words the status for callers and
 * bars. decideCommand changes nothing itself: it returns the message the caller must send to the
 * page, or a reason for refusing. The status functions share phaseName and isLongBreak, so a break
 * is called long or short alike in replies, lines and JSON. No state is kept, so the snapshot must
 * already be counted up to the present moment.
 */
#include "shell/desktop/timer_remote.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/countdown.h"
#include "core/focus_timer.h"
#include "core/json.h"
#include "core/page_messages.h"

namespace quillby {

namespace {

// Read in both directions by commandName and commandNamed, so a new command needs one row here to
// be spelt and recognised.
constexpr std::array<std::pair<TimerCommand, std::string_view>, 6> kNames{{
    {TimerCommand::toggle, "toggle"},
    {TimerCommand::start, "start"},
    {TimerCommand::pause, "pause"},
    {TimerCommand::reset, "reset"},
    {TimerCommand::skipBreak, "skip-break"},
    {TimerCommand::extend, "extend"},
}};

// The status's own flag decides when it is set. Without it the length does: only a break strictly
// longer than the default for an ordinary one counts as long.
bool isLongBreak(const CountdownStatus& status) {
  return status.phase == Phase::breakTime &&
         status.longBreak.value_or(status.phaseSeconds > defaultPhaseSeconds(Phase::breakTime, false));
}

std::string phaseName(const CountdownStatus& status) {
  switch (status.phase) {
    case Phase::ready: return "Ready";
    case Phase::focus: return "Focus";
    case Phase::breakTime: break;
  }
  return isLongBreak(status) ? "Long break" : "Break";
}

std::string lowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

CommandOutcome send(const char* message, std::string said, std::string body = "{}") {
  return {.message = message, .body = std::move(body), .said = std::move(said)};
}

// Still a success, not a refusal: the empty message tells TimerService::run to answer at once and
// leave the page alone.
CommandOutcome nothing(std::string said) { return {.message = {}, .body = "{}", .said = std::move(said)}; }

}  // namespace

std::string_view commandName(TimerCommand command) {
  for (const auto& [c, name] : kNames) {
    if (c == command) return name;
  }
  return {};
}

std::optional<TimerCommand> commandNamed(std::string_view name) {
  for (const auto& [c, n] : kNames) {
    if (n == name) return c;
  }
  return std::nullopt;
}

// `minutes` matters to extend alone. A countdown that already is as asked gives an outcome without
// a message, while a command that makes no sense in this phase gives a Failure.
Result<CommandOutcome, std::string> decideCommand(TimerCommand command, const CountdownStatus& counted,
                                                  int minutes) {
  namespace messages = page_messages;
  const bool ready = counted.phase == Phase::ready;
  const std::string phase = lowerFirst(phaseName(counted));
  switch (command) {
    case TimerCommand::toggle:
      if (counted.running) return send(messages::toggle::kName, "Paused the " + phase);
      return send(messages::toggle::kName, ready ? "Started a focus" : "Resumed the " + phase);
    case TimerCommand::start:
      if (counted.running) return nothing("The " + phase + " is already running");
      return send(messages::start::kName, ready ? "Started a focus" : "Resumed the " + phase);
    case TimerCommand::pause:
      if (ready) return nothing("Nothing is running: the timer is ready");
      if (!counted.running) return nothing("The " + phase + " is already paused");
      return send(messages::pause::kName, "Paused the " + phase);
    case TimerCommand::reset:
      if (ready) return nothing("The timer is ready already");
      // Only a focus that has begun and not run out counts as abandoned: 900 of 1500 seconds left
      // does, 1500 or 0 left does not. The page gets the same message either way; just the wording
      // differs.
      if (counted.phase == Phase::focus && counted.secondsLeft > 0 &&
          counted.secondsLeft < counted.phaseSeconds) {
        return send(messages::reset::kName, "Reset: the focus was abandoned, the streak starts over");
      }
      return send(messages::reset::kName, "Reset the " + phase);
    case TimerCommand::skipBreak:
      if (counted.phase != Phase::breakTime) {
        return Failure{std::string(ready ? "There is no break to skip: the timer is ready"
                                         : "There is no break to skip: a focus is under way")};
      }
      return send(messages::skip_break::kName, "Skipped the " + phase);
    case TimerCommand::extend: {
      // Checked before the phase, so 0 minutes at ready is refused for its range. It also keeps
      // the multiplication by 60 below small.
      if (minutes < kLeastExtendMinutes || minutes > kMostExtendMinutes) {
        return Failure{std::string("Extend by 1 to 60 minutes")};
      }
      if (ready) return Failure{std::string("There is nothing to extend: the timer is ready")};
      // Growing to exactly the longest phase is allowed. For 5 minutes the phase may be at most
      // kLongestPhaseSeconds - 300 long now.
      if (counted.phaseSeconds > kLongestPhaseSeconds - minutes * 60) {
        return Failure{std::string("The " + phase + " cannot grow past 24 hours")};
      }
      const std::string amount = std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
      return send(messages::extend::kName, "Added " + amount + " to the " + phase,
                  messages::extend::write({.minutes = minutes}));
    }
  }
  // Each enumerator returns above, so only a value cast from outside the enum gets here.
  return Failure{std::string("Unknown command")};
}

std::string statusLine(const CountdownStatus& status) {
  std::string line = phaseName(status) + " " + twoDigitClock(status.secondsLeft);
  if (status.phase != Phase::ready && !status.running) line += " (paused)";
  return line;
}

std::string statusClass(const CountdownStatus& status) {
  if (status.phase == Phase::ready) return "ready";
  // Being paused hides the phase: a paused focus and a paused break share one class.
  if (!status.running) return "paused";
  if (status.phase == Phase::focus) return "focus";
  return isLongBreak(status) ? "long-break" : "break";
}

int statusPercent(const CountdownStatus& status) {
  // Also keeps a phase of no length out of the division below.
  if (status.phase == Phase::ready || status.phaseSeconds <= 0) return 0;
  // More seconds left than the phase has counts as no progress, and a negative rest as a full
  // phase.
  const int done = std::clamp(status.phaseSeconds - status.secondsLeft, 0, status.phaseSeconds);
  // Rounds down, so 100 appears only when the phase is over: with 500 of 1500 seconds left, 1000 *
  // 100 / 1500 gives 66. The wide type keeps the product from overflowing.
  return static_cast<int>(static_cast<long long>(done) * 100 / status.phaseSeconds);
}

namespace {

// Used for both the running and the not-running case, so a bar finds the same five keys in each.
std::string barJson(const std::string& text, const std::string& tooltip, const std::string& cls, int percent,
                    const std::string& alt) {
  json::Value out = json::Value::object();
  out.set("text", json::Value::string(text));
  out.set("tooltip", json::Value::string(tooltip));
  out.set("class", json::Value::string(cls));
  out.set("percentage", json::Value::number(percent));
  out.set("alt", json::Value::string(alt));
  return json::stringify(out);
}

}  // namespace

std::string statusJson(const CountdownStatus& status) {
  // alt names the phase even while paused, for a bar's icon per phase.
  std::string alt = status.phase == Phase::ready   ? "ready"
                    : status.phase == Phase::focus ? "focus"
                    : isLongBreak(status)                   ? "long-break"
                                                            : "break";
  return barJson(statusLine(status), tooltipText(status), statusClass(status), statusPercent(status), alt);
}

std::string notRunningLine() { return "Not running"; }

std::string notRunningJson() { return barJson("", "Quillby is not running", "not-running", 0, "not-running"); }

}  // namespace quillby
