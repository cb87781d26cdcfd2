#include "core/care.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/focus_timer.h"

namespace quillby {

namespace {

constexpr double kMaxScore = 100;
// A day far beyond its goal still counts as no more than this percentage.
constexpr double kMaxAchievement = 130;
constexpr double kSessionHappiness = 3;
constexpr double kTreatHappiness = 8;
constexpr double kFeedHealth = 3;

// Written as separate weights rather than 1 - kept, which would round
// differently in double precision.
constexpr double kHappinessKept = 0.6;
constexpr double kAchievementWeight = 0.4;
constexpr double kHealthKept = 0.85;
constexpr double kHappinessWeight = 0.15;

constexpr double kSickBelowHealth = 30;
constexpr double kHappyFromHappiness = 75;
constexpr double kSadBelowHappiness = 35;

// A value below lo becomes lo, one above hi becomes hi.
double limit(double v, double lo, double hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// How stored members of the wrong JSON type are read. The aim is that bad
// data neither stops the program nor costs the user anything that was still
// good:
// - A number may also be stored as text that holds exactly one finite JSON
//   number ("4", "72.5"), as a hand edit or another writer might leave it.
//   It is read as that number and written back as a JSON number.
// - Any other value in place of a number (null, true, "abc", an array, an
//   object) cannot be understood. The field computes with its default, and
//   the stored value is carried untouched and written back as it was, until
//   an operation gives the field a new value of its own. The same holds for
//   a session count inside the log, which then counts as 0 sessions.
// - A sessionLog that is not an object is carried the same way and the log
//   counts as empty; the first session recorded starts a new log in its
//   place, since a log has to be an object to hold it.
// - A lastEvaluatedDate that is not text is carried the same way, with the
//   field left empty rather than set to today: today would claim days as
//   judged that never were. Text is kept as it is, whether or not it is a
//   DateKey. Either way evaluation only resumes from a real DateKey.
// - An unlockedDecorations that is not an array of texts is carried the
//   same way and the list counts as empty; no operation changes the list.
std::optional<double> readNumber(const json::Value& value) {
  if (value.isNumber()) return value.asNumber();
  if (!value.isString()) return std::nullopt;
  auto parsed = json::parse(value.asString());
  if (!parsed || !parsed->isNumber() || !std::isfinite(parsed->asNumber())) return std::nullopt;
  return parsed->asNumber();
}

std::optional<std::vector<std::string>> readTexts(const json::Value& value) {
  if (!value.isArray()) return std::nullopt;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value.at(i).isString()) return std::nullopt;
    texts.push_back(value.at(i).asString());
  }
  return texts;
}

std::vector<SessionDay> readSessionLog(const json::Value& log) {
  std::vector<SessionDay> days;
  for (std::size_t i = 0; i < log.size(); ++i) {
    SessionDay entry{.day = log.keyAt(i), .count = 0, .keptValue = std::nullopt};
    if (auto count = readNumber(log.at(i))) {
      entry.count = *count;
    } else {
      entry.keptValue = log.at(i);
    }
    days.push_back(std::move(entry));
  }
  return days;
}

// Each kind of field reads its stored value, or says it cannot.
bool readInto(CareField<double>& field, const json::Value& stored) {
  const std::optional<double> number = readNumber(stored);
  if (number) field = *number;
  return number.has_value();
}

bool readInto(CareField<std::vector<SessionDay>>& field, const json::Value& stored) {
  if (!stored.isObject()) return false;
  field = readSessionLog(stored);
  return true;
}

bool readInto(CareField<DateKey>& field, const json::Value& stored) {
  if (stored.isString()) {
    field = stored.asString();
    return true;
  }
  // A date's default, today, would claim days as judged that never were.
  field.clear();
  return false;
}

bool readInto(CareField<std::vector<std::string>>& field, const json::Value& stored) {
  std::optional<std::vector<std::string>> texts = readTexts(stored);
  if (texts) field = std::move(*texts);
  return texts.has_value();
}

// Each kind of field as stored.
json::Value storedForm(double number) { return json::Value::number(number); }

json::Value storedForm(const std::vector<SessionDay>& days) {
  json::Value log = json::Value::object();
  for (const SessionDay& entry : days) {
    log.set(entry.day, entry.keptValue ? *entry.keptValue : json::Value::number(entry.count));
  }
  return log;
}

json::Value storedForm(const DateKey& day) { return json::Value::string(day); }

json::Value storedForm(const std::vector<std::string>& texts) {
  json::Value list = json::Value::array();
  for (const std::string& text : texts) list.push(json::Value::string(text));
  return list;
}

// Judges one day in place.
void applyDay(CareRecord& record, std::string_view day) {
  const double count = sessionsOn(record, day);
  double achievement = 0;
  if (record.dailyGoal > 0) {
    achievement = count / record.dailyGoal * 100;
  } else {
    achievement = count > 0 ? 100 : 0;
  }
  achievement = limit(achievement, 0, kMaxAchievement);
  record.happiness = limit(record.happiness * kHappinessKept + achievement * kAchievementWeight, 0, kMaxScore);
  record.health = limit(record.health * kHealthKept + record.happiness * kHappinessWeight, 0, kMaxScore);
}

}  // namespace

