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
  out.set(kStreak, json::Value::number(body.streak));
  out.set(kSessions, json::Value::number(body.sessions));
  if (!body.breed.empty()) out.set(kBreed, json::Value::string(body.breed));
  if (!body.intent.empty()) out.set(kIntent, json::Value::string(body.intent));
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
  if (!body.copyDate.empty()) {
    out.set(kCopyDate, json::Value::string(body.copyDate));
    out.set(kCopyText, json::Value::string(body.copyText));
  }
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
                {kBackupDocument, &body.backupDocument},
                {kCopyDate, &body.copyDate},
                {kCopyText, &body.copyText}};
  for (const auto& f : fields) {
    std::optional<std::string> value = member(f.name);
    if (!value) return std::nullopt;
    *f.field = std::move(*value);
  }
  if (!keep_unreadable::knownKey(body.key)) return std::nullopt;
  return body;
}

namespace {

// The oscillator types of Web Audio, in the order of Waveform.
constexpr const char* kWaveformNames[] = {"sine", "square", "sawtooth", "triangle"};
constexpr struct {
  const char* name;
  double Tone::*field;
} kToneFields[] = {{"frequency", &Tone::frequency}, {"start", &Tone::start},       {"attackEnd", &Tone::attackEnd},
                   {"peak", &Tone::peak},           {"decayEnd", &Tone::decayEnd}, {"floor", &Tone::floor},
                   {"stop", &Tone::stop}};

std::optional<Tone> readTone(const json::Value& value) {
  if (!value.isObject()) return std::nullopt;
  Tone tone;
  const json::Value* waveform = value.find("waveform");
  if (!waveform || !waveform->isString()) return std::nullopt;
  const auto named = std::find(std::begin(kWaveformNames), std::end(kWaveformNames), waveform->asString());
  if (named == std::end(kWaveformNames)) return std::nullopt;
  tone.waveform = static_cast<Waveform>(named - std::begin(kWaveformNames));
  for (const auto& f : kToneFields) {
    const json::Value* field = value.find(f.name);
    if (!field || !field->isNumber() || !std::isfinite(field->asNumber())) return std::nullopt;
    tone.*f.field = field->asNumber();
  }
  using namespace play_cue;
  const bool timed = tone.start >= 0 && tone.start <= tone.attackEnd && tone.attackEnd <= tone.decayEnd &&
                     tone.decayEnd <= tone.stop && tone.stop <= kLongestSeconds;
  const bool gains = tone.peak > 0 && tone.peak <= 1 && tone.floor > 0 && tone.floor <= tone.peak;
  const bool audible = tone.frequency >= kLowestFrequency && tone.frequency <= kHighestFrequency;
  if (!timed || !gains || !audible) return std::nullopt;
  return tone;
}

}  // namespace

std::string play_cue::write(const Body& body) {
  json::Value tones = json::Value::array();
  for (const Tone& tone : body.tones) {
    json::Value out = json::Value::object();
    out.set("waveform", json::Value::string(kWaveformNames[static_cast<int>(tone.waveform)]));
    for (const auto& f : kToneFields) out.set(f.name, json::Value::number(tone.*f.field));
    tones.push(std::move(out));
  }
  json::Value out = json::Value::object();
  out.set(kTones, std::move(tones));
  return json::stringify(out);
}

// A cue with one unreadable tone is no cue: it is dropped whole, not played
// in part.
std::optional<play_cue::Body> play_cue::read(std::string_view text) {
  const auto message = json::parse(text);
  if (!message || !message->isObject()) return std::nullopt;
  const json::Value* tones = message->find(kTones);
  if (!tones || !tones->isArray() || tones->size() > kMostTones) return std::nullopt;
  Body body;
  for (std::size_t i = 0; i < tones->size(); ++i) {
    std::optional<Tone> tone = readTone(tones->at(i));
    if (!tone) return std::nullopt;
    body.tones.push_back(*tone);
  }
  return body;
}

}  // namespace quillby::page_messages
