// The log of completed focuses stored under "quillby-sessions": for each one
// its local day, its start time, its length in whole minutes and its intent.
// The last kKeptLogDays days are kept focus by focus; older days are folded
// into one total per day and intent, so the entry stays bounded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_key.h"
#include "core/json.h"
#include "core/stored_record.h"
#include "host/key_value_store.h"
#include "host/timers.h"

namespace quillby {

inline constexpr std::string_view kSessionsKey = "quillby-sessions";
// Today and the 399 days before it are kept focus by focus.
inline constexpr int kKeptLogDays = 400;
// An intent is one line of at most this many characters.
inline constexpr int kMaxIntentChars = 40;
// A folded day keeps this many intents by name, the largest; the rest of
// the day's minutes are kept together. Without it, a day of twenty different
// intents would fold into twenty totals and the entry would not be bounded.
inline constexpr int kFoldedIntentsPerDay = 2;
// A logged focus is never longer than a day.
inline constexpr int kMaxLoggedMinutes = 1440;

// One completed focus.
struct FocusRecord {
  // The local day on which it was completed.
  DateKey day;
  // "HH:MM", local: when its running time began.
  std::string start;
  int minutes = 0;
  // Possibly empty.
  std::string intent;
  // The stored item as it was read, written back as it stands, so that
  // members a later program adds are kept.
  std::optional<json::Value> stored = std::nullopt;
};

// The minutes of a folded day given to one intent, or, with no intent, to
// the day's intents beyond the kFoldedIntentsPerDay largest.
struct FoldedTotal {
  DateKey day;
  std::optional<std::string> intent;
  double minutes = 0;
};

struct SessionLog {
  // In the order they were logged.
  std::vector<FocusRecord> focuses;
  // By day, oldest first.
  std::vector<FoldedTotal> folded;
  // Stored items that could not be read: they count nowhere and are written
  // back as they were.
  std::vector<json::Value> keptFocuses;
  std::vector<json::Value> keptFolded;
  // Stored members of other names, carried untouched in stored order.
  json::Value keptMembers = json::Value::object();
};

// Text that is not a JSON object gives the empty log. Each item is checked:
// a day that is a DateKey, a start "HH:MM", whole minutes from 1 to
// kMaxLoggedMinutes and an intent of text of at most kMaxIntentChars
// characters; an item that fails is kept as it was.
SessionLog parseSessionLog(std::string_view text);
SessionLog parseSessionLog(const json::Value& object);
// {"focuses":[[day,start,minutes,intent],…],"folded":[[day,intent|null,minutes],…],…}
std::string serializeSessionLog(const SessionLog& log);

// Whether every stored item was read: nothing kept in place of a value.
bool sessionLogRead(const SessionLog& log);

// The log's entry, as StoredRecord keeps it and an import checks it.
struct SessionsFormat : JsonObjectFormat {
  using Value = SessionLog;
  static constexpr std::string_view kKey = kSessionsKey;
  Value none() const { return {}; }
  Value read(std::string_view text) const { return parseSessionLog(text); }
  std::string write(const Value& log) const { return serializeSessionLog(log); }

  // Whether every stored item reads, nothing kept in place of a value.
  static bool readsAsStored(const json::Value& object);
  // Readable items hold only what the program writes: no more focuses on a
  // day than a day holds, no more folded minutes than a day has. What is
  // not, as a refusal names it; empty where nothing is.
  static std::string_view outOfRange(const json::Value& object);
};

// The characters of a text, as the user counts them.
int intentLength(std::string_view intent);
// The intent as the field keeps it: one line (line breaks and other control
// characters become spaces), spaces trimmed at both ends, at most
// kMaxIntentChars characters.
std::string cleanIntent(std::string_view typed);

// The log with every focus older than the kept days folded; `changed` says
// whether anything was.
struct Folding {
  SessionLog log;
  bool changed = false;
};
Folding foldOldDays(SessionLog log, const DateKey& today);

// Minutes given to one intent over a span of days; an intent of none stands
// for a folded day's other intents.
struct IntentMinutes {
  std::optional<std::string> intent;
  double minutes = 0;

  friend bool operator==(const IntentMinutes&, const IntentMinutes&) = default;
};

// Every minute logged, folded days included.
double totalFocusMinutes(const SessionLog& log);
// The minutes of the days from `first` to `last`, both included, by intent,
// largest first; equal ones by intent text.
std::vector<IntentMinutes> minutesByIntent(const SessionLog& log, std::string_view first, std::string_view last);
// The latest distinct intents that are not empty, newest first, at most n.
std::vector<std::string> recentIntents(const SessionLog& log, int n);

// Owns the log for the life of the screen. Nothing is written until there is
// something to log, so a profile that never completes a focus keeps no
// entry. Where the entry could not be read, or holds text that is not a JSON
// object, nothing is written while the model lives, so the stored log waits
// for a start that can read it or for an import to replace it.
class SessionLogModel {
 public:
  SessionLogModel(KeyValueStore& store, LocalCalendar& calendar);
  SessionLogModel(const SessionLogModel&) = delete;
  SessionLogModel& operator=(const SessionLogModel&) = delete;

  const SessionLog& log() const { return m_record.value(); }
  const PersistentEntry& entry() const { return m_record; }

  // Logs a focus of the given minutes that ended endedMsAgo milliseconds
  // before now; its day is that of its end, its start its end less its
  // length.
  void recordFocus(int minutes, std::string_view intent, double endedMsAgo = 0);
  // Takes over a newly stored entry as a start would read it; the empty
  // text is the empty log.
  void replaceStored(std::string_view text);
  // The user's word on an entry that could not be read: the log starts empty
  // and the entry is written over.
  void startAfresh();

  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:
  StoredRecord<SessionsFormat> m_record;
  LocalCalendar& m_calendar;
  std::function<void()> m_onChange;
};

}  // namespace quillby