std::string_view moodWord(Mood mood) {
  switch (mood) {
    case Mood::sick: return "sick";
    case Mood::sad: return "sad";
    case Mood::happy: return "happy";
    case Mood::neutral: break;
  }
  return "neutral";
}

Mood mood(const CareRecord& record) {
  if (record.health < kSickBelowHealth) return Mood::sick;
  if (record.happiness >= kHappyFromHappiness) return Mood::happy;
  if (record.happiness < kSadBelowHappiness) return Mood::sad;
  return Mood::neutral;
}

CareRecord defaultCareRecord(const DateKey& today) {
  CareRecord record;
  record.lastEvaluatedDate = today;
  return record;
}

CareRecord parseCareRecord(std::string_view text, const DateKey& today) {
  const std::optional<json::Value> stored = storedObject(text);
  return stored ? parseCareRecord(*stored, today) : defaultCareRecord(today);
}

CareRecord parseCareRecord(const json::Value& object, const DateKey& today) {
  CareRecord record = defaultCareRecord(today);
  if (!object.isObject()) return record;
  const json::Value* stored = &object;
  for (std::size_t i = 0; i < stored->size(); ++i) {
    const std::string& name = stored->keyAt(i);
    const json::Value& value = stored->at(i);
    bool isField = false;
    forEachCareField(record, [&](auto& field) {
      if (field.name() != name) return;
      isField = true;
      if (!readInto(field, value)) field.keep(value);
    });
    if (!isField) record.keptMembers.set(name, value);
  }
  return record;
}

std::string serializeCareRecord(const CareRecord& record) {
  json::Value out = json::Value::object();
  forEachCareField(record, [&out](const auto& field) {
    out.set(std::string(field.name()), field.kept() ? *field.kept() : storedForm(field));
  });
  for (std::size_t i = 0; i < record.keptMembers.size(); ++i) {
    out.set(record.keptMembers.keyAt(i), record.keptMembers.at(i));
  }
  return json::stringify(out);
}

CareRecord CareFormat::none() const { return defaultCareRecord(toDateKey(calendar->today())); }

CareRecord CareFormat::read(std::string_view text) const {
  return parseCareRecord(text, toDateKey(calendar->today()));
}

bool CareFormat::readsAsStored(const json::Value& object) {
  // The date only fills in a default, which the check never looks at.
  return careRecordRead(parseCareRecord(object, "2000-01-01"));
}

