// The messages between the page and the native program that shows it: each
// one's name, its body's fields and their ranges, defined once here for both
// sides. A body is always the JSON text of an object; "{}" where a message
// has no fields.
//
// Every message has a namespace with its name (kName), a Body struct of its
// fields, write(const Body&), which gives the JSON text, and read(text),
// which gives the body, or nothing where a field is missing or out of its
// range; and kMessage, which holds all three for code that handles any
// message the same way. A few keep an older write of loose fields, for
// callers not yet on the bodies.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio_output.h"

#include "core/phase.h"

namespace quillby::page_messages {

// One message's name with its body's writer and reader.
template <typename B>
struct Message {
  using Body = B;
  const char* name;
  std::string (*write)(const B&);
  std::optional<B> (*read)(std::string_view);
};

// The body of a message without fields: "{}", and any object read.
struct NoFields {
  friend bool operator==(const NoFields&, const NoFields&) = default;
};
std::string writeNoFields(const NoFields& body);
std::optional<NoFields> readNoFields(std::string_view text);
constexpr Message<NoFields> noFields(const char* name) { return {name, &writeNoFields, &readNoFields}; }

// Page to shell.

// The countdown, read at a moment of the page's monotonic clock:
// {"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500,
// "readingMs":81234.5,"streak":2,"sessions":31,"breed":"tabby"}, and
// "longBreak":true during a long break.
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
// The streak and all focuses completed: whole counts, 0 to kMostCount; a
// page that leaves them out has none to tell.
inline constexpr const char* kStreak = "streak";
inline constexpr const char* kSessions = "sessions";
inline constexpr double kMostCount = 1e9;
// The chosen cat's breed id, for the icon's still cat; present where the page
// knows it: a word of lower-case letters and hyphens, at most kLongestBreed
// characters.
inline constexpr const char* kBreed = "breed";
inline constexpr std::size_t kLongestBreed = 32;
// Present only during a focus given an intent: its text, one line of at
// most kLongestIntent characters.
inline constexpr const char* kIntent = "intent";
inline constexpr int kLongestIntent = 40;
inline constexpr int kMostSeconds = 24 * 60 * 60;

// Whether a number is a whole count of seconds from `least` to kMostSeconds.
bool secondsInRange(double seconds, int least);

struct Body {
  Phase phase = Phase::ready;
  int secondsLeft = 0;
  bool running = false;
  int phaseSeconds = 1;
  // Read: what the page said, or, from a page that says neither this nor
  // the streak, nothing. Written only when true.
  std::optional<bool> longBreak = false;
  // Read: nothing where the page left it out. A reading out of range is no
  // body at all.
  std::optional<double> readingMs = 0.0;
  // A count out of range or left out reads as 0.
  int streak = 0;
  int sessions = 0;
  // A breed or intent out of its range reads as none, the body kept.
  std::string breed = {};
  std::string intent = {};

  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace status

// A focus or break ran out (a skipped break too): {"phase":"focus"}, never
// "ready".
namespace phase_finished {
inline constexpr const char* kName = "phase-finished";
inline constexpr const char* kPhase = "phase";
struct Body {
  Phase phase = Phase::focus;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace phase_finished

// The day's backup of the records: {"document":"…the records document…"}.
namespace backup {
inline constexpr const char* kName = "records-backup";
inline constexpr const char* kDocument = "document";
// Present and true on the backup a REPLACE hands over of what it replaces,
// which the shell keeps under a name of its own.
inline constexpr const char* kBeforeReplace = "beforeReplace";
enum class Kind { daily, beforeReplace };
struct Body {
  std::string document;
  Kind kind = Kind::daily;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace backup

// The page names the mark it wrote after a change: {"mark":"…"}, 1 to
// kLongestMark characters; the shell looks for it on disk.
namespace records_written {
inline constexpr const char* kName = "records-written";
// The stored entry the page writes the mark to, and the shell looks for.
inline constexpr const char* kMarkKey = "quillby-write-mark";
inline constexpr const char* kMark = "mark";
inline constexpr std::size_t kLongestMark = 64;
struct Body {
  std::string mark;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace records_written

// A stored record whose text could not be read, for the shell to keep whole
// in a file of the data folder: {"key":"quillby-care","text":"…"}. The key
// is one of kUnreadableKeys; the text at most kLongestUnreadable bytes.
namespace keep_unreadable {
inline constexpr const char* kName = "keep-unreadable";
inline constexpr const char* kKey = "key";
inline constexpr const char* kText = "text";
inline constexpr const char* kUnreadableKeys[] = {"quillby-stats", "quillby-care", "quillby-settings",
                                                  "quillby-breed", "quillby-sessions"};
inline constexpr std::size_t kLongestUnreadable = 10 * 1024 * 1024;
bool knownKey(std::string_view key);
struct Body {
  std::string key;
  std::string text;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace keep_unreadable

// The page shows the quit question, and the page says the window may close:
// {} both.
namespace quit_question_shown {
inline constexpr const char* kName = "quit-question-shown";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace quit_question_shown
namespace quit {
inline constexpr const char* kName = "quit";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace quit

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
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace away_watch

// Whether the desktop's other notifications should be held back now:
// {"quiet":true} while a focus runs with the option on.
namespace quiet {
inline constexpr const char* kName = "quiet";
inline constexpr const char* kQuiet = "quiet";
struct Body {
  bool quiet = false;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace quiet

// Where the window's screen lies in the view, in CSS pixels, for the glass
// the shell draws over it: {"shown":true,"x":…,"y":…,"width":…,"height":…},
// or {"shown":false} while no screen shows. A box of no width or height is
// none.
namespace screen_box {
inline constexpr const char* kName = "screen-box";
inline constexpr const char* kShown = "shown";
inline constexpr const char* kX = "x";
inline constexpr const char* kY = "y";
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
struct Box {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const Box&, const Box&) = default;
};
struct Body {
  // Read: nothing where the screen is not shown or its box is incomplete.
  std::optional<Box> box;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace screen_box

// One sound cue for the shell to play at once, as the tones the page would
// otherwise schedule itself, timed in seconds from the cue's arrival:
// {"tones":[{"waveform":"square","frequency":523,"start":0,
// "attackEnd":0.02,"peak":0.15,"decayEnd":0.12,"floor":0.001,"stop":0.17}]}.
// At most kMostTones tones, each within kLongestSeconds of the arrival, its
// times in order, its gains from 0 to 1 and its frequency audible.
namespace play_cue {
inline constexpr const char* kName = "play-cue";
inline constexpr const char* kTones = "tones";
inline constexpr std::size_t kMostTones = 16;
inline constexpr double kLongestSeconds = 10;
inline constexpr double kLowestFrequency = 20;
inline constexpr double kHighestFrequency = 20000;
struct Body {
  std::vector<Tone> tones;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace play_cue

// Shell to page.

// Whether anything on this desktop holds notifications back:
// {"available":false}.
namespace quiet_source {
inline constexpr const char* kName = "quiet-source";
inline constexpr const char* kAvailable = "available";
struct Body {
  bool available = false;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace quiet_source

// The user went away, input having stopped `idleMs` milliseconds ago, or
// came back: {"away":true,"idleMs":300000}, {"away":false}.
namespace away {
inline constexpr const char* kName = "away";
inline constexpr const char* kAway = "away";
inline constexpr const char* kIdleMs = "idleMs";
struct Body {
  bool away = false;
  // 0 or more; written only while away. One that is not reads as 0.
  double idleMs = 0;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace away

// Whether anything on this desktop tells the idle time: {"available":false}.
namespace idle_source {
inline constexpr const char* kName = "idle-source";
inline constexpr const char* kAvailable = "available";
struct Body {
  bool available = false;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace idle_source

// The status icon's menu commands, which act as the keys do: {}.
namespace start {
inline constexpr const char* kName = "start";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace start
namespace pause {
inline constexpr const char* kName = "pause";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace pause
namespace reset {
inline constexpr const char* kName = "reset";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace reset
// What SPACE does, and a break ended now: {}; whole minutes added to the
// phase under way: {"minutes":5}, kLeastMinutes to kMostMinutes.
namespace toggle {
inline constexpr const char* kName = "toggle";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace toggle
namespace skip_break {
inline constexpr const char* kName = "skip-break";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace skip_break
namespace extend {
inline constexpr const char* kName = "extend";
inline constexpr const char* kMinutes = "minutes";
inline constexpr int kLeastMinutes = 1;
inline constexpr int kMostMinutes = 60;
struct Body {
  int minutes = kLeastMinutes;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace extend

// The screen locked or unlocked: {"locked":true}.
namespace screen_lock {
inline constexpr const char* kName = "screen-lock";
inline constexpr const char* kLocked = "locked";
struct Body {
  bool locked = false;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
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
enum class Cause { diskFull, locked, unknown };
// The cause's word, as kDiskFull, kLocked and kUnknown spell it.
std::string_view causeWord(Cause cause);
struct Body {
  bool failing = false;
  // Written only while failing; a cause left out or of another word reads
  // as unknown.
  Cause cause = Cause::unknown;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace write_failure

// The shell asks before a close: {}.
namespace quit_question {
inline constexpr const char* kName = "confirm-quit";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace quit_question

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
enum class Outcome { saved, failed, cancelled };
// Why a save failed; none where that is not known.
enum class Reason { none, readOnly, notAllowed, diskFull, noFolder, notAFolder };
// The reason's word, empty for none; and the reason a word names, none for
// any other.
std::string_view reasonWord(Reason reason);
Reason reasonNamed(std::string_view word);
struct Body {
  Outcome outcome = Outcome::saved;
  std::string path;
  std::string folder;
  // Written only where known; a word of no reason reads as none.
  Reason reason = Reason::none;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
// Nothing for an outcome of another word; a path or folder left out reads
// as empty.
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace save_outcome

// How the shell's latest backup went, for the HISTORY tab: {"failure":"why"}
// when no backup could be written, {} when one was written after a failure.
namespace backup_outcome {
inline constexpr const char* kName = "backup-outcome";
inline constexpr const char* kFailure = "failure";
struct Body {
  // Empty where the backup was written.
  std::string failure;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace backup_outcome

// The records as the page holds them while changes are not being saved:
// {"document":"…"}, and {} once everything is stored. The shell keeps the
// latest in a file when the program ends before the store takes them.
namespace unsaved_records {
inline constexpr const char* kName = "unsaved-records";
inline constexpr const char* kDocument = "document";
struct Body {
  // Empty once everything is stored.
  std::string document;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace unsaved_records

// The shell put back, at this start, the changes that the last run could
// not save: {}.
namespace unsaved_taken_back {
inline constexpr const char* kName = "unsaved-taken-back";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace unsaved_taken_back

// Starting with the desktop. The page asks for the autostart entry's state
// ({}) and to write or remove it ({"enabled":true}); the shell says what the
// disk holds: {"enabled":true}, with "problem":"…" where a change could not
// be made.
namespace autostart_check {
inline constexpr const char* kName = "autostart-check";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace autostart_check
namespace autostart_set {
inline constexpr const char* kName = "autostart-set";
inline constexpr const char* kEnabled = "enabled";
struct Body {
  bool enabled = false;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace autostart_set
namespace autostart {
inline constexpr const char* kName = "autostart";
inline constexpr const char* kEnabled = "enabled";
inline constexpr const char* kProblem = "problem";
struct Body {
  bool enabled = false;
  // Empty where the change was made; written only where it was not.
  std::string problem = {};
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace autostart

// Keys anywhere on the desktop. The page asks whether the desktop's portal
// binds them, and to bind "toggle" and "reset" there ({} both); the shell
// says {"portal":true,"bound":false}.
namespace shortcuts_check {
inline constexpr const char* kName = "shortcuts-check";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace shortcuts_check
namespace shortcuts_bind {
inline constexpr const char* kName = "shortcuts-bind";
using Body = NoFields;
inline constexpr Message<Body> kMessage = noFields(kName);
}  // namespace shortcuts_bind
namespace shortcuts {
inline constexpr const char* kName = "shortcuts";
inline constexpr const char* kPortal = "portal";
inline constexpr const char* kBound = "bound";
struct Body {
  bool portal = false;
  // A bound left out, or not a flag, reads as false.
  bool bound = false;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace shortcuts

// Where the shell kept an unreadable record, and the newest backup holding a
// readable one: {"key":"…","path":"…","error":"…","backupDate":"…",
// "backupDocument":"…","copyDate":"…","copyText":"…"}. The path is empty
// where the text could not be kept, and the error says why; the backup's
// members are empty where no backup holds a readable version, or where a
// newer start copy of the store does: then the copy's members give that
// copy's day and the record's text in it.
namespace unreadable_kept {
inline constexpr const char* kName = "unreadable-kept";
inline constexpr const char* kKey = "key";
inline constexpr const char* kPath = "path";
inline constexpr const char* kError = "error";
inline constexpr const char* kBackupDate = "backupDate";
inline constexpr const char* kBackupDocument = "backupDocument";
inline constexpr const char* kCopyDate = "copyDate";
inline constexpr const char* kCopyText = "copyText";
struct Body {
  std::string key;
  std::string path;
  std::string error;
  std::string backupDate;
  std::string backupDocument;
  std::string copyDate;
  std::string copyText;
  friend bool operator==(const Body&, const Body&) = default;
};
std::string write(const Body& body);
std::optional<Body> read(std::string_view text);
inline constexpr Message<Body> kMessage{kName, &write, &read};
}  // namespace unreadable_kept

// Every message's name, for tests that both sides know the same ones.
inline constexpr const char* kAllNames[] = {
    status::kName, backup::kName,       quit_question_shown::kName, quit::kName,          start::kName,
    pause::kName,  reset::kName,        screen_lock::kName,         quit_question::kName, save_outcome::kName,
    records_written::kName, write_failure::kName, keep_unreadable::kName, unreadable_kept::kName,
    backup_outcome::kName, unsaved_records::kName, unsaved_taken_back::kName,
    away_watch::kName, away::kName, idle_source::kName, quiet::kName, quiet_source::kName,
    phase_finished::kName, toggle::kName, skip_break::kName, extend::kName, autostart_check::kName,
    autostart_set::kName, autostart::kName, shortcuts_check::kName, shortcuts_bind::kName, shortcuts::kName,
    screen_box::kName,
    play_cue::kName,
};

}  // namespace quillby::page_messages
