// The user's own rhythm: the focus and break lengths, how often the long
// break comes, and the two options about starting and pausing by themselves,
// with their stored form.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/rest_days.h"
#include "core/stored_record.h"
#include "host/key_value_store.h"

namespace quillby {

inline constexpr std::string_view kSettingsKey = "quillby-settings";

struct TimerSettings {
  int focusMinutes = 25;
  int shortBreakMinutes = 5;
  int longBreakMinutes = 15;
  // A completed focus whose new streak is a multiple of this earns the long
  // break.
  int longBreakEvery = 4;
  // After a break, the next focus starts without a press.
  bool autoStartFocus = false;
  // A running focus stands still while the screen is locked.
  bool pauseWhenLocked = false;
  // A running focus stands still while no input reaches the session, from
  // the moment the input stopped, once that has lasted awayMinutes.
  bool pauseWhenAway = false;
  int awayMinutes = 5;
  // The desktop's other notifications are held back while a focus runs.
  bool quietDuringFocus = false;
  // The days the cat does not judge; stored as "restDays" and "awayUntil"
  // only once the user has set them.
  RestDays rest = {};

  int focusSeconds() const { return focusMinutes * 60; }
  int shortBreakSeconds() const { return shortBreakMinutes * 60; }
  int longBreakSeconds() const { return longBreakMinutes * 60; }
  int awayMs() const { return awayMinutes * 60 * 1000; }

  friend bool operator==(const TimerSettings&, const TimerSettings&) = default;
};

// One whole-number setting: its stored member, its range, its field, and
// how the records' preview and an import's refusal name it and what it counts.
struct NumberSetting {
  std::string_view member;
  int least;
  int most;
  int TimerSettings::*field;
  std::string_view label = {};
  std::string_view units = {};
};

inline constexpr std::array<NumberSetting, 5> kNumberSettings = {{
    {"focusMinutes", 5, 120, &TimerSettings::focusMinutes, "FOCUS", "minutes"},
    {"shortBreakMinutes", 1, 30, &TimerSettings::shortBreakMinutes, "SHORT BREAK", "minutes"},
    {"longBreakMinutes", 5, 60, &TimerSettings::longBreakMinutes, "LONG BREAK", "minutes"},
    {"longBreakEvery", 2, 8, &TimerSettings::longBreakEvery, "LONG BREAK AFTER", "focuses"},
    {"awayMinutes", 2, 30, &TimerSettings::awayMinutes, "AWAY AFTER", "minutes"},
}};

struct FlagSetting {
  std::string_view member;
  bool TimerSettings::*field;
  // As the records' preview names it.
  std::string_view label = {};
};

inline constexpr std::string_view kRestDaysMember = "restDays";
inline constexpr std::string_view kAwayUntilMember = "awayUntil";
inline constexpr std::string_view kRestDaysLabel = "REST DAYS";
inline constexpr std::string_view kAwayUntilLabel = "AWAY UNTIL";

inline constexpr std::array<FlagSetting, 4> kFlagSettings = {{
    {"autoStartFocus", &TimerSettings::autoStartFocus, "AUTO-START"},
    {"pauseWhenLocked", &TimerSettings::pauseWhenLocked, "PAUSE WHEN LOCKED"},
    {"pauseWhenAway", &TimerSettings::pauseWhenAway, "PAUSE WHEN AWAY"},
    {"quietDuringFocus", &TimerSettings::quietDuringFocus, "QUIET DURING FOCUS"},
}};

// The stored object as read, every member kept as it stands (a value this
// program cannot use included), and the settings that apply.
struct StoredSettings {
  TimerSettings settings;
  json::Value object = json::Value::object();
};

// Anything that is not a JSON object gives the defaults; a member that is
// missing, of the wrong type, fractional or out of range gives its default.
StoredSettings readStoredSettings(std::string_view text);

// Whether every member present reads as itself, nothing falling back to a
// default. The empty text stands for no entry.
bool settingsEntryReadable(std::string_view text);

// The settings' entry, as StoredRecord keeps it and an import checks it.
struct SettingsFormat : JsonObjectFormat {
  using Value = StoredSettings;
  static constexpr std::string_view kKey = kSettingsKey;
  Value none() const { return {}; }
  Value read(std::string_view text) const { return readStoredSettings(text); }
  std::string write(const Value& stored) const { return json::stringify(stored.object); }

  // Whether every member present is of its JSON type; whether each is within
  // its range is outOfRange's question, whose refusal names the setting.
  static bool shapeReadable(const json::Value& object);
  // The first setting out of its range, as an import's refusal says it;
  // empty where there is none.
  static std::string outOfRange(const json::Value& object);
};

// The owner of the settings entry. Nothing is written until the user changes
// a setting, so a user who never does keeps no entry at all; a change writes
// the members it changed and leaves every other member as it was stored.
class SettingsModel {
 public:
  explicit SettingsModel(KeyValueStore& store);

  const TimerSettings& settings() const { return m_record.value().settings; }

  // The user's change. A value out of its range is brought into it.
  void change(TimerSettings next);
  // Every setting back to its default, each member written anew.
  void resetToDefaults();
  // Takes over a newly stored entry, as a restart would read it.
  void replaceStored(std::string_view text);

  // The stored entry, for what could not be read of it.
  const PersistentEntry& entry() const { return m_record; }
  // The user's word on settings that could not be read: the entry is
  // emptied, which stands for the defaults, and later changes are written.
  void startAfresh();

  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:
  void apply(TimerSettings next, bool every);

  // Where the entry could not be read, its members are unknown, so nothing
  // of it is written back until the user changes a setting.
  StoredRecord<SettingsFormat> m_record;
  std::function<void()> m_onChange;
};

}  // namespace quillby
