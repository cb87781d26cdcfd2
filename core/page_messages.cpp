/*
 * Turns typed message bodies into JSON object text and back, one write and read pair for each kind
 * of message. Most writers chain members onto an Out, and most readers parse through In::of, then
 * check each field before filling a Body. A reader gives nothing when a field it cannot do without
 * is missing, of another type or out of range, while lesser fields fall back to a default. Sound
 * cues hold an array of objects, so they work on json::Value directly. Nothing is kept between
 * calls, so they can come in any order.
 */
#include "core/page_messages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/json.h"

namespace quillby::page_messages {

namespace {

// A body being written: members in the order set.
class Out {
 public:
  // Handing back the object lets calls be chained, even on a temporary: Out() lives until the end
  // of the full expression, and done() returns a string of its own. Setting the same name twice
  // keeps the first place and the last value.
  Out& flag(const char* name, bool value) {
    m_value.set(name, json::Value::boolean(value));
    return *this;
  }
  Out& number(const char* name, double value) {
    m_value.set(name, json::Value::number(value));
    return *this;
  }
  // The view is copied into the value, so the caller's text need last only for the call.
  Out& text(const char* name, std::string_view value) {
    m_value.set(name, json::Value::string(std::string(value)));
    return *this;
  }
  std::string done() const { return json::stringify(m_value); }

 private:
  json::Value m_value = json::Value::object();
};

// A body being read: each field's value where it is of its type.
class In {
 public:
  // Nothing where the text is not a JSON object.
  static std::optional<In> of(std::string_view text) {
    // Arrays, bare strings, numbers and null are valid JSON but are refused here like broken text,
    // so the field readers below can count on an object.
    std::optional<json::Value> value = json::parse(text);
    if (!value || !value->isObject()) return std::nullopt;
    return In(std::move(*value));
  }
  // Tells a missing member from one of another type, which the typed readers below both report as
  // nothing. Readers that accept the first but refuse the second ask here.
  bool has(const char* name) const { return m_value.find(name) != nullptr; }
  std::optional<bool> flag(const char* name) const {
    const json::Value* field = m_value.find(name);
    if (!field || !field->isBoolean()) return std::nullopt;
    return field->asBoolean();
  }
  std::optional<double> number(const char* name) const {
    const json::Value* field = m_value.find(name);
    if (!field || !field->isNumber()) return std::nullopt;
    return field->asNumber();
  }
  std::optional<std::string> text(const char* name) const {
    const json::Value* field = m_value.find(name);
    if (!field || !field->isString()) return std::nullopt;
    return field->asString();
  }

