/*
 * Builds the records document from stored entry texts and takes one apart again, stopping at the
 * first check that fails. An import goes through checkRecordsDocument for the file's form and each
 * entry's readability, then checkEntryValues for ranges and the breed. The second finds nothing
 * out of range in text that is no JSON object, so it relies on the first having run with
 * EntryReading::readable. A refusal carries a problem and a detail, which recordsProblemMessage
 * turns into a sentence. The functions keep no state and touch no file; they work on the texts and
 * values handed to them.
 */
#include "core/records.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/care.h"
#include "core/decorations.h"
#include "core/focus_timer.h"
#include "core/json.h"
#include "core/number_text.h"

namespace quillby {

namespace {

constexpr std::string_view kFormatMember = "format";
constexpr std::string_view kVersionMember = "version";
constexpr std::string_view kExportedAtMember = "exportedAt";
constexpr std::string_view kEntriesMember = "entries";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. A
// lone surrogate from the string escapes arrives in its three-byte form and
// is caught here too.
bool isUnicodeText(std::string_view s) {
  // Each pass takes one whole sequence: the lead byte gives the length and the top bits, and each
  // following byte adds six more. E2 82 AC starts with cp 0x2, becomes 0x82, then 0x20AC, and i
  // moves on by three.
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    unsigned cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      cp = b & 0x07;
    } else {
      // Continuation bytes standing first, C0 and C1, and F5 upward end here. C0 and C1 could only
      // spell code points below 0x80, so with them gone the two-byte form needs no overlong check
      // further down.
      return false;
    }
    // The last byte of the sequence sits at i + extra and must exist before the loop reads it. A
    // text ending in E2 82 has i + extra equal to its size and is refused.
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // A lead byte alone does not rule these out: E0 80 80 decodes to 0, which is overlong, and F4
    // 90 80 80 to 0x110000, which is past the end of Unicode.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    i += extra + 1;
  }
  return true;
}

// The deepest nesting of arrays and objects, strings skipped; counting stops
// once past the limit.
int nestingDepth(std::string_view text, int limit) {
  // This runs on raw text before any parsing, so it does not match brackets by kind; whether the
  // text is JSON at all is left to json::parse. For [{"a":[]}] the answer is 3.
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped whatever it is, so an escaped quote does not
      // end the string and brackets after it are still not counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
      // The value returned here is limit + 1, not the true depth, so callers may only compare it
      // with the limit.
      if (deepest > limit) return deepest;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

// The Failure converts to RecordsCheck at the return, which lets each check refuse in one
// statement. The detail stays empty where the message names nothing.
Failure<RecordsFailure> refuse(RecordsProblem problem, std::string detail = {}) {
  return Failure{RecordsFailure{.problem = problem, .detail = std::move(detail)}};
}

}  // namespace

