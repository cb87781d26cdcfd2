/*
 * Keeps finished focuses one by one for recent days and as minutes per intent for older ones.
 * Stored text is parsed into typed entries, with whatever does not read set aside in kept lists,
 * so that serializing can put it back. The model folds old days when it opens a found record,
 * after a focus is logged and after the stored text is replaced, then hands the result to its
 * record to be stored. The sums by intent and in total read both forms, while recent intents come
 * from the unfolded focuses alone. New focuses go at the end of their list, and that order is what
 * makes the last one the latest.
 */
#include "core/session_log.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "core/number_text.h"

namespace quillby {

namespace {

constexpr std::string_view kFocusesMember = "focuses";
constexpr std::string_view kFoldedMember = "folded";
constexpr int kMinutesPerDay = 24 * 60;

// Hours and minutes need two digits each: "09:30" passes, while "9:30" fails on its length and
// "24:00" on its hour.
bool isStartTime(std::string_view text) {
  if (text.size() != 5 || text[2] != ':') return false;
  for (int i : {0, 1, 3, 4}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int hours = (text[0] - '0') * 10 + (text[1] - '0');
  const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
  return hours < 24 && minutes < 60;
}

std::string startText(int minuteOfDay) {
  // The remainder of a negative number is negative in C++, so a day is added before the second
  // remainder: -30 becomes 1410, which reads "23:30".
  const int m = ((minuteOfDay % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
  return zeroPadded(m / 60, 2) + ":" + zeroPadded(m % 60, 2);
}

bool isIntent(const json::Value& value) {
  return value.isString() && intentLength(value.asString()) <= kMaxIntentChars;
}

std::optional<FocusRecord> readFocus(const json::Value& item) {
  // A longer array passes too. Its further elements are not looked at, but they survive in the
  // stored copy taken below.
  if (!item.isArray() || item.size() < 4) return std::nullopt;
  const json::Value& day = item.at(0);
  const json::Value& start = item.at(1);
  const json::Value& minutes = item.at(2);
  const json::Value& intent = item.at(3);
  if (!day.isString() || !parseDateKey(day.asString())) return std::nullopt;
  if (!start.isString() || !isStartTime(start.asString())) return std::nullopt;
  if (!storedWhole(&minutes, 1, kMaxLoggedMinutes)) return std::nullopt;
  if (!isIntent(intent)) return std::nullopt;
  return FocusRecord{.day = day.asString(),
                     .start = start.asString(),
                     .minutes = static_cast<int>(minutes.asNumber()),
                     .intent = intent.asString(),
                     .stored = item};
}

std::optional<FoldedTotal> readFolded(const json::Value& item) {
  if (!item.isArray() || item.size() < 3) return std::nullopt;
  const json::Value& day = item.at(0);
  const json::Value& intent = item.at(1);
  const json::Value& minutes = item.at(2);
  if (!day.isString() || !parseDateKey(day.asString())) return std::nullopt;
  // Null stands for the day's minutes that are not held under an intent; it is distinct from an
  // empty text, which is an intent like another.
  if (!intent.isNull() && !isIntent(intent)) return std::nullopt;
  // A folded day holds at most a day's minutes.
  if (!storedWhole(&minutes, 0, kMinutesPerDay)) return std::nullopt;
  return FoldedTotal{.day = day.asString(),
                     .intent = intent.isNull() ? std::nullopt : std::optional<std::string>(intent.asString()),
                     .minutes = minutes.asNumber()};
}

json::Value storedForm(const FocusRecord& focus) {
  // A focus that was read goes back exactly as it came, including elements this code does not
  // know; one logged in this run has no such copy and is built from its fields.
  if (focus.stored) return *focus.stored;
  json::Value item = json::Value::array();
  item.push(json::Value::string(focus.day));
  item.push(json::Value::string(focus.start));
  item.push(json::Value::number(focus.minutes));
  item.push(json::Value::string(focus.intent));
  return item;
}

json::Value storedForm(const FoldedTotal& total) {
  json::Value item = json::Value::array();
  item.push(json::Value::string(total.day));
  item.push(total.intent ? json::Value::string(*total.intent) : json::Value());
  item.push(json::Value::number(total.minutes));
  return item;
}

// Larger first; equal ones by their text, the intents of no name last.
bool comesBefore(const IntentMinutes& a, const IntentMinutes& b) {
  if (a.minutes != b.minutes) return a.minutes > b.minutes;
  if (a.intent.has_value() != b.intent.has_value()) return a.intent.has_value();
  // Two missing intents compare as neither less than the other, which keeps this a strict
  // ordering, as std::sort requires.
  return a.intent < b.intent;
}

}  // namespace

// Counts characters, not bytes, by skipping UTF-8 continuation bytes, those of the form 10xxxxxx:
// an "é" of two bytes counts once.
int intentLength(std::string_view intent) {
  int n = 0;
  for (char c : intent) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string cleanIntent(std::string_view typed) {
  std::string line;
  for (char c : typed) {
    const auto b = static_cast<unsigned char>(c);
    // Line breaks, tabs and other control characters become spaces, so the intent stays on one
    // line and the trim below removes them at the ends.
    line.push_back(b < 0x20 || b == 0x7F ? ' ' : c);
  }
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  line = line.substr(first, line.find_last_not_of(' ') - first + 1);
  // Cut at a character's first byte, never inside one.
  int chars = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    if (chars == kMaxIntentChars) {
      // Here i is the first byte of the character after the last one allowed, so what stays ends
      // on a whole character.
      line.resize(i);
      break;
    }
    ++chars;
  }
  // The cut may have left a space at the end, so the end is trimmed once more.
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

SessionLog parseSessionLog(std::string_view text) {
  const std::optional<json::Value> stored = storedObject(text);
  return stored ? parseSessionLog(*stored) : SessionLog{};
}

// Nothing in the object is dropped on the way in: an element or member that does not read as its
// type goes to a kept list. An argument that is not an object gives an empty log.
SessionLog parseSessionLog(const json::Value& object) {
  SessionLog log;
  if (!object.isObject()) return log;
  const json::Value* stored = &object;
  for (std::size_t i = 0; i < stored->size(); ++i) {
    const std::string& name = stored->keyAt(i);
    const json::Value& value = stored->at(i);
    if (name == kFocusesMember && value.isArray()) {
      for (std::size_t k = 0; k < value.size(); ++k) {
        if (auto focus = readFocus(value.at(k))) log.focuses.push_back(std::move(*focus));
        else log.keptFocuses.push_back(value.at(k));
      }
    } else if (name == kFoldedMember && value.isArray()) {
      for (std::size_t k = 0; k < value.size(); ++k) {
        if (auto total = readFolded(value.at(k))) log.folded.push_back(std::move(*total));
        else log.keptFolded.push_back(value.at(k));
      }
    } else {
      // A list that is not an array is carried as it was, under its name;
      // the first focus logged starts a new list in its place.
      log.keptMembers.set(name, value);
    }
  }
  return log;
}

std::string serializeSessionLog(const SessionLog& log) {
  json::Value focuses = json::Value::array();
  // Kept elements go before the readable ones, so the latest focus remains the last in the stored
  // list.
  for (const json::Value& kept : log.keptFocuses) focuses.push(kept);
  for (const FocusRecord& focus : log.focuses) focuses.push(storedForm(focus));
  json::Value folded = json::Value::array();
  for (const json::Value& kept : log.keptFolded) folded.push(kept);
  for (const FoldedTotal& total : log.folded) folded.push(storedForm(total));
  json::Value out = json::Value::object();
  // A stored list that was not an array stays as it was until there is
  // something to put in its place.
  const json::Value* oddFocuses = log.keptMembers.find(kFocusesMember);
  const json::Value* oddFolded = log.keptMembers.find(kFoldedMember);
  out.set(std::string(kFocusesMember), oddFocuses && focuses.size() == 0 ? *oddFocuses : std::move(focuses));
  out.set(std::string(kFoldedMember), oddFolded && folded.size() == 0 ? *oddFolded : std::move(folded));
  for (std::size_t i = 0; i < log.keptMembers.size(); ++i) {
    const std::string& name = log.keptMembers.keyAt(i);
    // These two names were settled above; setting them again from the kept members would put the
    // odd value over the new list.
    if (name == kFocusesMember || name == kFoldedMember) continue;
    out.set(name, log.keptMembers.at(i));
  }
  return json::stringify(out);
}

bool SessionsFormat::readsAsStored(const json::Value& object) { return sessionLogRead(parseSessionLog(object)); }

// Checks sums that no single entry shows, and names the first kind found too large; an empty
// answer means within range. Entries that did not read are not counted.
std::string_view SessionsFormat::outOfRange(const json::Value& object) {
  const SessionLog log = parseSessionLog(object);
  std::map<std::string, int> perDay;
  for (const FocusRecord& focus : log.focuses) {
    if (++perDay[focus.day] > kMaxSessionsPerDay) return "a logged focus";
  }
  std::map<std::string, double> foldedPerDay;
  for (const FoldedTotal& total : log.folded) {
    // The limit holds for the day across its intents: 900 and 600 minutes each pass readFolded,
    // but together make 1500, more than the 1440 of a day.
    if ((foldedPerDay[total.day] += total.minutes) > kMinutesPerDay) return "a folded day";
  }
  return {};
}

// Members of other names do not count against the log, since they are carried through unchanged.
bool sessionLogRead(const SessionLog& log) {
  return log.keptFocuses.empty() && log.keptFolded.empty() && !log.keptMembers.find(kFocusesMember) &&
         !log.keptMembers.find(kFoldedMember);
}

// Moves focuses from before the kept days into totals per day and intent. The flag tells the
// caller whether anything moved, and so whether a write is needed.
Folding foldOldDays(SessionLog log, const DateKey& today) {
  // Today is one of the kept days, hence the one less: were three days kept, the 10th would make
  // the 8th the first of them.
  const std::optional<DateKey> firstKept = addDays(today, -(kKeptLogDays - 1));
  if (!firstKept) return {std::move(log), false};
  const auto old = [&firstKept](const FocusRecord& f) { return f.day < *firstKept; };
  // With no old focus the log goes back untouched, and totals folded earlier are not ranked again.
  if (std::none_of(log.focuses.begin(), log.focuses.end(), old)) return {std::move(log), false};

  // Every folded day, old and new, as its intents' minutes.
  std::map<DateKey, std::map<std::optional<std::string>, double>> days;
  // Earlier totals go in first, so an old focus on a day already folded adds to that day instead
  // of making a second entry for it.
  for (const FoldedTotal& total : log.folded) days[total.day][total.intent] += total.minutes;
  std::vector<FocusRecord> kept;
  for (FocusRecord& focus : log.focuses) {
    if (old(focus)) {
      days[focus.day][focus.intent] += focus.minutes;
    } else {
      kept.push_back(std::move(focus));
    }
  }
  log.focuses = std::move(kept);
  log.folded.clear();
  // An old focus has at least one minute, so there is now a folded list to take the place of the
  // odd value.
  log.keptMembers.erase(kFoldedMember);
  for (auto& [day, intents] : days) {
    std::vector<IntentMinutes> named;
    double others = 0;
    for (const auto& [intent, minutes] : intents) {
      if (intent) named.push_back({intent, minutes});
      else others += minutes;
    }
    std::sort(named.begin(), named.end(), comesBefore);
    for (std::size_t i = 0; i < named.size(); ++i) {
      if (i < static_cast<std::size_t>(kFoldedIntentsPerDay)) {
        log.folded.push_back({.day = day, .intent = named[i].intent, .minutes = named[i].minutes});
      } else {
        // Intents past the limit lose their names for good. If two were kept, 50, 30 and 20
        // minutes beside 10 unnamed would become 50, 30 and 30 unnamed.
        others += named[i].minutes;
      }
    }
    if (others > 0) log.folded.push_back({.day = day, .intent = std::nullopt, .minutes = others});
  }
  return {std::move(log), true};
}

// Folding moves minutes from one list to the other without changing their sum, so this total stays
// the same across a fold.
double totalFocusMinutes(const SessionLog& log) {
  double total = 0;
  for (const FocusRecord& focus : log.focuses) total += focus.minutes;
  for (const FoldedTotal& folded : log.folded) total += folded.minutes;
  return total;
}

// Both end days are included. For folded days, minutes that lost their intent are summed under the
// missing one, so a named intent may show less than was spent on it.
std::vector<IntentMinutes> minutesByIntent(const SessionLog& log, std::string_view first, std::string_view last) {
  std::map<std::optional<std::string>, double> sums;
  const auto within = [&](std::string_view day) { return day >= first && day <= last; };
  for (const FocusRecord& focus : log.focuses) {
    if (within(focus.day)) sums[focus.intent] += focus.minutes;
  }
  for (const FoldedTotal& folded : log.folded) {
    if (within(folded.day)) sums[folded.intent] += folded.minutes;
  }
  std::vector<IntentMinutes> list;
  for (const auto& [intent, minutes] : sums) list.push_back({intent, minutes});
  std::sort(list.begin(), list.end(), comesBefore);
  return list;
}

std::vector<std::string> recentIntents(const SessionLog& log, int n) {
  std::vector<std::string> intents;
  // Walks back from the latest focus, so an intent used several times takes the place of its
  // latest use. An n of zero or less gives an empty list.
  for (auto it = log.focuses.rbegin(); it != log.focuses.rend() && static_cast<int>(intents.size()) < n; ++it) {
    if (it->intent.empty()) continue;
    if (std::find(intents.begin(), intents.end(), it->intent) == intents.end()) intents.push_back(it->intent);
  }
  return intents;
}

SessionLogModel::SessionLogModel(KeyValueStore& store, LocalCalendar& calendar)
    : m_record(store), m_calendar(calendar) {
  if (!m_record.found()) return;
  Folding folding = foldOldDays(m_record.value(), toDateKey(m_calendar.today()));
  // The folded log is stored just when folding moved something, so an ordinary start makes no
  // write here.
  if (folding.changed) (void)m_record.set(std::move(folding.log));
}

// A focus belongs to the day it ended on, while its start is a time of day alone: 25 minutes
// ending at 00:10 are logged under the new day with the start "23:45".
void SessionLogModel::recordFocus(int minutes, std::string_view intent, double endedMsAgo) {
  // A negative age, which would put the end in the future, is taken as now.
  const double ago = std::max(0.0, endedMsAgo);
  const double startedAgo = ago + std::max(0, minutes) * 60'000.0;
  FocusRecord focus{.day = toDateKey(m_calendar.dateMsAgo(ago)),
                    .start = startText(m_calendar.minuteOfDayMsAgo(startedAgo)),
                    .minutes = std::clamp(minutes, 1, kMaxLoggedMinutes),
                    .intent = cleanIntent(intent)};
  SessionLog next = log();
  next.focuses.push_back(std::move(focus));
  // A list kept in place of the focuses gives way to one that holds them.
  next.keptMembers.erase(kFocusesMember);
  // A refused write is ignored: the log holds in memory and the next focus
  // writes the whole of it again. An unread entry is held back.
  (void)m_record.set(foldOldDays(std::move(next), toDateKey(m_calendar.today())).log);
  if (m_onChange) m_onChange();
}

void SessionLogModel::replaceStored(std::string_view text) {
  m_record.replace(text);
  // Replaced text may hold days older than the kept ones, so it is folded before the listener is
  // told and can look at the log.
  Folding folding = foldOldDays(log(), toDateKey(m_calendar.today()));
  if (folding.changed) (void)m_record.set(std::move(folding.log));
  if (m_onChange) m_onChange();
}

void SessionLogModel::startAfresh() {
  (void)m_record.startAfresh(Afresh::emptied);
  if (m_onChange) m_onChange();
}

}  // namespace quillby