 private:
  // Private, so that an In starts out from of(), after its check that the value is an object.
  explicit In(json::Value value) : m_value(std::move(value)) {}
  json::Value m_value;
};

// A body of one flag: {"name":true}.
template <typename Body>
std::optional<Body> readFlagBody(std::string_view text, const char* name, bool Body::*field) {
  // Text that is no object, a missing member and a member that is not a boolean all end as
  // nothing. A 1 in place of true is therefore refused, not converted. The member pointer says
  // which field of the Body receives the flag.
  const std::optional<In> in = In::of(text);
  const std::optional<bool> flag = in ? in->flag(name) : std::nullopt;
  if (!flag) return std::nullopt;
  Body body;
  body.*field = *flag;
  return body;
}

// Characters of UTF-8 text, counting each code point once.
int characters(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them and
  // they are skipped. The two bytes C3 A9 of "é" count as one, and a four-byte code point also
  // counts as one.
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A breed id as the page writes them: a short lower-case word.
bool breedInRange(const std::string& id) {
  // The size is in bytes, which equals characters here because only a to z and the hyphen pass.
  // Digits, capitals and spaces do not.
  return !id.empty() && id.size() <= status::kLongestBreed &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

// An intent as the page sends it: one line, at most the longest.
bool intentInRange(const std::string& intent) {
  // The cast matters where char is signed: bytes of 0x80 and up would be negative there, so
  // accented letters would pass for control characters. Line feed, carriage return and tab are all
  // below 0x20 and are refused.
  const bool oneLine = std::none_of(intent.begin(), intent.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
  // The limit is in code points, not bytes, so accented text may be as long as plain text. An
  // empty intent passes.
  return oneLine && characters(intent) <= status::kLongestIntent;
}

// A missing, negative or too large count becomes 0 instead of spoiling the body, and a fraction is
// cut off, so 2.7 gives 2. The range is tested before the cast because converting a double that
// does not fit an int is undefined.
int countOf(std::optional<double> v) {
  return v && *v >= 0 && *v <= status::kMostCount ? static_cast<int>(*v) : 0;
}

// Gives an empty view for a value that has no row, as with Reason::none. The view points at the
// table's constant text, so it stays valid after the call.
template <typename Enum, std::size_t N>
std::string_view wordOf(const std::array<std::pair<Enum, const char*>, N>& words, Enum value) {
  for (const auto& [e, word] : words) {
    if (e == value) return word;
  }
  return {};
}

// The reverse of wordOf, matching the whole word with case. It reports an unlisted word as nothing
// and leaves the choice to the caller: save_outcome::read refuses an unknown outcome, while causes
// and reasons fall back to a default.
template <typename Enum, std::size_t N>
std::optional<Enum> named(const std::array<std::pair<Enum, const char*>, N>& words, std::string_view word) {
  for (const auto& [e, w] : words) {
    if (w == word) return e;
  }
  return std::nullopt;
}

// One table serves both writing and reading, so the two directions cannot drift apart. A new cause
// needs a row here, or it would be written as an empty word.
constexpr std::array<std::pair<write_failure::Cause, const char*>, 3> kCauses{{
    {write_failure::Cause::diskFull, write_failure::kDiskFull},
    {write_failure::Cause::locked, write_failure::kLocked},
    {write_failure::Cause::unknown, write_failure::kUnknown},
}};

// There is no fallback among these: a word outside the table makes save_outcome::read give
// nothing.
constexpr std::array<std::pair<save_outcome::Outcome, const char*>, 3> kOutcomes{{
    {save_outcome::Outcome::saved, save_outcome::kSaved},
    {save_outcome::Outcome::failed, save_outcome::kFailed},
    {save_outcome::Outcome::cancelled, save_outcome::kCancelled},
}};

// Reason::none has no row on purpose of the format: write leaves the member out for it, and
// reasonNamed returns it for words not listed.
constexpr std::array<std::pair<save_outcome::Reason, const char*>, 5> kReasons{{
    {save_outcome::Reason::readOnly, save_outcome::kReadOnly},
    {save_outcome::Reason::notAllowed, save_outcome::kNotAllowed},
    {save_outcome::Reason::diskFull, save_outcome::kDiskFull},
    {save_outcome::Reason::noFolder, save_outcome::kNoFolder},
    {save_outcome::Reason::notAFolder, save_outcome::kNotAFolder},
}};

}  // namespace

std::string writeNoFields(const NoFields&) { return "{}"; }

// The text must still be a JSON object, but its members are ignored: {"a":1} reads the same as {}.
std::optional<NoFields> readNoFields(std::string_view text) {
  if (!In::of(text)) return std::nullopt;
  return NoFields{};
}

// The status.

bool status::secondsInRange(double seconds, int least) {
  // Both ends are included and fractions are refused: 1500 equals its floor, 1500.5 does not. The
  // casts to int in read therefore drop nothing.
  return seconds >= least && seconds <= kMostSeconds && std::floor(seconds) == seconds;
}

std::string status::write(const Body& body) {
  Out out;
  out.text(kPhase, phaseWord(body.phase))
      .number(kSecondsLeft, body.secondsLeft)
      .flag(kRunning, body.running)
      .number(kPhaseSeconds, body.phaseSeconds);
  // Only a true value is written, so false and unset look the same in the text. As the streak is
  // written every time, read turns both into false.
  if (body.longBreak.value_or(false)) out.flag(kLongBreak, true);
  // An unset reading time goes out as 0 and comes back as a set 0, not as unset.
  out.number(kReadingMs, body.readingMs.value_or(0)).number(kStreak, body.streak).number(kSessions, body.sessions);
  // Empty breed and intent are left out, and read gives an empty string for a missing one, so the
  // round trip holds.
  if (!body.breed.empty()) out.text(kBreed, body.breed);
  if (!body.intent.empty()) out.text(kIntent, body.intent);
  return out.done();
}

std::optional<status::Body> status::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  if (!in) return std::nullopt;
  const std::optional<std::string> word = in->text(kPhase);
  const std::optional<Phase> phase = word ? phaseNamed(*word) : std::nullopt;
  const std::optional<double> left = in->number(kSecondsLeft);
  const std::optional<double> length = in->number(kPhaseSeconds);
  const std::optional<bool> running = in->flag(kRunning);
  // These four fields are required. The time left may be 0, but the phase must last at least one
  // second.
  if (!phase || !left || !secondsInRange(*left, 0) || !length || !secondsInRange(*length, 1) || !running) {
    return std::nullopt;
  }
  // A missing reading time stays unset, but one that is present and unusable spoils the whole
  // body. The finite test is needed because a number such as 1e999 is valid JSON and reads as
  // infinity.
  std::optional<double> readingMs = in->number(kReadingMs);
  if (in->has(kReadingMs) && (!readingMs || !std::isfinite(*readingMs) || *readingMs < 0)) return std::nullopt;
  // A page that tells the streak says every long break, so a break it does
  // not call long is short, however far an extend has stretched it.
  std::optional<bool> longBreak = in->flag(kLongBreak);
  // The test is whether a numeric streak is there, not its value, so a streak of 0 counts. With
  // neither member usable, longBreak stays unset.
  if (!longBreak && in->number(kStreak)) longBreak = false;
  // Breed and intent are not worth losing the status for: one out of range becomes empty below,
  // and is not shortened to fit.
  const std::string breed = in->text(kBreed).value_or(std::string());
  const std::string intent = in->text(kIntent).value_or(std::string());
  // Designated initialisers must follow the order in which Body declares its fields, so the two
  // have to be changed together.
  return Body{.phase = *phase,
              .secondsLeft = static_cast<int>(*left),
              .running = *running,
              .phaseSeconds = static_cast<int>(*length),
              .longBreak = longBreak,
              .readingMs = readingMs,
              .streak = countOf(in->number(kStreak)),
              .sessions = countOf(in->number(kSessions)),
              .breed = breedInRange(breed) ? breed : std::string(),
              .intent = intentInRange(intent) ? intent : std::string()};
}

std::string phase_finished::write(const Body& body) { return Out().text(kPhase, phaseWord(body.phase)).done(); }

std::optional<phase_finished::Body> phase_finished::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  const std::optional<std::string> word = in ? in->text(kPhase) : std::nullopt;
  const std::optional<Phase> phase = word ? phaseNamed(*word) : std::nullopt;
  // Ready is a known phase word but is refused here, so a reader of this message never sees it as
  // the phase that finished.
  if (!phase || *phase == Phase::ready) return std::nullopt;
  return Body{.phase = *phase};
}

// The records.

std::string backup::write(const Body& body) {
  Out out;
  out.text(kDocument, body.document);
  // The daily kind is told by leaving the flag out. On reading, a missing, false or non-boolean
  // flag all mean daily.
  if (body.kind == Kind::beforeReplace) out.flag(kBeforeReplace, true);
  return out.done();
}

std::optional<backup::Body> backup::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  std::optional<std::string> document = in ? in->text(kDocument) : std::nullopt;
  // Past this check in is known to hold a value, since document could only have come from it. That
  // is what allows in->flag below.
  if (!document) return std::nullopt;
  return Body{.document = std::move(*document),
              .kind = in->flag(kBeforeReplace).value_or(false) ? Kind::beforeReplace : Kind::daily};
}

std::string records_written::write(const Body& body) { return Out().text(kMark, body.mark).done(); }

std::optional<records_written::Body> records_written::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  std::optional<std::string> mark = in ? in->text(kMark) : std::nullopt;
  // The mark must be there and not be empty, and its limit counts bytes, not characters.
  if (!mark || mark->empty() || mark->size() > kLongestMark) return std::nullopt;
  return Body{.mark = std::move(*mark)};
}