std::string_view CareFormat::outOfRange(const json::Value& object) {
  const CareRecord fields;
  const auto whole = [](const json::Value* member, double least, double most) {
    return storedWhole(member, least, most).has_value();
  };
  const auto within = [](const json::Value* member, double least, double most) {
    return member->isNumber() && member->asNumber() >= least && member->asNumber() <= most;
  };
  const json::Value* goal = object.find(fields.dailyGoal.name());
  if (goal && !whole(goal, kMinDailyGoal, kMaxDailyGoal)) return "the daily goal";
  const json::Value* treats = object.find(fields.treats.name());
  if (treats && !whole(treats, 0, kMaxCount)) return "the treats";
  const json::Value* happiness = object.find(fields.happiness.name());
  if (happiness && !within(happiness, 0, kMaxScore)) return "the happiness";
  const json::Value* health = object.find(fields.health.name());
  if (health && !within(health, 0, kMaxScore)) return "the health";
  // A stored date that is not a key would stop every evaluation.
  const json::Value* last = object.find(fields.lastEvaluatedDate.name());
  if (last && !(last->isString() && parseDateKey(last->asString()))) return "the day last judged";
  if (const json::Value* log = object.find(fields.sessionLog.name())) {
    if (!log->isObject()) return "a day's sessions";
    for (std::size_t i = 0; i < log->size(); ++i) {
      if (!parseDateKey(log->keyAt(i)) || !whole(&log->at(i), 0, kMaxSessionsPerDay)) return "a day's sessions";
    }
  }
  return {};
}

bool careRecordRead(const CareRecord& record) {
  bool read = true;
  forEachCareField(record, [&read](const auto& field) { read = read && field.read(); });
  for (const SessionDay& day : record.sessionLog) read = read && !day.keptValue;
  return read;
}

double sessionsOn(const std::vector<SessionDay>& log, std::string_view day) {
  for (const SessionDay& entry : log) {
    if (entry.day == day) return entry.count;
  }
  return 0;
}

double sessionsOn(const CareRecord& record, std::string_view day) { return sessionsOn(record.sessionLog, day); }

CareRecord evaluateDay(const CareRecord& record, std::string_view day) {
  CareRecord next = record;
  applyDay(next, day);
  return next;
}

DateKey newestActivity(const CareRecord& record, const DateKey& today) {
  DateKey newest;
  if (parseDateKey(record.lastEvaluatedDate.value())) newest = record.lastEvaluatedDate;
  for (const SessionDay& day : record.sessionLog) {
    if (day.count > 0 && day.day > newest && day.day <= today && parseDateKey(day.day)) newest = day.day;
  }
  return newest;
}

std::vector<DateKey> restedDays(const CareRecord& record) {
  std::vector<DateKey> days;
  const json::Value* list = record.keptMembers.find(kRestedDaysMember);
  if (!list || !list->isArray()) return days;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (list->at(i).isString()) days.push_back(list->at(i).asString());
  }
  return days;
}

namespace {

// Names a day passed over among the record's rested days. A list that is not
// one of texts is carried as it was, and the day goes unnamed.
void noteRested(CareRecord& record, const DateKey& day) {
  const json::Value* kept = record.keptMembers.find(kRestedDaysMember);
  if (kept && !kept->isArray()) return;
  json::Value list = kept ? *kept : json::Value::array();
  list.push(json::Value::string(day));
  record.keptMembers.set(std::string(kRestedDaysMember), std::move(list));
}

}  // namespace

Evaluation evaluateMissedDays(const CareRecord& record, const DateKey& today, const RestDays& rest) {
  Evaluation result{.record = record, .daysEvaluated = 0, .changed = false, .clock = ClockVerdict::agrees};
  if (!parseDateKey(record.lastEvaluatedDate.value()) || !parseDateKey(today)) return result;
  if (record.lastEvaluatedDate > today) {
    result.clock = ClockVerdict::beforeLastJudged;
    return result;
  }
  const std::optional<DateKey> believedUntil = addDays(newestActivity(record, today), kMostDaysAfterActivity);
  if (believedUntil && today > *believedUntil) {
    result.clock = ClockVerdict::farAfterActivity;
    return result;
  }
  std::optional<DateKey> day = addDays(record.lastEvaluatedDate.value(), 1);
  const std::optional<DateKey> firstDayOfStart = addDays(today, -kMaxDaysPerStart);
  if (day && firstDayOfStart && *day < *firstDayOfStart) day = firstDayOfStart;
  DateKey lastDone;
  for (; day && *day < today && result.daysEvaluated < kMaxDaysPerEvaluation; day = addDays(*day, 1)) {
    if (rest.unjudged(*day)) noteRested(result.record, *day);
    else applyDay(result.record, *day);
    lastDone = *day;
    ++result.daysEvaluated;
  }
  if (result.daysEvaluated > 0) {
    result.record.lastEvaluatedDate = lastDone;
    result.changed = true;
  }
  return result;
}

