#include "core/timer_settings.h"

#include <algorithm>
#include <cmath>

namespace quillby {

namespace {

std::optional<int> wholeInRange(const json::Value* member, const NumberSetting& s) {
  if (!member || !member->isNumber()) return std::nullopt;
  const double v = member->asNumber();
  if (!(v >= s.least && v <= s.most) || std::floor(v) != v) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

StoredSettings readStoredSettings(std::string_view text) {
  StoredSettings stored;
  auto value = json::parse(text);
  if (!value || !value->isObject()) return stored;
  stored.object = std::move(*value);
  for (const NumberSetting& s : kNumberSettings) {
    if (auto v = wholeInRange(stored.object.find(s.member), s)) stored.settings.*s.field = *v;
  }
  for (const FlagSetting& s : kFlagSettings) {
    const json::Value* member = stored.object.find(s.member);
    if (member && member->isBoolean()) stored.settings.*s.field = member->asBoolean();
  }
  return stored;
}

bool settingsEntryReadable(std::string_view text) {
  if (text.empty()) return true;
  const auto value = json::parse(text);
  if (!value || !value->isObject()) return false;
  for (const NumberSetting& s : kNumberSettings) {
    const json::Value* member = value->find(s.member);
    if (member && !wholeInRange(member, s)) return false;
  }
  for (const FlagSetting& s : kFlagSettings) {
    const json::Value* member = value->find(s.member);
    if (member && !member->isBoolean()) return false;
  }
  return true;
}

SettingsModel::SettingsModel(KeyValueStore& store) : m_entry(store, kSettingsKey, &isJsonObjectText) {
  if (const std::optional<std::string> text = m_entry.read()) m_stored = readStoredSettings(*text);
}

void SettingsModel::change(TimerSettings next) { apply(next, false); }

void SettingsModel::resetToDefaults() { apply(TimerSettings{}, true); }

void SettingsModel::replaceStored(std::string_view text) {
  m_stored = text.empty() ? StoredSettings{} : readStoredSettings(text);
  m_entry.takeOver();
  if (m_onChange) m_onChange();
}

void SettingsModel::startAfresh() {
  m_entry.takeOver();
  m_stored = StoredSettings{};
  (void)m_entry.write("");
  if (m_onChange) m_onChange();
}

void SettingsModel::apply(TimerSettings next, bool every) {
  for (const NumberSetting& s : kNumberSettings) next.*s.field = std::clamp(next.*s.field, s.least, s.most);
  const TimerSettings before = m_stored.settings;
  if (next == before && !every) return;
  if (m_entry.unread()) {
    // What the store holds could not be read, so there is nothing of it to
    // keep: the user's settings replace it whole.
    m_stored.object = json::Value::object();
    m_entry.takeOverUnread();
    every = true;
  }
  json::Value& object = m_stored.object;
  // A member is written when the user changed its setting, or when it is
  // missing; a stored value this program cannot use stays until then.
  for (const NumberSetting& s : kNumberSettings) {
    if (every || next.*s.field != before.*s.field || !object.find(s.member)) {
      object.set(std::string(s.member), json::Value::number(next.*s.field));
    }
  }
  for (const FlagSetting& s : kFlagSettings) {
    if (every || next.*s.field != before.*s.field || !object.find(s.member)) {
      object.set(std::string(s.member), json::Value::boolean(next.*s.field));
    }
  }
  m_stored.settings = next;
  // A refused write is ignored: the settings hold in memory and the next
  // change writes them again.
  (void)m_entry.write(json::stringify(object));
  if (m_onChange) m_onChange();
}

}  // namespace quillby