std::string isoTimestamp(double unixMs) {
  // Rounding down rather than toward zero keeps times before 1970 in order: -0.5 becomes -1, not
  // 0.
  const auto ms = static_cast<long long>(std::floor(unixMs));
  long long days = ms / 86'400'000;
  long long rest = ms % 86'400'000;
  // Integer division in C++ truncates toward zero, so a time before 1970 leaves a negative rest.
  // For -1 ms, days is 0 and rest -1; the step back gives day -1 and rest 86,399,999, which is
  // 1969-12-31T23:59:59.999Z.
  if (rest < 0) {
    rest += 86'400'000;
    --days;
  }
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
  // Dividing by the unit and then taking the remainder picks out one field. With rest 37,230,045
  // the hours are 10, the minutes 620 % 60 = 20, the seconds 37,230 % 60 = 30 and the milliseconds
  // 045.
  const auto time = [rest](long long unitMs, int units, std::size_t width) {
    return zeroPadded(static_cast<int>(rest / unitMs % units), width);
  };
  return toDateKey({.year = static_cast<int>(date.year()),
                    .month = static_cast<int>(static_cast<unsigned>(date.month())),
                    .day = static_cast<int>(static_cast<unsigned>(date.day()))}) +
         "T" + time(3'600'000, 24, 2) + ":" + time(60'000, 60, 2) + ":" + time(1000, 60, 2) + "." + time(1, 1000, 3) +
         "Z";
}

std::string recordsFileName(const DateKey& today) { return "quillby-records-" + today + ".json"; }

std::string writeRecordsDocument(const StoredEntries& entries, double unixMs) {
  json::Value stored = json::Value::object();
  stored.set(std::string(kStatsKey), json::Value::string(entries.stats));
  stored.set(std::string(kCareKey), json::Value::string(entries.care));
  stored.set(std::string(kBreedKey), json::Value::string(entries.breed));
  // An absent optional entry leaves its member out instead of writing empty text, so reading the
  // document back gives nullopt again and not an empty string.
  if (entries.settings) stored.set(std::string(kSettingsKey), json::Value::string(*entries.settings));
  if (entries.sessions) stored.set(std::string(kSessionsKey), json::Value::string(*entries.sessions));
  json::Value document = json::Value::object();
  document.set(std::string(kFormatMember), json::Value::string(std::string(kRecordsFormat)));
  document.set(std::string(kVersionMember), json::Value::number(kRecordsVersion));
  document.set(std::string(kExportedAtMember), json::Value::string(isoTimestamp(unixMs)));
  document.set(std::string(kEntriesMember), std::move(stored));
  return json::stringify(document);
}

namespace {

// Whether an entry's text reads back under its format's rule: the empty text
// stands for no entry, and anything else must be a JSON object, read once.
template <typename Format>
bool readsAsStored(std::string_view text) {
  if (text.empty()) return true;
  const std::optional<json::Value> object = storedObject(text);
  return object && Format::readsAsStored(*object);
}

// Settings whose members are of their JSON types; whether each is within its
// range is a value check, whose refusal names the setting.
bool settingsShapeReadable(std::string_view text) {
  if (text.empty()) return true;
  const std::optional<json::Value> object = storedObject(text);
  return object && SettingsFormat::shapeReadable(*object);
}

}  // namespace

// These have the plain signature that the table in checkRecordsDocument stores as a function
// pointer, which is why the template is wrapped by name.
bool statsEntryReadable(std::string_view text) { return readsAsStored<StatsFormat>(text); }

bool careEntryReadable(std::string_view text) { return readsAsStored<CareFormat>(text); }

bool sessionsEntryReadable(std::string_view text) { return readsAsStored<SessionsFormat>(text); }

// A key that matches none of these also falls through to true, so a true answer does not prove
// that the key is known.
bool entryReadable(std::string_view key, std::string_view text) {
  if (key == kStatsKey) return statsEntryReadable(text);
  if (key == kCareKey) return careEntryReadable(text);
  if (key == kSettingsKey) return settingsShapeReadable(text);
  if (key == kSessionsKey) return sessionsEntryReadable(text);
  // The breed is stored as bare text, and any text reads as some breed.
  return true;
}

RecordsCheck checkRecordsDocument(std::string_view bytes, EntryReading reading) {
  // Size comes first, so the scans below run over bounded input. A file of exactly the limit
  // passes, and a byte-order mark counts toward it.
  if (bytes.size() > kMaxRecordsBytes) return refuse(RecordsProblem::tooLarge);
  // Some editors open a UTF-8 file with a byte-order mark; it is no part of
  // the JSON.
  if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  if (!isUnicodeText(bytes)) return refuse(RecordsProblem::notUtf8);
  // The depth is judged before json::parse gets the text. Sixteen levels pass and seventeen are
  // refused.
  if (nestingDepth(bytes, kMaxRecordsDepth) > kMaxRecordsDepth) return refuse(RecordsProblem::tooDeep);
  const auto document = json::parse(bytes);
  if (!document) {
    // An empty or all-blank file is reported as not JSON, whatever endsEarly would say of it,
    // since nothing in it was cut short.
    const bool blank = bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
    return refuse(!blank && json::endsEarly(bytes) ? RecordsProblem::truncated : RecordsProblem::notJson);
  }
  // Valid JSON that is no object, such as an array, leaves format null and is refused as the wrong
  // format, not as broken JSON.
  const json::Value* format = document->isObject() ? document->find(kFormatMember) : nullptr;
  if (!format || !format->isString() || format->asString() != kRecordsFormat) {
    return refuse(RecordsProblem::wrongFormat);
  }
  const json::Value* version = document->find(kVersionMember);
  // Fractions, zero and negatives are bad versions: 1.5 and 0 stop here, while 1.0 passes. A whole
  // number above kRecordsVersion goes on to the next check, so the user hears that the file is
  // newer.
  if (!version || !version->isNumber() || std::floor(version->asNumber()) != version->asNumber() ||
      version->asNumber() < 1) {
    return refuse(RecordsProblem::badVersion);
  }
  if (version->asNumber() > kRecordsVersion) {
    return refuse(RecordsProblem::newerVersion, numberText(version->asNumber()));
  }
  const json::Value* listed = document->find(kEntriesMember);
  // The member's own name goes in as the detail; recordsProblemMessage looks for it to say that
  // the file holds no records. An entries member of another type is reported the same way.
  if (!listed || !listed->isObject()) return refuse(RecordsProblem::missingEntry, std::string(kEntriesMember));

  StoredEntries entries;
  // The required entries, checked in this order, so the first faulty one is the one reported. Each
  // text pointer aims into the local entries, and a null readable means there is no reading rule
  // to apply.
  const struct {
    std::string_view key;
    std::string* text;
    bool (*readable)(std::string_view);
  } wanted[] = {
      {kStatsKey, &entries.stats, &statsEntryReadable},
      {kCareKey, &entries.care, &careEntryReadable},
      // The breed is stored as bare text, and any text reads as some breed.
      {kBreedKey, &entries.breed, nullptr},
  };
  for (const auto& w : wanted) {
    const json::Value* entry = listed->find(w.key);
    if (!entry) return refuse(RecordsProblem::missingEntry, std::string(w.key));
    if (!entry->isString()) return refuse(RecordsProblem::entryNotText, std::string(w.key));
    if (!isUnicodeText(entry->asString())) return refuse(RecordsProblem::entryNotUnicode, std::string(w.key));
    // EntryReading::asStored skips this check alone; a missing, non-text or non-Unicode entry is
    // refused in both modes.
    if (reading == EntryReading::readable && w.readable && !w.readable(entry->asString())) {
      return refuse(RecordsProblem::unreadableEntry, std::string(w.key));
    }
    *w.text = entry->asString();
  }
  // The settings came later, so a document may lack them; where present they
  // are checked as the other entries are.
  if (const json::Value* entry = listed->find(kSettingsKey)) {
    const std::string key(kSettingsKey);
    if (!entry->isString()) return refuse(RecordsProblem::entryNotText, key);
    if (!isUnicodeText(entry->asString())) return refuse(RecordsProblem::entryNotUnicode, key);
    // Only the JSON types are judged here. A setting of the right type but out of range passes,
    // and checkEntryValues refuses it later with a message that names it.
    if (reading == EntryReading::readable && !settingsShapeReadable(entry->asString())) {
      return refuse(RecordsProblem::unreadableEntry, key);
    }
    // A member present with empty text gives an engaged optional holding an empty string, which
    // stays distinct from an absent member.
    entries.settings = entry->asString();
  }
  // So did the log of focuses.
  if (const json::Value* entry = listed->find(kSessionsKey)) {
    const std::string key(kSessionsKey);
    if (!entry->isString()) return refuse(RecordsProblem::entryNotText, key);
    if (!isUnicodeText(entry->asString())) return refuse(RecordsProblem::entryNotUnicode, key);
    if (reading == EntryReading::readable && !sessionsEntryReadable(entry->asString())) {
      return refuse(RecordsProblem::unreadableEntry, key);
    }
    entries.sessions = entry->asString();
  }
  // Members of the document or of its entries that were not looked up above are ignored and do not
  // survive into the result.
  return entries;
}

namespace {

// An entry as the user knows it, never by its storage key.
std::string entryName(std::string_view key) {
  if (key == kStatsKey) return "the session counts";
  if (key == kCareKey) return "the cat's care record";
  if (key == kBreedKey) return "the chosen cat";
  if (key == kSessionsKey) return "the log of focuses";
  if (key == kSettingsKey) return "the settings";
  return "a part of the records";
}

}  // namespace

// What detail means depends on the problem: an entry's key, the version found, or a phrase already
// worded by checkEntryValues. Keys pass through entryName, while the other two are inserted as
// they are.
std::string recordsProblemMessage(RecordsProblem problem, std::string_view detail) {
  const std::string d(detail);
  switch (problem) {
    case RecordsProblem::unreadableFile: return "Not imported: the file could not be read.";
    case RecordsProblem::tooLarge: return "Not imported: the file is larger than 10 MB.";
    case RecordsProblem::notUtf8: return "Not imported: the file is not UTF-8 text.";
    case RecordsProblem::notJson: return "Not imported: the file is not JSON.";
    case RecordsProblem::truncated: return "Not imported: the file breaks off; it may be cut short.";
    case RecordsProblem::tooDeep: return "Not imported: the file nests too deeply.";
    case RecordsProblem::wrongFormat: return "Not imported: this is not a Quillby records file.";
    case RecordsProblem::badVersion: return "Not imported: the file's version is not a whole number.";
    case RecordsProblem::newerVersion:
      return "Not imported: the file is from a newer Quillby (version " + d + ").";
    case RecordsProblem::missingEntry:
      if (detail == kEntriesMember) return "Not imported: the file holds no records.";
      return "Not imported: the file lacks " + entryName(detail) + ".";
    case RecordsProblem::entryNotText: return "Not imported: " + entryName(detail) + " in the file is not text.";
    case RecordsProblem::entryNotUnicode:
      return "Not imported: " + entryName(detail) + " in the file is not valid Unicode.";
    case RecordsProblem::unreadableEntry:
      return "Not imported: " + entryName(detail) + " in the file could not be read.";
    case RecordsProblem::valueOutOfRange: return "Not imported: " + d + " is out of range.";
    case RecordsProblem::settingOutOfRange: return "Not imported: " + d + ".";
    case RecordsProblem::unknownBreed: return "Not imported: the file's cat is not a breed Quillby knows.";
  }
  // Each enumerator returns above, and the switch has no default, so compilers can warn when a new
  // problem lacks its message.
  return {};
}

namespace {

// The first value of the entry out of its format's range, as the refusal
// names it; empty where there is none, or where the text is no JSON object
// (which the readable check refuses).
template <typename Format>
std::string outOfRange(std::string_view text) {
  if (text.empty()) return {};
  const std::optional<json::Value> object = storedObject(text);
  return object ? std::string(Format::outOfRange(*object)) : std::string();
}

}  // namespace

// The checks run in a fixed order and only the first fault is reported. The entries are taken by
// value and handed back unchanged on success. The knownBreed pointer is called without a null
// check whenever the breed is not empty.
RecordsCheck checkEntryValues(StoredEntries entries, const DateKey& /*today*/,
                              bool (*knownBreed)(std::string_view id)) {
  std::string what = outOfRange<StatsFormat>(entries.stats);
  if (!what.empty()) return refuse(RecordsProblem::valueOutOfRange, what + " in " + entryName(kStatsKey));
  what = outOfRange<CareFormat>(entries.care);
  if (!what.empty()) return refuse(RecordsProblem::valueOutOfRange, what + " in " + entryName(kCareKey));
  // Absent settings become the empty text, for which outOfRange reports nothing.
  what = outOfRange<SettingsFormat>(entries.settings.value_or(std::string()));
  // Unlike the counts, this phrase gets no entry name and its own problem code, because the
  // message adds only a full stop to it and not "is out of range".
  if (!what.empty()) return refuse(RecordsProblem::settingOutOfRange, what);
  if (entries.sessions) {
    what = outOfRange<SessionsFormat>(*entries.sessions);
    if (!what.empty()) return refuse(RecordsProblem::valueOutOfRange, what + " in " + entryName(kSessionsKey));
  }
  if (!entries.breed.empty() && !knownBreed(entries.breed)) {
    return refuse(RecordsProblem::unknownBreed);
  }
  return entries;
}

RecordsSummary summarizeRecords(const TimerStats& stats, const CareRecord& care, std::string breedId,
                                TimerSettings settings, const SessionLog& sessions) {
  // Days logged with a count of zero are left out, so counts of 3, 0 and 1 give 2 days.
  int days = 0;
  for (const SessionDay& day : care.sessionLog) {
    if (day.count > 0) ++days;
  }
  return {.totalSessions = stats.totalSessions,
          .streak = stats.streak,
          .best = stats.best,
          .daysWithSessions = days,
          .dailyGoal = care.dailyGoal,
          .happiness = care.happiness,
          .health = care.health,
          .treats = care.treats,
          .decorations = static_cast<int>(unlockedFor(stats.totalSessions).size()),
          .breedId = std::move(breedId),
          .settings = settings,
          .loggedFocuses = static_cast<int>(sessions.focuses.size()),
          .focusMinutes = totalFocusMinutes(sessions)};
}

// Each missing entry falls back to its default, so the figures are complete even for empty
// records. The entries themselves are not changed.
RecordsSummary summarizeEntries(const StoredEntries& entries, const DateKey& today) {
  const TimerStats stats = readStoredStats(entries.stats).stats;
  const CareRecord stored = entries.care.empty() ? defaultCareRecord(today) : parseCareRecord(entries.care, today);
  // The summary uses the record after this evaluation, not the stored one, so its care figures can
  // differ from those in the entry's text.
  const CareRecord care = evaluateAsStart(stored, today).record;
  return summarizeRecords(stats, care, entries.breed,
                          entries.settings ? readStoredSettings(*entries.settings).settings : TimerSettings{},
                          entries.sessions ? parseSessionLog(*entries.sessions) : SessionLog{});
}

}  // namespace quillby
