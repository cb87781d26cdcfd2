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
  out.set(kStreak, json::Value::number(body.streak));
  out.set(kSessions, json::Value::number(body.sessions));
  return json::stringify(out);
}

std::string phase_finished::write(const std::string& phase) {
  json::Value out = json::Value::object();
  out.set(kPhase, json::Value::string(phase));
  return json::stringify(out);
}

std::string extend::write(int minutes) {
  json::Value out = json::Value::object();
  out.set(kMinutes, json::Value::number(minutes));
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

}  // namespace quillby::page_messages