// Compares contents, not pointers, and needs an exact match. Both keep_unreadable::read and
// unreadable_kept::read rely on it to limit which keys get through.
bool keep_unreadable::knownKey(std::string_view key) {
  return std::any_of(std::begin(kUnreadableKeys), std::end(kUnreadableKeys),
                     [key](const char* known) { return key == known; });
}

std::string keep_unreadable::write(const Body& body) { return Out().text(kKey, body.key).text(kText, body.text).done(); }

std::optional<keep_unreadable::Body> keep_unreadable::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  if (!in) return std::nullopt;
  std::optional<std::string> key = in->text(kKey);
  std::optional<std::string> kept = in->text(kText);
  // The kept text may be empty but must be present as a string. Its limit is in bytes, and longer
  // text is refused, not cut.
  if (!key || !knownKey(*key) || !kept || kept->size() > kLongestUnreadable) return std::nullopt;
  return Body{.key = std::move(*key), .text = std::move(*kept)};
}

std::string unsaved_records::write(const Body& body) {
  Out out;
  if (!body.document.empty()) out.text(kDocument, body.document);
  return out.done();
}

std::optional<unsaved_records::Body> unsaved_records::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  if (!in) return std::nullopt;
  // A missing document, or one that is not a string, reads as empty, which is also what write
  // means by leaving it out.
  return Body{.document = in->text(kDocument).value_or(std::string())};
}

