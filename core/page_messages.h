// The messages between the page and the native program that shows it: each
// one's name, its body's fields and their ranges, defined once here for both
// sides. A body is always the JSON text of an object; "{}" where a message
// has no fields.
#pragma once

#include <optional>
#include <cstddef>
#include <string>

namespace quillby::page_messages {

// Page to shell.

// The countdown, read at a moment of the page's monotonic clock:
// {"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500,
// "readingMs":81234.5,"streak":2,"sessions":31}, and "longBreak":true during
// a long break.
namespace status {
inline constexpr const char* kName = "status";
// "ready", "focus" or "break", as phaseWord writes them.
inline constexpr const char* kPhase = "phase";
// A whole number of seconds, 0 to kMostSeconds.
inline constexpr const char* kSecondsLeft = "secondsLeft";
inline constexpr const char* kRunning = "running";
// A whole number of seconds, 1 to kMostSeconds.
inline constexpr const char* kPhaseSeconds = "phaseSeconds";
// Present, and true, only during a long break.
inline constexpr const char* kLongBreak = "longBreak";
// Milliseconds, finite and 0 or more.
inline constexpr const char* kReadingMs = "readingMs";
// The streak and all focuses completed: whole counts, 0 or more; a page
// that leaves them out has none to tell.
inline constexpr const char* kStreak = "streak";
inline constexpr const char* kSessions = "sessions";
inline constexpr int kMostSeconds = 24 * 60 * 60;

// Whether a number is a whole count of seconds from `least` to kMostSeconds.
bool secondsInRange(double seconds, int least);

struct Body {
  std::string phase;
  int secondsLeft = 0;
  bool running = false;
  int phaseSeconds = 1;
  bool longBreak = false;
  double readingMs = 0;
  int streak = 0;
  int sessions = 0;
};
std::string write(const Body& body);
}  // namespace status

// A focus or break ran out (a skipped break too): {"phase":"focus"}.
namespace phase_finished {
inline constexpr const char* kName = "phase-finished";
inline constexpr const char* kPhase = "phase";
std::string write(const std::string& phase);
}  // namespace phase_finished

// The day's backup of the records: {"document":"…the records document…"}.
namespace backup {
inline constexpr const char* kName = "records-backup";
inline constexpr const char* kDocument = "document";
std::string write(const std::string& document);
}  // namespace backup

// The page names the mark it wrote after a change: {"mark":"…"}, at most
// 64 characters; the shell looks for it on disk.
namespace records_written {
inline constexpr const char* kName = "records-written";
// The stored entry the page writes the mark to, and the shell looks for.
inline constexpr const char* kMarkKey = "quillby-write-mark";
inline constexpr const char* kMark = "mark";
inline constexpr std::size_t kLongestMark = 64;
}  // namespace records_written

// The page shows the quit question, and the page says the window may close.
namespace quit_question_shown {
inline constexpr const char* kName = "quit-question-shown";
}
namespace quit {
inline constexpr const char* kName = "quit";
}

// Shell to page.

// The status icon's menu commands, which act as the keys do.
namespace start {
inline constexpr const char* kName = "start";
}
namespace pause {
inline constexpr const char* kName = "pause";
}
namespace reset {
inline constexpr const char* kName = "reset";
}
// What SPACE does; a break ended now; whole minutes added to the phase
// under way: {"minutes":5}, 1 to 60.
namespace toggle {
inline constexpr const char* kName = "toggle";
}
namespace skip_break {
inline constexpr const char* kName = "skip-break";
}
namespace extend {
inline constexpr const char* kName = "extend";
inline constexpr const char* kMinutes = "minutes";
std::string write(int minutes);
}  // namespace extend

// The screen locked or unlocked: {"locked":true}.
namespace screen_lock {
inline constexpr const char* kName = "screen-lock";
inline constexpr const char* kLocked = "locked";
std::string write(bool locked);
}  // namespace screen_lock

// Writes stop reaching the disk, or start again:
// {"failing":true,"cause":"disk-full"|"locked"|"unknown"}, {"failing":false}.
namespace write_failure {
inline constexpr const char* kName = "records-write-failure";
inline constexpr const char* kFailing = "failing";
inline constexpr const char* kCause = "cause";
inline constexpr const char* kDiskFull = "disk-full";
inline constexpr const char* kLocked = "locked";
inline constexpr const char* kUnknown = "unknown";
}  // namespace write_failure

// The shell asks before a close.
namespace quit_question {
inline constexpr const char* kName = "confirm-quit";
}

// How EXPORT's save ended:
// {"outcome":"saved"|"failed"|"cancelled","path":"…","folder":"…"}, the path
// and folder as the user knows them, empty where there is none.
namespace save_outcome {
inline constexpr const char* kName = "records-saved";
inline constexpr const char* kOutcome = "outcome";
inline constexpr const char* kPath = "path";
inline constexpr const char* kFolder = "folder";
inline constexpr const char* kSaved = "saved";
inline constexpr const char* kFailed = "failed";
inline constexpr const char* kCancelled = "cancelled";
}  // namespace save_outcome

// Starting with the desktop. The page asks for the autostart entry's state
// and to write or remove it; the shell says what the disk holds:
// {"enabled":true}, with "problem":"…" where a change could not be made.
namespace autostart_check {
inline constexpr const char* kName = "autostart-check";
}
namespace autostart_set {
inline constexpr const char* kName = "autostart-set";
inline constexpr const char* kEnabled = "enabled";
}  // namespace autostart_set
namespace autostart {
inline constexpr const char* kName = "autostart";
inline constexpr const char* kEnabled = "enabled";
inline constexpr const char* kProblem = "problem";
}  // namespace autostart

// Keys anywhere on the desktop. The page asks whether the desktop's portal
// binds them, and to bind "toggle" and "reset" there; the shell says
// {"portal":true,"bound":false}.
namespace shortcuts_check {
inline constexpr const char* kName = "shortcuts-check";
}
namespace shortcuts_bind {
inline constexpr const char* kName = "shortcuts-bind";
}
namespace shortcuts {
inline constexpr const char* kName = "shortcuts";
inline constexpr const char* kPortal = "portal";
inline constexpr const char* kBound = "bound";
}  // namespace shortcuts

// Every message's name, for tests that both sides know the same ones.
inline constexpr const char* kAllNames[] = {
    status::kName, backup::kName,       quit_question_shown::kName, quit::kName,          start::kName,
    pause::kName,  reset::kName,        screen_lock::kName,         quit_question::kName, save_outcome::kName,
    records_written::kName, write_failure::kName, phase_finished::kName, toggle::kName,
    skip_break::kName, extend::kName, autostart_check::kName, autostart_set::kName, autostart::kName,
    shortcuts_check::kName, shortcuts_bind::kName, shortcuts::kName,
};

}  // namespace quillby::page_messages
