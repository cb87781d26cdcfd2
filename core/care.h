// The cat's care record: the daily goal, the per-day session log, treats,
// happiness and health, how missed days are judged, and the model that keeps
// the record stored under "quillby-care".
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/date_key.h"
#include "core/json.h"
#include "core/rest_days.h"
#include "core/stored_record.h"
#include "host/key_value_store.h"
#include "host/timers.h"

namespace quillby {

inline constexpr std::string_view kCareKey = "quillby-care";
inline constexpr double kDefaultDailyGoal = 3;
inline constexpr double kDefaultHappiness = 70;
inline constexpr double kDefaultHealth = 80;
inline constexpr double kMinDailyGoal = 1;
inline constexpr double kMaxDailyGoal = 12;
// One run of the missed-day evaluation judges at most this many days.
inline constexpr int kMaxDaysPerEvaluation = 30;
// A start runs the evaluation twice, so it judges at most this many days.
inline constexpr int kMaxDaysPerStart = 2 * kMaxDaysPerEvaluation;
// A clock more than this many days after the records' newest activity is
// not believed. A weekend away still judges at once; a longer gap waits for
// the first completed focus, after which the next start judges all of it.
// Judging too late costs nothing, as the days wait in the log, but a day
// judged under a wrong clock is judged for good.
inline constexpr int kMostDaysAfterActivity = 3;

// The sessions completed on one local day.
struct SessionDay {
  // A DateKey, or whatever other name the stored log used for the entry.
  std::string day;
  double count = 0;
  // Set when the stored count could not be read as a number: the entry then
  // counts as 0 sessions, and this value is written back in its place until a
  // session is recorded for the day.
  std::optional<json::Value> keptValue;
};

// One field of the care record: its stored member's name, its value, and
// the stored value it could not read, if any. Such a field computes with its
// default meanwhile, and the stored value is written back in its place as it
// was, until the field is given a value of its own: every assignment of a
// value drops the kept one, so no operation can forget to.
// What every field knows beside its value.
class CareFieldState {
 public:
  std::string_view name() const { return m_name; }
  // Whether the stored value was read, or is kept in the field's place.
  bool read() const { return !m_kept; }
  const std::optional<json::Value>& kept() const { return m_kept; }
  void keep(json::Value stored) { m_kept = std::move(stored); }

 protected:
  explicit CareFieldState(std::string_view name) : m_name(name) {}
  // The field has a value of its own now.
  void owned() { m_kept.reset(); }

 private:
  std::string_view m_name;
  std::optional<json::Value> m_kept;
};

template <typename T, bool = std::is_class_v<T>>
class CareField;

// A number: reads as the number itself.
template <typename T>
class CareField<T, false> : public CareFieldState {
 public:
  CareField(std::string_view name, T value) : CareFieldState(name), m_value(value) {}
  CareField& operator=(T value) {
    m_value = value;
    owned();
    return *this;
  }
  operator T() const { return m_value; }

 private:
  T m_value;
};

// A text or a list. Its value is read through the field and changed only
// through it, so that every change, whole or in place, gives the field a
// value of its own.
template <typename T>
class CareField<T, true> : public CareFieldState {
 public:
  explicit CareField(std::string_view name, T value = T()) : CareFieldState(name), m_value(std::move(value)) {}
  CareField& operator=(T value) {
    m_value = std::move(value);
    owned();
    return *this;
  }

  const T& value() const { return m_value; }
  operator const T&() const { return m_value; }
  auto begin() const { return m_value.begin(); }
  auto end() const { return m_value.end(); }
  std::size_t size() const { return m_value.size(); }
  bool empty() const { return m_value.empty(); }

  void push_back(typename T::value_type item) {
    m_value.push_back(std::move(item));
    owned();
  }
  void clear() {
    m_value.clear();
    owned();
  }

  friend bool operator==(const CareField& field, const T& value) { return field.m_value == value; }
  friend bool operator<(const CareField& field, const T& value) { return field.m_value < value; }
  friend bool operator>(const CareField& field, const T& value) { return field.m_value > value; }

