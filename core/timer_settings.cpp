/*
 * Turns the stored settings text into usable settings, checks such text for an import, and applies
 * the user's changes to it. Reading yields two things side by side: the settings in force and the
 * JSON object they came from, which may still hold values that were not usable. Changes and resets
 * both go through apply, which edits a copy of that pair and hands it to the record to store. The
 * tables of number and flag settings drive the reading, checking and writing alike, while the two
 * rest members are handled apart.
 */
#include "core/timer_settings.h"

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace quillby {

namespace {

std::optional<int> wholeInRange(const json::Value* member, const NumberSetting& s) {
  return storedWhole(member, s.least, s.most);
}

// A stored value as a refusal shows it: its JSON, cut short where long.
std::string shownValue(const json::Value& value) {
  constexpr std::size_t kLongest = 40;
  const std::string text = json::stringify(value);
  return text.size() <= kLongest ? text : text.substr(0, kLongest) + "\u2026";
}

}  // namespace

StoredSettings readStoredSettings(std::string_view text) {
  StoredSettings stored;
  auto value = json::parse(text);
  if (!value || !value->isObject()) return stored;
  stored.object = std::move(*value);
  for (const NumberSetting& s : kNumberSettings) {
    // A value that fails leaves the field at its default but stays in the object: a stored
    // focusMinutes of 200 gives 25 in the settings and 200 in the object.
    if (auto v = wholeInRange(stored.object.find(s.member), s)) stored.settings.*s.field = *v;
  }
  for (const FlagSetting& s : kFlagSettings) {
    const json::Value* member = stored.object.find(s.member);
    if (member && member->isBoolean()) stored.settings.*s.field = member->asBoolean();
  }
  stored.settings.rest = {.weekdays = readRestWeekdays(stored.object.find(kRestDaysMember)),
                          .awayUntil = readAwayUntil(stored.object.find(kAwayUntilMember))};
  return stored;
}

bool settingsEntryReadable(std::string_view text) {
  if (text.empty()) return true;
  const auto value = json::parse(text);
  if (!value || !value->isObject()) return false;
  for (const NumberSetting& s : kNumberSettings) {
    const json::Value* member = value->find(s.member);
    // Only a member that is present can fail; a missing one simply means its default.
    if (member && !wholeInRange(member, s)) return false;
  }
  for (const FlagSetting& s : kFlagSettings) {
    const json::Value* member = value->find(s.member);
    if (member && !member->isBoolean()) return false;
  }
  return restMembersReadable(value->find(kRestDaysMember), value->find(kAwayUntilMember));
}

bool SettingsFormat::shapeReadable(const json::Value& object) {
  for (const NumberSetting& s : kNumberSettings) {
    const json::Value* member = object.find(s.member);
    // Type alone is judged here, so 25.5 or 200 passes and is left for outOfRange to name.
    if (member && !member->isNumber()) return false;
  }
  for (const FlagSetting& s : kFlagSettings) {
    const json::Value* member = object.find(s.member);
    if (member && !member->isBoolean()) return false;
  }
  const json::Value* restDays = object.find(kRestDaysMember);
  if (restDays && !restDays->isArray()) return false;
  const json::Value* awayUntil = object.find(kAwayUntilMember);
  return !awayUntil || awayUntil->isString();
}

std::string SettingsFormat::outOfRange(const json::Value& object) {
  for (const NumberSetting& s : kNumberSettings) {
    const json::Value* member = object.find(s.member);
    if (!member || wholeInRange(member, s)) continue;
    // wholeInRange fails for a wrong type as well as a wrong value, so the type is sorted out
    // before asNumber is used. A focusMinutes of 200 gets past this line and is told to be a whole
    // number of minutes from 5 to 120.
    if (!member->isNumber()) return "the settings are not numbers where numbers belong";
    const std::string name = s.label.empty() ? std::string(s.member) : std::string(s.label);
    const std::string units = s.units.empty() ? std::string() : " of " + std::string(s.units);
    return name + " in the settings is " + numberText(member->asNumber()) + "; it must be a whole number" + units +
           " from " + std::to_string(s.least) + " to " + std::to_string(s.most);
  }
  const json::Value* restDays = object.find(kRestDaysMember);
  const json::Value* awayUntil = object.find(kAwayUntilMember);
  // Each rest member is checked with null in the other's place, so that a failure belongs to the
  // one the message names.
  if (restDays && !restMembersReadable(restDays, nullptr)) {
    return std::string(kRestDaysLabel) + " in the settings is " + shownValue(*restDays) +
           "; it must be weekday numbers from 1 (Monday) to 7 (Sunday), each once";
  }
  if (awayUntil && !restMembersReadable(nullptr, awayUntil)) {
    return std::string(kAwayUntilLabel) + " in the settings is " + shownValue(*awayUntil) +
           "; it must be a date, YYYY-MM-DD, or none";
  }
  return {};
}

SettingsModel::SettingsModel(KeyValueStore& store) : m_record(store) {}

void SettingsModel::change(TimerSettings next) { apply(next, false); }

// The true forces the write even when the settings in force already equal the defaults, since the
// object may still hold an unusable value behind one of them.
void SettingsModel::resetToDefaults() { apply(TimerSettings{}, true); }

void SettingsModel::replaceStored(std::string_view text) {
  m_record.replace(text);
  if (m_onChange) m_onChange();
}

void SettingsModel::startAfresh() {
  (void)m_record.startAfresh(Afresh::emptied);
  if (m_onChange) m_onChange();
}

void SettingsModel::apply(TimerSettings next, bool every) {
  // Clamping comes before the comparison, so asking for 3 focus minutes when 5 are set counts as
  // no change: nothing is written and no callback runs.
  for (const NumberSetting& s : kNumberSettings) next.*s.field = std::clamp(next.*s.field, s.least, s.most);
  const TimerSettings before = m_record.value().settings;
  if (next == before && !every) return;
  StoredSettings stored = m_record.value();
  // What the store holds could not be read, so there is nothing of it to
  // keep: the user's settings replace it whole.
  const bool replacesUnread = m_record.unread();
  if (replacesUnread) {
    // With the object emptied, the rest members are no longer found in it, so below they are
    // written only if this change altered them.
    stored.object = json::Value::object();
    every = true;
  }
  json::Value& object = stored.object;
  // A member is written when the user changed its setting, or when it is
  // missing; a stored value this program cannot use stays until then.
  for (const NumberSetting& s : kNumberSettings) {
    // With an unusable focusMinutes of 200 stored, changing only the short break leaves the 200 in
    // place; a reset replaces it with 25.
    if (every || next.*s.field != before.*s.field || !object.find(s.member)) {
      object.set(std::string(s.member), json::Value::number(next.*s.field));
    }
  }
  for (const FlagSetting& s : kFlagSettings) {
    if (every || next.*s.field != before.*s.field || !object.find(s.member)) {
      object.set(std::string(s.member), json::Value::boolean(next.*s.field));
    }
  }
  // The rest days are written only once the user has set them, so that a
  // user who never does stores nothing of them.
  if (next.rest.weekdays != before.rest.weekdays || (every && object.find(kRestDaysMember))) {
    object.set(std::string(kRestDaysMember), storedRestWeekdays(next.rest.weekdays));
  }
  if (next.rest.awayUntil != before.rest.awayUntil || (every && object.find(kAwayUntilMember))) {
    object.set(std::string(kAwayUntilMember), json::Value::string(next.rest.awayUntil));
  }
  // The record's text is made from the object alone, so the settings have to be updated beside it
  // for settings() to show the change at once.
  stored.settings = next;
  // A refused write is ignored: the settings hold in memory and the next
  // change writes them again.
  if (replacesUnread) (void)m_record.choose(std::move(stored));
  else (void)m_record.set(std::move(stored));
  // Called once the record holds the new settings, so a listener that reads them sees the change,
  // even where a damaged entry kept it from being stored.
  if (m_onChange) m_onChange();
}

}  // namespace quillby
