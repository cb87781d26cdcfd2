#include "core/page_messages.h"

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
  return json::stringify(out);
}

std::string backup::write(const std::string& document, Kind kind) {
  json::Value out = json::Value::object();
  out.set(kDocument, json::Value::string(document));
  if (kind == Kind::beforeReplace) out.set(kBeforeReplace, json::Value::boolean(true));
  return json::stringify(out);
}

std::string backup_outcome::write(const std::string& failure) {
  json::Value out = json::Value::object();
  if (!failure.empty()) out.set(kFailure, json::Value::string(failure));
  return json::stringify(out);
}

std::string unsaved_records::write(const std::string& document) {
  json::Value out = json::Value::object();
  if (!document.empty()) out.set(kDocument, json::Value::string(document));
  return json::stringify(out);
}

std::string screen_lock::write(bool locked) {
  json::Value out = json::Value::object();
  out.set(kLocked, json::Value::boolean(locked));
  return json::stringify(out);
}

}  // namespace quillby::page_messages