 private:
  T m_value;
};

// Stored values are taken as stored, without range checks; only the values an
// operation computes are limited to their ranges.
struct CareRecord {
  CareField<double> dailyGoal{"dailyGoal", kDefaultDailyGoal};
  // In the order the days were first logged.
  CareField<std::vector<SessionDay>> sessionLog{"sessionLog"};
  CareField<double> treats{"treats", 0};
  CareField<double> happiness{"happiness", kDefaultHappiness};
  CareField<double> health{"health", kDefaultHealth};
  // The latest day already judged. A stored value that is not a DateKey is
  // kept as stored (here when it was text, empty otherwise) and stops all
  // evaluation.
  CareField<DateKey> lastEvaluatedDate{"lastEvaluatedDate"};
  CareField<std::vector<std::string>> unlockedDecorations{"unlockedDecorations"};
  // Stored members of other names, carried untouched in stored order.
  json::Value keptMembers = json::Value::object();
};

// Calls `visit` with every field of the record, in the order they are
// stored: the one list of the record's fields.
template <typename Record, typename Visit>
void forEachCareField(Record& record, Visit visit) {
  visit(record.dailyGoal);
  visit(record.sessionLog);
  visit(record.treats);
  visit(record.happiness);
  visit(record.health);
  visit(record.lastEvaluatedDate);
  visit(record.unlockedDecorations);
}

// Whether every field read its stored value, and every day of the log its
// count.
bool careRecordRead(const CareRecord& record);

enum class Mood { sick, sad, happy, neutral };

// The word for a mood as the cat stage and the stylesheet use it.
std::string_view moodWord(Mood mood);

Mood mood(const CareRecord& record);

// The default record, whose last judged day is the given today.
CareRecord defaultCareRecord(const DateKey& today);

// The default record overlaid by the stored object: each stored member
// replaces the default of its name as a whole, and members the defaults lack
// are added. Text that is not a JSON object gives the default record.
CareRecord parseCareRecord(std::string_view text, const DateKey& today);

CareRecord parseCareRecord(const json::Value& object, const DateKey& today);

// The whole record as one JSON object without whitespace: the fields in
// declaration order, then the other kept members in stored order.
std::string serializeCareRecord(const CareRecord& record);

// The care record's entry, as StoredRecord keeps it and an import checks
// it. Where there is none, and for the fields a stored record lacks, the
// day last judged is the calendar's today.
struct CareFormat : JsonObjectFormat {
  explicit CareFormat(LocalCalendar& localCalendar) : calendar(&localCalendar) {}

  using Value = CareRecord;
  static constexpr std::string_view kKey = kCareKey;
  Value none() const;
  Value read(std::string_view text) const;
  std::string write(const Value& record) const { return serializeCareRecord(record); }

  // Whether every field reads its stored value, and every day of the log its
  // count.
  static bool readsAsStored(const json::Value& object);
  // The first field that holds what the program never writes, as a refusal
  // names it; empty where there is none. The members are looked at as
  // stored, so that a number written as text ("3") is refused.
  static std::string_view outOfRange(const json::Value& object);