std::string backup_outcome::write(const Body& body) {
  Out out;
  // An empty failure leaves the body as {}, which reads back as an empty failure.
  if (!body.failure.empty()) out.text(kFailure, body.failure);
  return out.done();
}

std::optional<backup_outcome::Body> backup_outcome::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  if (!in) return std::nullopt;
  return Body{.failure = in->text(kFailure).value_or(std::string())};
}

std::string_view write_failure::causeWord(Cause cause) { return wordOf(kCauses, cause); }

std::string write_failure::write(const Body& body) {
  Out out;
  out.flag(kFailing, body.failing);
  // The cause is only sent along with a failure.
  if (body.failing) out.text(kCause, causeWord(body.cause));
  return out.done();
}

std::optional<write_failure::Body> write_failure::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  const std::optional<bool> failing = in ? in->flag(kFailing) : std::nullopt;
  if (!failing) return std::nullopt;
  const std::optional<std::string> word = in->text(kCause);
  // A word the table lacks becomes unknown instead of spoiling the body, so the failing flag still
  // arrives. When failing is false, the cause carries no meaning.
  return Body{.failing = *failing, .cause = named(kCauses, word.value_or(std::string())).value_or(Cause::unknown)};
}

std::string_view save_outcome::reasonWord(Reason reason) { return wordOf(kReasons, reason); }

// An unlisted word gives none, so the outcome is still delivered without its reason.
save_outcome::Reason save_outcome::reasonNamed(std::string_view word) {
  return named(kReasons, word).value_or(Reason::none);
}

std::string save_outcome::write(const Body& body) {
  Out out;
  // Path and folder are written even when empty, while the reason appears only when there is one.
  out.text(kOutcome, wordOf(kOutcomes, body.outcome)).text(kPath, body.path).text(kFolder, body.folder);
  if (body.reason != Reason::none) out.text(kReason, reasonWord(body.reason));
  return out.done();
}

std::optional<save_outcome::Body> save_outcome::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  const std::optional<std::string> word = in ? in->text(kOutcome) : std::nullopt;
  const std::optional<Outcome> outcome = word ? named(kOutcomes, *word) : std::nullopt;
  // Only the outcome is required; path and folder fall back to empty strings and the reason to
  // none.
  if (!outcome) return std::nullopt;
  return Body{.outcome = *outcome,
              .path = in->text(kPath).value_or(std::string()),
              .folder = in->text(kFolder).value_or(std::string()),
              .reason = reasonNamed(in->text(kReason).value_or(std::string()))};
}

std::string unreadable_kept::write(const Body& body) {
  Out out;
  out.text(kKey, body.key)
      .text(kPath, body.path)
      .text(kError, body.error)
      .text(kBackupDate, body.backupDate)
      .text(kBackupDocument, body.backupDocument);
  // The date decides for both members: without one, the copy's text is left out too.
  if (!body.copyDate.empty()) out.text(kCopyDate, body.copyDate).text(kCopyText, body.copyText);
  return out.done();
}

