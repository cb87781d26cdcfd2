// The messages between the page and the native program that shows it: each
// one's name, its body's fields and their ranges, defined once here for both
// sides. A body is always the JSON text of an object; "{}" where a message
// has no fields.
#pragma once

#include <optional>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillby::page_messages {

// Page to shell.

// The countdown, read at a moment of the page's monotonic clock:
// {"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500,
// "readingMs":81234.5,"breed":"tabby"}, and "longBreak":true during a long
// break.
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
// The chosen cat's breed id, for the icon's still cat; present where the page
// knows it, at most kLongestBreed characters.
inline constexpr const char* kBreed = "breed";
inline constexpr std::size_t kLongestBreed = 32;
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
  std::string breed = {};
};
std::string write(const Body& body);
}  // namespace status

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

// A stored record whose text could not be read, for the shell to keep whole
// in a file of the data folder: {"key":"quillby-care","text":"…"}. The key
// is one of kUnreadableKeys; the text at most kLongestUnreadable bytes.
namespace keep_unreadable {
inline constexpr const char* kName = "keep-unreadable";
inline constexpr const char* kKey = "key";
inline constexpr const char* kText = "text";
inline constexpr const char* kUnreadableKeys[] = {"quillby-stats", "quillby-care", "quillby-settings",
                                                  "quillby-breed"};
inline constexpr std::size_t kLongestUnreadable = 10 * 1024 * 1024;
bool knownKey(std::string_view key);
std::string write(std::string_view key, std::string_view text);
}  // namespace keep_unreadable

// The page shows the quit question, and the page says the window may close.
namespace quit_question_shown {
inline constexpr const char* kName = "quit-question-shown";
}
namespace quit {
inline constexpr const char* kName = "quit";
}

// Whether the shell should watch how long the session has had no input:
// {"minutes":5,"watch":true}. "minutes" is 0 while the option is off, when
// nothing is asked at all; "watch" is true while a change would matter.
namespace away_watch {
inline constexpr const char* kName = "away-watch";
inline constexpr const char* kMinutes = "minutes";
inline constexpr const char* kWatch = "watch";
// Minutes above this are taken as this.
inline constexpr int kMostMinutes = 24 * 60;
struct Body {
  int minutes = 0;
  bool watch = false;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
// Nothing for a body that is not of this form.
std::optional<Body> read(std::string_view text);
}  // namespace away_watch

// Whether the desktop's other notifications should be held back now:
// {"quiet":true} while a focus runs with the option on.
namespace quiet {
inline constexpr const char* kName = "quiet";
inline constexpr const char* kQuiet = "quiet";
std::string write(bool quiet);
}  // namespace quiet

// Shell to page.

// Whether anything on this desktop holds notifications back:
// {"available":false}.
namespace quiet_source {
inline constexpr const char* kName = "quiet-source";
inline constexpr const char* kAvailable = "available";
}  // namespace quiet_source

// The user went away, input having stopped `idleMs` milliseconds ago, or
// came back: {"away":true,"idleMs":300000}, {"away":false}.
namespace away {
inline constexpr const char* kName = "away";
inline constexpr const char* kAway = "away";
inline constexpr const char* kIdleMs = "idleMs";
std::string write(bool away, double idleMs);
}  // namespace away

// Whether anything on this desktop tells the idle time: {"available":false}.
namespace idle_source {
inline constexpr const char* kName = "idle-source";
inline constexpr const char* kAvailable = "available";
std::string write(bool available);
}  // namespace idle_source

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
// and folder as the user knows them, empty where there is none; a failure
// found out may add "reason":"read-only"|"not-allowed"|"disk-full"|
// "no-folder"|"not-a-folder".
namespace save_outcome {
inline constexpr const char* kName = "records-saved";
inline constexpr const char* kOutcome = "outcome";
inline constexpr const char* kPath = "path";
inline constexpr const char* kFolder = "folder";
inline constexpr const char* kSaved = "saved";
inline constexpr const char* kFailed = "failed";
inline constexpr const char* kCancelled = "cancelled";
inline constexpr const char* kReason = "reason";
inline constexpr const char* kReadOnly = "read-only";
inline constexpr const char* kNotAllowed = "not-allowed";
inline constexpr const char* kDiskFull = "disk-full";
inline constexpr const char* kNoFolder = "no-folder";
inline constexpr const char* kNotAFolder = "not-a-folder";
}  // namespace save_outcome

// Where the shell kept an unreadable record, and the newest backup holding a
// readable one: {"key":"…","path":"…","error":"…","backupDate":"…",
// "backupDocument":"…"}. The path is empty where the text could not be
// kept, and the error says why; the backup's members are empty where no
// backup holds a readable version.
namespace unreadable_kept {
inline constexpr const char* kName = "unreadable-kept";
inline constexpr const char* kKey = "key";
inline constexpr const char* kPath = "path";
inline constexpr const char* kError = "error";
inline constexpr const char* kBackupDate = "backupDate";
inline constexpr const char* kBackupDocument = "backupDocument";
struct Body {
  std::string key;
  std::string path;
  std::string error;
  std::string backupDate;
  std::string backupDocument;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
}  // namespace unreadable_kept

// Every message's name, for tests that both sides know the same ones.
inline constexpr const char* kAllNames[] = {
    status::kName, backup::kName,       quit_question_shown::kName, quit::kName,          start::kName,
    pause::kName,  reset::kName,        screen_lock::kName,         quit_question::kName, save_outcome::kName,
    records_written::kName, write_failure::kName, keep_unreadable::kName, unreadable_kept::kName,
    away_watch::kName, away::kName, idle_source::kName, quiet::kName, quiet_source::kName,
};

}  // namespace quillby::page_messages
