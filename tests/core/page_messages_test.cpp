// Each message body as written, read back, and refused out of its ranges.
#include "core/page_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillby::page_messages {
namespace {

// Sends each body through write and then read of the same message, and compares the result with
// the body it started from. Only a body in its normal form passes: a field that write drops or
// changes comes back different, so the bodies below leave such fields at their defaults. The
// template argument B is taken from both parameters, so a list of another message's bodies doesn't
// compile.
template <typename B>
void expectRoundTrips(const Message<B>& message, const std::vector<B>& bodies) {
  SCOPED_TRACE(message.name);
  for (const B& body : bodies) {
    const std::string text = message.write(body);
    // With the message's name already in the trace, a failure shows which message it was and the
    // exact text that was read.
    SCOPED_TRACE(text);
    const std::optional<B> read = message.read(text);
    // The next line dereferences the result, so an empty one must stop here. ASSERT_TRUE returns
    // from this helper only: the message's remaining bodies are skipped, while the calling test
    // goes on to its next message.
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, body);
  }
}

TEST(PageMessageBodies, ReadWhatTheyWrite) {
  // These bodies sit on the accepted edges: no seconds left, kMostSeconds for both the time left
  // and the phase's length, a reading of 0.0 and one with a fraction. The intent holds a letter
  // beyond ASCII, which has to come back unchanged, and the breed "black-cat" shows that a hyphen
  // is allowed in the word.
  expectRoundTrips(status::kMessage,
                   {{.phase = Phase::focus, .secondsLeft = 1453, .running = true, .phaseSeconds = 1500,
                     .readingMs = 81234.5, .streak = 2, .sessions = 31, .breed = "tabby"},
                    {.phase = Phase::breakTime, .secondsLeft = 0, .running = false, .phaseSeconds = 900,
                     .longBreak = true, .readingMs = 0.0},
                    {.phase = Phase::focus, .secondsLeft = status::kMostSeconds, .running = true,
                     .phaseSeconds = status::kMostSeconds, .intent = "thesis \u00e9"},
                    {.phase = Phase::ready, .secondsLeft = 1500, .phaseSeconds = 1500, .breed = "black-cat"}});
  expectRoundTrips(phase_finished::kMessage, {{.phase = Phase::focus}, {.phase = Phase::breakTime}});
  expectRoundTrips(backup::kMessage, {{.document = "{\"a\":\"\\u00e9\\n\"}"},
                                      {.document = "", .kind = backup::Kind::beforeReplace}});
  // The shortest and the longest mark accepted, one character and kLongestMark characters. The
  // refusals below hold the neighbours of both: an empty mark and one that is too long.
  expectRoundTrips(records_written::kMessage, {{.mark = "1"}, {.mark = std::string(records_written::kLongestMark, '7')}});
  // The second body leaves its text at the default and still has to read back. As a body with no
  // text member is refused below, write must put the member in even when there is nothing in it.
  expectRoundTrips(keep_unreadable::kMessage, {{.key = "quillby-care", .text = "{\"broken"}, {.key = "quillby-stats"}});
  expectRoundTrips(away_watch::kMessage, {{.minutes = 0, .watch = false}, {.minutes = 5, .watch = true}});
  expectRoundTrips(quiet::kMessage, {{.quiet = true}, {.quiet = false}});
  // A body without a box is written as {"shown":false} and reads back without one. In the other, y
  // is 0, which is a valid position, whereas a width of 0 makes the box unreadable in the lenient
  // cases below.
  expectRoundTrips(screen_box::kMessage, {{}, {.box = screen_box::Box{.x = 1.5, .y = 0, .width = 320, .height = 200}}});
  expectRoundTrips(quiet_source::kMessage, {{.available = true}, {.available = false}});
  // The idle time is written only while away is true, so the second body must leave idleMs at its
  // default. With idleMs at 7 it would be written as {"away":false} and the 7 would be lost.
  expectRoundTrips(away::kMessage, {{.away = true, .idleMs = 300000}, {.away = false}});
  expectRoundTrips(idle_source::kMessage, {{.available = true}, {.available = false}});
  // Both ends of the accepted range. Unlike the minutes of away_watch, which are cut down to the
  // most allowed, minutes outside this range make read refuse the whole body.
  expectRoundTrips(extend::kMessage, {{.minutes = extend::kLeastMinutes}, {.minutes = extend::kMostMinutes}});
  expectRoundTrips(screen_lock::kMessage, {{.locked = true}, {.locked = false}});
  // The cause is written only while failing is true, so the first body sets none: a cause given
  // there would not come back.
  expectRoundTrips(write_failure::kMessage,
                   {{.failing = false},
                    {.failing = true, .cause = write_failure::Cause::diskFull},
                    {.failing = true, .cause = write_failure::Cause::locked},
                    {.failing = true, .cause = write_failure::Cause::unknown}});
  // The quotes inside the first path check that paths are escaped. The last two bodies set no path
  // or folder, which are then written as empty strings and not left out.
  expectRoundTrips(save_outcome::kMessage,
                   {{.outcome = save_outcome::Outcome::saved, .path = "/home/ann/r \"1\".json", .folder = "/home/ann"},
                    {.outcome = save_outcome::Outcome::failed, .path = "/media/s/r.json", .folder = "/media/s",
                     .reason = save_outcome::Reason::readOnly},
                    {.outcome = save_outcome::Outcome::failed, .reason = save_outcome::Reason::notAFolder},
                    {.outcome = save_outcome::Outcome::cancelled}});
  // A body with no failure is written as {}, and has to read back as no failure, not as an empty
  // message text. The unsaved records after it work the same way with their document.
  expectRoundTrips(backup_outcome::kMessage, {{.failure = "the disk is full"}, {}});
  expectRoundTrips(unsaved_records::kMessage, {{.document = "{}"}, {}});
  expectRoundTrips(autostart_set::kMessage, {{.enabled = true}, {.enabled = false}});
  expectRoundTrips(autostart::kMessage, {{.enabled = true}, {.enabled = false, .problem = "no folder"}});
  expectRoundTrips(shortcuts::kMessage, {{.portal = true, .bound = false}, {.portal = true, .bound = true}});
  // The tone's fractions are compared for equality, with no tolerance, so they must be written
  // with enough digits to give the same numbers again. A cue with no tones is a valid body too.
  expectRoundTrips(play_cue::kMessage,
                   {{.tones = {Tone{.waveform = Waveform::square, .frequency = 523, .start = 0, .attackEnd = 0.02,
                                    .peak = 0.15, .decayEnd = 0.12, .floor = 0.001, .stop = 0.17}}},
                    {}});
  expectRoundTrips(unreadable_kept::kMessage,
                   {{.key = "quillby-care", .path = "/d/kept.txt", .backupDate = "2026-03-07", .backupDocument = "{}"},
                    {.key = "quillby-breed", .error = "disk full", .copyDate = "2026-03-06", .copyText = "tabby"}});
}