std::optional<unreadable_kept::Body> unreadable_kept::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  if (!in) return std::nullopt;
  Body body;
  // Pairs each member name with the place in body that it fills, so one loop applies the same rule
  // to them all. The pointers refer to the local body, which must stay where it is until the loop
  // is done.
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
    // A member left out is empty; one of another type spoils the body.
    if (!in->has(f.name)) continue;
    std::optional<std::string> value = in->text(f.name);
    if (!value) return std::nullopt;
    *f.field = std::move(*value);
  }
  // Checked after the loop, because the key is filled in by it like the other fields. A body that
  // leaves the key out is judged by the empty string.
  if (!keep_unreadable::knownKey(body.key)) return std::nullopt;
  return body;
}

// The desktop.

std::string away_watch::write(const Body& body) {
  return Out().number(kMinutes, body.minutes).flag(kWatch, body.watch).done();
}

std::optional<away_watch::Body> away_watch::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  if (!in) return std::nullopt;
  const std::optional<double> minutes = in->number(kMinutes);
  const std::optional<bool> watch = in->flag(kWatch);
  // Whole numbers from 0 up pass, and infinity does too, since it equals its own floor. The cap on
  // the next line deals with it.
  if (!minutes || !watch || !(*minutes >= 0) || std::floor(*minutes) != *minutes) return std::nullopt;
  // Too many minutes are lowered to the most allowed, not refused as in extend::read. The cap has
  // to come before the cast, as a double too large for an int has no defined conversion.
  return Body{.minutes = static_cast<int>(std::min<double>(*minutes, kMostMinutes)), .watch = *watch};
}

std::string away::write(const Body& body) {
  Out out;
  out.flag(kAway, body.away);
  // The order of the arguments matters: std::max returns its first when the comparison is false,
  // so a NaN idle time is written as 0, just as a negative one is.
  if (body.away) out.number(kIdleMs, std::max(0.0, body.idleMs));
  return out.done();
}

std::optional<away::Body> away::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  const std::optional<bool> away = in ? in->flag(kAway) : std::nullopt;
  if (!away) return std::nullopt;
  const std::optional<double> idle = in->number(kIdleMs);
  // An idle time that is missing, negative or not a number reads as 0, and the away flag is kept.
  return Body{.away = *away, .idleMs = idle && *idle >= 0 ? *idle : 0};
}

std::string quiet::write(const Body& body) { return Out().flag(kQuiet, body.quiet).done(); }

std::optional<quiet::Body> quiet::read(std::string_view text) { return readFlagBody(text, kQuiet, &Body::quiet); }

std::string quiet_source::write(const Body& body) { return Out().flag(kAvailable, body.available).done(); }

std::optional<quiet_source::Body> quiet_source::read(std::string_view text) {
  return readFlagBody(text, kAvailable, &Body::available);
}

std::string idle_source::write(const Body& body) { return Out().flag(kAvailable, body.available).done(); }

std::optional<idle_source::Body> idle_source::read(std::string_view text) {
  return readFlagBody(text, kAvailable, &Body::available);
}

std::string screen_lock::write(const Body& body) { return Out().flag(kLocked, body.locked).done(); }

std::optional<screen_lock::Body> screen_lock::read(std::string_view text) {
  return readFlagBody(text, kLocked, &Body::locked);
}

std::string extend::write(const Body& body) { return Out().number(kMinutes, body.minutes).done(); }

std::optional<extend::Body> extend::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  const std::optional<double> minutes = in ? in->number(kMinutes) : std::nullopt;
  // Minutes outside the range are refused, not brought into it, and so are fractions such as 2.5.
  // Both limits themselves are allowed.
  if (!minutes || !(*minutes >= kLeastMinutes && *minutes <= kMostMinutes) || std::floor(*minutes) != *minutes) {
    return std::nullopt;
  }
  return Body{.minutes = static_cast<int>(*minutes)};
}

std::string screen_box::write(const Body& body) {
  Out out;
  // The flag is written either way; without a box it is the only member.
  out.flag(kShown, body.box.has_value());
  if (body.box) {
    out.number(kX, body.box->x).number(kY, body.box->y).number(kWidth, body.box->width).number(kHeight, body.box->height);
  }
  return out.done();
}