  LocalCalendar* calendar;
};

// The sessions logged for a day; 0 when it has no entry.
double sessionsOn(const std::vector<SessionDay>& log, std::string_view day);
double sessionsOn(const CareRecord& record, std::string_view day);

// Judges one day against the daily goal: happiness drifts toward the day's
// achievement and health toward the new happiness. No other field changes.
CareRecord evaluateDay(const CareRecord& record, std::string_view day);

// Whether the clock agrees with the records well enough to judge by it.
enum class ClockVerdict {
  agrees,
  // Today is before the day last judged.
  beforeLastJudged,
  // Today is more than kMostDaysAfterActivity days after the newest
  // activity.
  farAfterActivity,
};

struct Evaluation {
  CareRecord record;
  int daysEvaluated = 0;
  // False when the record came back exactly as given, so nothing needs
  // writing.
  bool changed = false;
  ClockVerdict clock = ClockVerdict::agrees;
};

// The latest of the day last judged and the days with logged sessions up to
// today; empty where the record has no such date. A day logged later than
// today, under a clock set ahead, shows nothing about today's clock.
DateKey newestActivity(const CareRecord& record, const DateKey& today);

// Judges the days after lastEvaluatedDate that ended before today, oldest
// first, at most kMaxDaysPerEvaluation of them, and moves lastEvaluatedDate
// to the last day judged. Today itself is never judged, nor is a logged day
// later than today: it waits for its date.
// A wrong clock must not spoil the record: a today before the last judged
// day, or far after the newest activity, judges nothing and changes nothing,
// and the evaluation waits for a clock that agrees with the records. A last
// judged day further back than a start can judge counts as the day before
// the last kMaxDaysPerStart days.
// Rest and away days are passed over: happiness and health stay as they are
// for them, and the day is named in the record's rested days.
Evaluation evaluateMissedDays(const CareRecord& record, const DateKey& today, const RestDays& rest = {});

// Both runs of a start's evaluation, as a start or a REPLACE judges a record.
Evaluation evaluateAsStart(const CareRecord& record, const DateKey& today, const RestDays& rest = {});

// The days judged as rest or away days, as the record names them.
std::vector<DateKey> restedDays(const CareRecord& record);

// Owns the care record for the life of the screen. Every change builds a new
// record, writes the whole of it and then calls the change hook; an operation
// that would change nothing writes nothing and calls nothing.
class CareModel {
 public:
  // Loads the stored record, judges the missed days and writes the result,
  // also when it is the unchanged default record. When the store cannot be
  // read, the model runs on the default record and never writes the entry
  // while it lives, so the stored record waits intact for a start that can
  // read it.
  // `rest` names the days the evaluation passes over.
  CareModel(KeyValueStore& store, LocalCalendar& calendar, RestDays rest = {});
  CareModel(const CareModel&) = delete;
  CareModel& operator=(const CareModel&) = delete;

  const CareRecord& record() const { return m_record.value(); }
  // What the latest evaluation found of the clock.
  ClockVerdict clockVerdict() const { return m_clock; }
  Mood mood() const { return quillby::mood(record()); }
  DateKey todayKey() const;

  // The second evaluation run, for just after the screen is first shown; it
  // picks up days left over when more than one run's worth were missed. Only
  // the first call evaluates anything.
  void evaluateAgain();

  // Logs a completed focus, with a treat and 3 happiness, under the local
  // date of the moment it ended: endedMsAgo milliseconds before now.
  void recordSessionCompletion(double endedMsAgo = 0);
  // Each spends a treat, if there is one: feeding gives 8 happiness and 3
  // health, playing 8 happiness only.
  void feed();
  void play();
  // Whether a treat is there for feeding or playing to spend.
  bool hasTreat() const { return record().treats > 0; }
  // The goal limited to 1..12, not rounded; written even when it stays the
  // same. A NaN is no goal at all and is ignored.
  void setDailyGoal(double n);

  // Takes over a newly stored record as a start would load it: the missed
  // days are judged, up to both runs' worth, and written only if any were.
  void replaceRecord(CareRecord record);

  // The stored entry, for what could not be read of it.
  const PersistentEntry& entry() const { return m_record; }
  // The user's word on a record that could not be read: the one in memory
  // is stored in its place.
  void startAfresh();

  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

  // The rest and away days in force for the days not yet judged; the days
  // already judged keep what they were judged as.
  void setRestDays(RestDays rest) { m_rest = std::move(rest); }
  const RestDays& restDays() const { return m_rest; }

 private:
  void commit(CareRecord next);

  LocalCalendar& m_calendar;
  // A record that could not be read is never replaced: what runs in memory
  // started from the defaults and would overwrite the user's history.
  StoredRecord<CareFormat> m_record;
  RestDays m_rest;
  std::function<void()> m_onChange;
  ClockVerdict m_clock = ClockVerdict::agrees;
  bool m_evaluatedAgain = false;
};

}  // namespace quillby