TEST(PageMessageBodies, WithoutFieldsAreAnEmptyObject) {
  // These messages share the body type NoFields, so one array can hold them and one loop can check
  // them. A message that gains a field gets a body type of its own and has to move from here to
  // the round trips above.
  const Message<NoFields> messages[] = {quit_question_shown::kMessage, quit::kMessage,         start::kMessage,
                                        pause::kMessage,               reset::kMessage,        toggle::kMessage,
                                        skip_break::kMessage,          quit_question::kMessage, unsaved_taken_back::kMessage,
                                        autostart_check::kMessage,     shortcuts_check::kMessage, shortcuts_bind::kMessage};
  for (const auto& message : messages) {
    SCOPED_TRACE(message.name);
    EXPECT_EQ(message.write({}), "{}");
    EXPECT_TRUE(message.read("{}"));
    // A member the reader doesn't know is passed over, so one side can start sending a field
    // before the other knows it.
    EXPECT_TRUE(message.read(R"({"later":1})"));
    // Having no fields doesn't mean that any text will do: the body must still be JSON, and an
    // object.
    EXPECT_FALSE(message.read("[]"));
    EXPECT_FALSE(message.read("nothing"));
  }
}

// The page and the shell each depend on the other's exact texts, and tests
// of the page read them so.
TEST(PageMessageBodies, WriteTheTextsBothSidesKnow) {
  // The texts are compared whole, so the order of the members counts as well. The table also fixes
  // how values are brought to form: Phase::breakTime becomes "break", a reading of 5.0 becomes 5,
  // longBreak appears when true, an idle time of -3 is raised to 0, and the cause or idle time of
  // a state that isn't on is left out. Streak and sessions are written even at 0, which the reader
  // relies on to interpret a missing longBreak.
  const struct {
    std::string written;
    const char* want;
  } cases[] = {
      {status::write({.phase = Phase::focus, .secondsLeft = 1453, .running = true, .phaseSeconds = 1500,
                      .readingMs = 81234.5, .streak = 2, .sessions = 31, .breed = "tabby"}),
       R"({"phase":"focus","secondsLeft":1453,"running":true,"phaseSeconds":1500,"readingMs":81234.5,"streak":2,"sessions":31,"breed":"tabby"})"},
      {status::write({.phase = Phase::breakTime, .secondsLeft = 1, .running = true, .phaseSeconds = 900,
                      .longBreak = true, .readingMs = 5.0, .intent = "x"}),
       R"({"phase":"break","secondsLeft":1,"running":true,"phaseSeconds":900,"longBreak":true,"readingMs":5,"streak":0,"sessions":0,"intent":"x"})"},
      {phase_finished::write({.phase = Phase::breakTime}), R"({"phase":"break"})"},
      {backup::write({.document = "d", .kind = backup::Kind::beforeReplace}), R"({"document":"d","beforeReplace":true})"},
      {write_failure::write({.failing = true, .cause = write_failure::Cause::diskFull}),
       R"({"failing":true,"cause":"disk-full"})"},
      {write_failure::write({.failing = false, .cause = write_failure::Cause::locked}), R"({"failing":false})"},
      {save_outcome::write({.outcome = save_outcome::Outcome::failed, .path = "/m/r.json", .folder = "/m",
                            .reason = save_outcome::Reason::noFolder}),
       R"({"outcome":"failed","path":"/m/r.json","folder":"/m","reason":"no-folder"})"},
      {save_outcome::write({.outcome = save_outcome::Outcome::cancelled}), R"({"outcome":"cancelled","path":"","folder":""})"},
      {autostart::write({.enabled = true}), R"({"enabled":true})"},
      {autostart::write({.enabled = false, .problem = "p"}), R"({"enabled":false,"problem":"p"})"},
      {shortcuts::write({.portal = true, .bound = false}), R"({"portal":true,"bound":false})"},
      {away::write({.away = false, .idleMs = 7}), R"({"away":false})"},
      {away::write({.away = true, .idleMs = -3}), R"({"away":true,"idleMs":0})"},
      {records_written::write({.mark = "12"}), R"({"mark":"12"})"},
      {unsaved_records::write(unsaved_records::Body{}), "{}"},
      {backup_outcome::write(backup_outcome::Body{}), "{}"},
      {screen_box::write({}), R"({"shown":false})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.written, c.want);
}

// Turns a message into a plain function from text to bool. Each message's read returns an optional
// of its own body type, so the readers themselves could not share one table column. The message is
// a template argument taken by reference, not a capture, which is why the result fits an ordinary
// function pointer.
template <auto& M>
bool reads(std::string_view text) {
  return M.read(text).has_value();
}

// Here one wrong field makes read return nothing for the whole body. Most texts are wrong in a
// single respect, so the refusal can be put down to the rule named in why. Flags and numbers are
// not converted: running as 1, minutes as "5" and a mark of 12 are refused. Zero depends on the
// field: 0 seconds left is accepted in the round trips, but a phase 0 seconds long is refused
// here. When adding a required field to a message, add it to these texts too, or they will be
// refused for its absence and prove nothing.
TEST(PageMessageBodies, RefuseWhatIsOutOfRange) {
  const struct {
    const char* why;
    bool (*reads)(std::string_view);
    const char* text;
  } cases[] = {
      {"status of no phase", reads<status::kMessage>, R"({"phase":"nap","secondsLeft":1,"running":true,"phaseSeconds":5})"},
      {"status with seconds below 0", reads<status::kMessage>,
       R"({"phase":"focus","secondsLeft":-1,"running":true,"phaseSeconds":5})"},
      {"status with seconds past the most", reads<status::kMessage>,
       R"({"phase":"focus","secondsLeft":86401,"running":true,"phaseSeconds":86401})"},
      {"status with part of a second", reads<status::kMessage>,
       R"({"phase":"focus","secondsLeft":1.5,"running":true,"phaseSeconds":5})"},
      {"status of a phase of no length", reads<status::kMessage>,
       R"({"phase":"focus","secondsLeft":0,"running":true,"phaseSeconds":0})"},
      {"status with running not a flag", reads<status::kMessage>,
       R"({"phase":"focus","secondsLeft":1,"running":1,"phaseSeconds":5})"},
      {"status read before the clock", reads<status::kMessage>,
       R"({"phase":"focus","secondsLeft":1,"running":true,"phaseSeconds":5,"readingMs":-1})"},
      {"status whose reading is no number", reads<status::kMessage>,
       R"({"phase":"focus","secondsLeft":1,"running":true,"phaseSeconds":5,"readingMs":"5"})"},
      {"status that is an array", reads<status::kMessage>, "[1,2]"},
      {"finished at ready", reads<phase_finished::kMessage>, R"({"phase":"ready"})"},
      {"finished of no phase", reads<phase_finished::kMessage>, R"({"phase":"nap"})"},
      {"backup without a document", reads<backup::kMessage>, R"({"beforeReplace":true})"},
      {"empty mark", reads<records_written::kMessage>, R"({"mark":""})"},
      {"mark too long", reads<records_written::kMessage>,
       R"({"mark":"12345678901234567890123456789012345678901234567890123456789012345"})"},
      {"mark not text", reads<records_written::kMessage>, R"({"mark":12})"},
      {"unreadable of no record", reads<keep_unreadable::kMessage>, R"({"key":"quillby-other","text":"x"})"},
      {"unreadable without its text", reads<keep_unreadable::kMessage>, R"({"key":"quillby-care"})"},
      {"away watch of negative minutes", reads<away_watch::kMessage>, R"({"minutes":-1,"watch":true})"},
      {"away watch of part of a minute", reads<away_watch::kMessage>, R"({"minutes":1.5,"watch":true})"},
      {"away watch without the flag", reads<away_watch::kMessage>, R"({"minutes":5})"},
      {"quiet not a flag", reads<quiet::kMessage>, R"({"quiet":"yes"})"},
      {"quiet source without its flag", reads<quiet_source::kMessage>, "{}"},
      {"away not a flag", reads<away::kMessage>, R"({"away":1,"idleMs":5})"},
      {"idle source not a flag", reads<idle_source::kMessage>, R"({"available":null})"},
      {"extend of no minutes", reads<extend::kMessage>, R"({"minutes":0})"},
      {"extend past the most", reads<extend::kMessage>, R"({"minutes":61})"},
      {"extend of part of a minute", reads<extend::kMessage>, R"({"minutes":1.5})"},
      {"extend of text", reads<extend::kMessage>, R"({"minutes":"5"})"},
      {"screen lock without its flag", reads<screen_lock::kMessage>, R"({"locked":"no"})"},
      {"write failure without its flag", reads<write_failure::kMessage>, R"({"cause":"disk-full"})"},
      {"save of no outcome", reads<save_outcome::kMessage>, R"({"outcome":"lost","path":"","folder":""})"},
      {"autostart set without its flag", reads<autostart_set::kMessage>, "{}"},
      {"autostart without its flag", reads<autostart::kMessage>, R"({"problem":"p"})"},
      {"shortcuts without the portal", reads<shortcuts::kMessage>, R"({"bound":true})"},
      {"kept of no record", reads<unreadable_kept::kMessage>, R"({"key":"other","path":"/p"})"},
      {"kept with a path not text", reads<unreadable_kept::kMessage>, R"({"key":"quillby-care","path":7})"},
  };
  for (const auto& c : cases) {
    // The results are plain bools, so without this trace a failure would not tell which row it
    // came from.
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(c.reads(c.text));
  }
}

// Fields the receiver can do without: out of range, each reads as none or
// as its default, and the rest of the body stands.
TEST(PageMessageBodies, ReadLenientFieldsAsNone) {
  // A refused text becomes a default body, so a refusal is compared with the wanted body like any
  // other result, and no empty optional is dereferenced.
  const auto statusOf = [](const char* text) { return status::read(text).value_or(status::Body{}); };
  const struct {
    const char* why;
    status::Body got;
    // A missing or unusable longBreak is read in two ways. Where the text has a streak, as with
    // "streak":1 or "streak":-2, the field keeps the body's default, because a page that sends the
    // streak would have sent longBreak had it been true. Without a streak nothing can be
    // concluded, and the field is nullopt. The wanted bodies differ for this reason, so adding a
    // streak to a text changes what it should read as. None of the texts has a readingMs, so it is
    // nullopt throughout.
    status::Body want;
  } cases[] = {
      {"a breed that is no word", statusOf(R"({"phase":"ready","secondsLeft":5,"running":false,"phaseSeconds":5,"breed":"../x"})"),
       {.phase = Phase::ready, .secondsLeft = 5, .phaseSeconds = 5, .longBreak = std::nullopt, .readingMs = std::nullopt}},
      {"an intent of two lines",
       statusOf(R"({"phase":"focus","secondsLeft":5,"running":true,"phaseSeconds":5,"intent":"a\nb","streak":1})"),
       {.phase = Phase::focus, .secondsLeft = 5, .running = true, .phaseSeconds = 5, .readingMs = std::nullopt,
        .streak = 1}},
      {"an intent too long",
       statusOf(R"({"phase":"focus","secondsLeft":5,"running":true,"phaseSeconds":5,"intent":"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})"),
       {.phase = Phase::focus, .secondsLeft = 5, .running = true, .phaseSeconds = 5, .longBreak = std::nullopt,
        .readingMs = std::nullopt}},
      {"counts below 0",
       statusOf(R"({"phase":"break","secondsLeft":5,"running":true,"phaseSeconds":5,"streak":-2,"sessions":-1})"),
       {.phase = Phase::breakTime, .secondsLeft = 5, .running = true, .phaseSeconds = 5, .readingMs = std::nullopt}},
      {"a long break not a flag, from a page without the streak",
       statusOf(R"({"phase":"break","secondsLeft":5,"running":true,"phaseSeconds":5,"longBreak":"yes"})"),
       {.phase = Phase::breakTime, .secondsLeft = 5, .running = true, .phaseSeconds = 5, .longBreak = std::nullopt,
        .readingMs = std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.got, c.want);
  }
  // These checks reach through the optional at once, so they hold only while read accepts the
  // body. A word this side doesn't know becomes Cause::unknown here and Reason::none in the next
  // line, where the missing path and folder don't lead to a refusal either.
  EXPECT_EQ(write_failure::read(R"({"failing":true,"cause":"cosmic rays"})")->cause, write_failure::Cause::unknown);
  EXPECT_EQ(save_outcome::read(R"({"outcome":"failed","reason":"gremlins"})")->reason, save_outcome::Reason::none);
  EXPECT_EQ(away::read(R"({"away":true,"idleMs":-5})")->idleMs, 0);
  // Too many minutes are cut to kMostMinutes, but negative or fractional ones are refused above:
  // leniency covers only the upper end.
  EXPECT_EQ(away_watch::read(R"({"minutes":100000,"watch":true})")->minutes, away_watch::kMostMinutes);
  // The message is read, but without a box. A width of 0 is enough for that, and so is the missing
  // y in the next text: a box is taken whole or not at all.
  EXPECT_FALSE(screen_box::read(R"({"shown":true,"x":0,"y":0,"width":0,"height":5})")->box);
  EXPECT_FALSE(screen_box::read(R"({"shown":true,"x":0,"width":5,"height":5})")->box);
}

// Goes from phase to word and back for each phase listed. If two phases shared a word, phaseNamed
// could return only one of them and the other would fail.
TEST(PageMessageBodies, PhaseWordsNameEachPhaseOnce) {
  for (const Phase phase : {Phase::ready, Phase::focus, Phase::breakTime}) {
    SCOPED_TRACE(std::string(phaseWord(phase)));
    EXPECT_EQ(phaseNamed(phaseWord(phase)), phase);
  }
  EXPECT_EQ(phaseWord(Phase::breakTime), "break");
  // The word on the wire is "break", so the enumerator's own spelling must not be accepted as a
  // second name for it.
  EXPECT_FALSE(phaseNamed("breakTime"));
}

}  // namespace
}  // namespace quillby::page_messages