std::optional<screen_box::Body> screen_box::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  if (!in) return std::nullopt;
  // Not shown is a valid answer, so it gives a Body without a box. Only text that is no JSON
  // object gives nothing, and callers can tell the two apart.
  if (!in->flag(kShown).value_or(false)) return Body{};
  const std::optional<double> x = in->number(kX);
  const std::optional<double> y = in->number(kY);
  const std::optional<double> width = in->number(kWidth);
  const std::optional<double> height = in->number(kHeight);
  // A box that lacks a number or has no area counts as not shown. Only width and height must be
  // above 0; x and y may be negative.
  if (!x || !y || !width || !height || !(*width > 0) || !(*height > 0)) return Body{};
  return Body{.box = Box{.x = *x, .y = *y, .width = *width, .height = *height}};
}

std::string autostart_set::write(const Body& body) { return Out().flag(kEnabled, body.enabled).done(); }

std::optional<autostart_set::Body> autostart_set::read(std::string_view text) {
  return readFlagBody(text, kEnabled, &Body::enabled);
}

std::string autostart::write(const Body& body) {
  Out out;
  out.flag(kEnabled, body.enabled);
  // The problem is sent only when there is one, and its absence reads back as an empty string.
  if (!body.problem.empty()) out.text(kProblem, body.problem);
  return out.done();
}

std::optional<autostart::Body> autostart::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  const std::optional<bool> enabled = in ? in->flag(kEnabled) : std::nullopt;
  if (!enabled) return std::nullopt;
  return Body{.enabled = *enabled, .problem = in->text(kProblem).value_or(std::string())};
}

std::string shortcuts::write(const Body& body) { return Out().flag(kPortal, body.portal).flag(kBound, body.bound).done(); }

std::optional<shortcuts::Body> shortcuts::read(std::string_view text) {
  const std::optional<In> in = In::of(text);
  const std::optional<bool> portal = in ? in->flag(kPortal) : std::nullopt;
  if (!portal) return std::nullopt;
  // Only the portal flag is required; a missing or non-boolean bound flag reads as false.
  return Body{.portal = *portal, .bound = in->flag(kBound).value_or(false)};
}

// Sound cues.

namespace {

// The oscillator types of Web Audio, in the order of Waveform.
constexpr const char* kWaveformNames[] = {"sine", "square", "sawtooth", "triangle"};
// Drives both directions: a field added here is written by play_cue::write and required by
// readTone. The waveform is a word, not a number, so it is handled apart.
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
  // The position in the name list is the enum's value: "sawtooth" is found at 2 and becomes the
  // Waveform numbered 2. Reordering either list alone would swap the sounds.
  const auto named = std::find(std::begin(kWaveformNames), std::end(kWaveformNames), waveform->asString());
  if (named == std::end(kWaveformNames)) return std::nullopt;
  tone.waveform = static_cast<Waveform>(named - std::begin(kWaveformNames));
  for (const auto& f : kToneFields) {
    // Each number in the table is required, with no default. An overflowing one such as 1e999
    // reads as infinity and is refused.
    const json::Value* field = value.find(f.name);
    if (!field || !field->isNumber() || !std::isfinite(field->asNumber())) return std::nullopt;
    tone.*f.field = field->asNumber();
  }
  using namespace play_cue;
  // The times must not run backwards, though neighbours may be equal. Start 0, attack end 0.01,
  // decay end 0.2 and stop 0.25 are in order; an attack end of 0.3 with the same decay end is
  // refused.
  const bool timed = tone.start >= 0 && tone.start <= tone.attackEnd && tone.attackEnd <= tone.decayEnd &&
                     tone.decayEnd <= tone.stop && tone.stop <= kLongestSeconds;
  // Peak and floor must both be above 0, and the floor may not exceed the peak: 0.5 with 0.001
  // passes, 0.5 with 0 or 0.6 does not.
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
    // Uses the enum's value as the index into the names, the reverse of the search in readTone.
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
  // The count is checked before any tone is read, so an overlong list is refused without working
  // through it. An empty list is accepted and gives a cue without tones.
  if (!tones || !tones->isArray() || tones->size() > kMostTones) return std::nullopt;
  Body body;
  for (std::size_t i = 0; i < tones->size(); ++i) {
    std::optional<Tone> tone = readTone(tones->at(i));
    if (!tone) return std::nullopt;
    // Tones keep the order they have in the text.
    body.tones.push_back(*tone);
  }
  return body;
}

}  // namespace quillby::page_messages
