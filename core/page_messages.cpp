#include "core/page_messages.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"

namespace quillby::page_messages {

bool status::secondsInRange(double seconds, int least) {
  return seconds >= least && seconds <= kMostSeconds && std::floor(seconds) == seconds;
}

std::string status::write(const Body& body) {
  json::Value out = json::Value::object();
  out.set(kPhase, json::Value::string(body.phase));
  out.set(kSecondsLeft, json::Value::number(body.secondsLeft));
  out.set(kRunning, json::Value::boolean(body.running));
  out.set(kPhaseSeconds, json::Value::number(body.phaseSeconds));
  if (body.longBreak) out.set(kLongBreak, json::Value::boolean(true));
  out.set(kReadingMs, json::Value::number(body.readingMs));
  if (!body.breed.empty()) out.set(kBreed, json::Value::string(body.breed));
  return json::stringify(out);
}

std::string backup::write(const std::string& document) {
  json::Value out = json::Value::object();
  out.set(kDocument, json::Value::string(document));
  return json::stringify(out);
}

std::string screen_lock::write(bool locked) {
  json::Value out = json::Value::object();
  out.set(kLocked, json::Value::boolean(locked));
  return json::stringify(out);
}

std::string away_watch::write(const Body& body) {
  json::Value out = json::Value::object();
  out.set(kMinutes, json::Value::number(body.minutes));
  out.set(kWatch, json::Value::boolean(body.watch));
  return json::stringify(out);
}

std::optional<away_watch::Body> away_watch::read(std::string_view text) {
  const auto value = json::parse(text);
  if (!value || !value->isObject()) return std::nullopt;
  const json::Value* minutes = value->find(kMinutes);
  const json::Value* watch = value->find(kWatch);
  if (!minutes || !minutes->isNumber() || !watch || !watch->isBoolean()) return std::nullopt;
  const double m = minutes->asNumber();
  if (!(m >= 0) || std::floor(m) != m) return std::nullopt;
  return Body{.minutes = static_cast<int>(std::min<double>(m, kMostMinutes)), .watch = watch->asBoolean()};
}

std::string away::write(bool away, double idleMs) {
  json::Value out = json::Value::object();
  out.set(kAway, json::Value::boolean(away));
  if (away) out.set(kIdleMs, json::Value::number(std::max(0.0, idleMs)));
  return json::stringify(out);
}

std::string quiet::write(bool quiet) {
  json::Value out = json::Value::object();
  out.set(kQuiet, json::Value::boolean(quiet));
  return json::stringify(out);
}

std::string idle_source::write(bool available) {
  json::Value out = json::Value::object();
  out.set(kAvailable, json::Value::boolean(available));
  return json::stringify(out);
}

bool keep_unreadable::knownKey(std::string_view key) {
  for (const char* known : kUnreadableKeys) {
    if (key == known) return true;
  }
  return false;
}

std::string keep_unreadable::write(std::string_view key, std::string_view text) {
  json::Value out = json::Value::object();
  out.set(kKey, json::Value::string(std::string(key)));
  out.set(kText, json::Value::string(std::string(text)));
  return json::stringify(out);
}

std::string unreadable_kept::write(const Body& body) {
  json::Value out = json::Value::object();
  out.set(kKey, json::Value::string(body.key));
  out.set(kPath, json::Value::string(body.path));
  out.set(kError, json::Value::string(body.error));
  out.set(kBackupDate, json::Value::string(body.backupDate));
  out.set(kBackupDocument, json::Value::string(body.backupDocument));
  return json::stringify(out);
}

std::optional<unreadable_kept::Body> unreadable_kept::read(std::string_view text) {
  const auto message = json::parse(text);
  if (!message || !message->isObject()) return std::nullopt;
  auto member = [&message](const char* name) -> std::optional<std::string> {
    const json::Value* field = message->find(name);
    if (!field) return std::string();
    if (!field->isString()) return std::nullopt;
    return field->asString();
  };
  Body body;
  const struct {
    const char* name;
    std::string* field;
  } fields[] = {{kKey, &body.key},
                {kPath, &body.path},
                {kError, &body.error},
                {kBackupDate, &body.backupDate},
                {kBackupDocument, &body.backupDocument}};
  for (const auto& f : fields) {
    std::optional<std::string> value = member(f.name);
    if (!value) return std::nullopt;
    *f.field = std::move(*value);
  }
  if (!keep_unreadable::knownKey(body.key)) return std::nullopt;
  return body;
}

}  // namespace quillby::page_messages
