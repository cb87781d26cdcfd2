// The records document: every stored entry's text in one JSON file, as
// EXPORT writes it and the daily backups keep it, and the checks that IMPORT
// runs on such a file before anything is replaced.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/care.h"
#include "core/date_key.h"
#include "core/focus_timer.h"
#include "core/session_log.h"
#include "core/timer_settings.h"

namespace quillby {

inline constexpr std::string_view kBreedKey = "quillby-breed";
inline constexpr std::string_view kRecordsFormat = "quillby-records";
inline constexpr int kRecordsVersion = 1;
// A year of daily use stays far below this; anything bigger is not ours.
inline constexpr std::size_t kMaxRecordsBytes = 10 * 1024 * 1024;
// The document itself nests two deep; the entries are text inside it.
inline constexpr int kMaxRecordsDepth = 16;

// The stored entries, each exactly as the store holds it. The settings are
// carried only where the user has set them; a document without them (as
// every one before them) stands for no settings entry, the defaults.
struct StoredEntries {
  std::string stats;
  std::string care;
  std::string breed;
  std::optional<std::string> settings = std::nullopt;
  // The log of completed focuses, carried where the store holds one; a
  // document without it (as every one before the log) stands for the empty
  // log.
  std::optional<std::string> sessions = std::nullopt;

  friend bool operator==(const StoredEntries&, const StoredEntries&) = default;
};

// The document, members in this order: format, version, exportedAt, entries.
std::string writeRecordsDocument(const StoredEntries& entries, double unixMs);

// "2026-03-07T10:00:00.000Z", as JavaScript's Date.toISOString writes it.
std::string isoTimestamp(double unixMs);

// "quillby-records-2026-03-07.json".
std::string recordsFileName(const DateKey& today);

enum class RecordsProblem {
  unreadableFile,
  tooLarge,
  notUtf8,
  notJson,
  truncated,
  tooDeep,
  wrongFormat,
  badVersion,
  newerVersion,
  missingEntry,
  entryNotText,
  entryNotUnicode,
  unreadableEntry,
  valueOutOfRange,
  settingOutOfRange,
  unknownBreed,
};

struct RecordsFailure {
  RecordsProblem problem = RecordsProblem::unreadableFile;
  // The entry's key, or the version found, where the message names one.
  std::string detail;
};

// The entries of records that passed, or why they did not.
using RecordsCheck = Result<StoredEntries, RecordsFailure>;

// How a document's entries are taken.
enum class EntryReading {
  // Each entry must read back exactly as stored, as an import needs.
  readable,
  // Each entry is carried as the text it is, readable or not, as a backup
  // keeps what the store holds.
  asStored,
};

// Checks a whole file before anything is replaced: its size, its encoding,
// that it is JSON of this format and of a version this program reads, and
// (where `reading` asks) that each entry reads back exactly as stored, with
// no member taken for its default because the program could not read it.
RecordsCheck checkRecordsDocument(std::string_view bytes, EntryReading reading = EntryReading::readable);

// Whether the entry of this key reads back as stored, as an import takes it.
bool entryReadable(std::string_view key, std::string_view text);

// Whether a stored entry reads without any of its members falling back to a
// default. The empty text stands for no entry, which reads as the defaults.
bool statsEntryReadable(std::string_view text);
bool careEntryReadable(std::string_view text);
bool sessionsEntryReadable(std::string_view text);

// Checks that readable entries hold only what the program itself writes:
// whole counts within range, stored as JSON numbers (never as text), a
// streak no greater than the best and the best no greater than the total, a
// whole daily goal from 1 to 12, happiness and health from 0 to 100, whole
// treats 0 or more, day keys that are real dates (a day after today is kept
// as it is: it was logged under a clock set ahead, and waits for its date),
// settings within their ranges, and a breed the catalogue has (the empty
// text stands for the default). Members of other names are not looked at.
// The entries found are passed through when the problem is none.
RecordsCheck checkEntryValues(StoredEntries entries, const DateKey& today,
                              bool (*knownBreed)(std::string_view id));

// The line the HISTORY tab shows for a refused file.
std::string recordsProblemMessage(RecordsProblem problem, std::string_view detail);

// What a set of records amounts to, as the import shows it before
// replacing: every figure that REPLACE changes.
struct RecordsSummary {
  int totalSessions = 0;
  int streak = 0;
  int best = 0;
  int daysWithSessions = 0;
  double dailyGoal = 0;
  double happiness = 0;
  double health = 0;
  double treats = 0;
  // Decorations the room shows for the session total.
  int decorations = 0;
  // As stored: the empty text stands for the default breed.
  std::string breedId;
  TimerSettings settings = TimerSettings{};
  // The log of completed focuses: how many it holds one by one, and every
  // minute it holds, folded days included.
  int loggedFocuses = 0;
  double focusMinutes = 0;

  friend bool operator==(const RecordsSummary&, const RecordsSummary&) = default;
};

RecordsSummary summarizeRecords(const TimerStats& stats, const CareRecord& care, std::string breedId,
                                TimerSettings settings = {}, const SessionLog& sessions = {});
// As the records would stand right after REPLACE: the care record judged as
// a start judges it.
RecordsSummary summarizeEntries(const StoredEntries& entries, const DateKey& today);

}  // namespace quillby