Evaluation evaluateAsStart(const CareRecord& record, const DateKey& today, const RestDays& rest) {
  Evaluation first = evaluateMissedDays(record, today, rest);
  Evaluation second = evaluateMissedDays(first.record, today, rest);
  second.daysEvaluated += first.daysEvaluated;
  second.changed = second.changed || first.changed;
  second.clock = first.clock;
  return second;
}

CareModel::CareModel(KeyValueStore& store, LocalCalendar& calendar, RestDays rest)
    : m_calendar(calendar), m_record(store, CareFormat(calendar)), m_rest(std::move(rest)) {
  Evaluation evaluation = evaluateMissedDays(record(), todayKey(), m_rest);
  m_clock = evaluation.clock;
  // Written even when nothing changed, so that the first start creates the
  // entry and text that is not JSON is replaced.
  (void)m_record.set(std::move(evaluation.record));
}

DateKey CareModel::todayKey() const { return toDateKey(m_calendar.today()); }

void CareModel::evaluateAgain() {
  if (m_evaluatedAgain) return;
  m_evaluatedAgain = true;
  Evaluation evaluation = evaluateMissedDays(record(), todayKey(), m_rest);
  if (evaluation.changed) commit(std::move(evaluation.record));
}

void CareModel::replaceRecord(CareRecord stored) {
  Evaluation evaluation = evaluateAsStart(stored, todayKey(), m_rest);
  m_record.replace(std::move(evaluation.record));
  m_clock = evaluation.clock;
  if (evaluation.changed) (void)m_record.write();
  if (m_onChange) m_onChange();
}

void CareModel::startAfresh() {
  (void)m_record.startAfresh(Afresh::asShown);
  if (m_onChange) m_onChange();
}

void CareModel::recordSessionCompletion(double endedMsAgo) {
  // The day is that of the moment the focus ended, so one that ends after
  // midnight counts for the new day, and one that ended before midnight but
  // was only noticed after it still counts for the old day.
  const DateKey today = toDateKey(m_calendar.dateMsAgo(std::max(0.0, endedMsAgo)));
  std::vector<SessionDay> log = record().sessionLog;
  auto entry = std::find_if(log.begin(), log.end(), [&today](const SessionDay& d) { return d.day == today; });
  if (entry != log.end()) {
    entry->count = entry->count + 1;
    entry->keptValue.reset();
  } else {
    log.push_back({.day = today, .count = 1, .keptValue = std::nullopt});
  }
  CareRecord next = record();
  next.sessionLog = std::move(log);
  next.treats = record().treats + 1;
  next.happiness = limit(record().happiness + kSessionHappiness, 0, kMaxScore);
  commit(std::move(next));
}

void CareModel::feed() {
  if (!hasTreat()) return;
  CareRecord next = record();
  next.treats = record().treats - 1;
  next.happiness = limit(record().happiness + kTreatHappiness, 0, kMaxScore);
  next.health = limit(record().health + kFeedHealth, 0, kMaxScore);
  commit(std::move(next));
}

void CareModel::play() {
  if (!hasTreat()) return;
  CareRecord next = record();
  next.treats = record().treats - 1;
  next.happiness = limit(record().happiness + kTreatHappiness, 0, kMaxScore);
  commit(std::move(next));
}

void CareModel::setDailyGoal(double n) {
  if (std::isnan(n)) return;
  CareRecord next = record();
  next.dailyGoal = limit(n, kMinDailyGoal, kMaxDailyGoal);
  commit(std::move(next));
}

void CareModel::commit(CareRecord next) {
  // Neither failure matters here: a record that could not be read is held
  // back by the entry, and after a refused write the record in memory goes
  // on and the next change writes the whole of it again.
  (void)m_record.set(std::move(next));
  if (m_onChange) m_onChange();
}

}  // namespace quillby
