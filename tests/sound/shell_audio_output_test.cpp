/*
 * Checks where a sound cue ends up: sent to the native program as one message of tones, or played
 * by the page's own output when there is no shell. SoundCues draws up the tones and
 * ShellAudioOutput picks the route, with recording fakes at both ends to show what arrived. The
 * last test covers the message format by itself, since its reader decides what counts as a cue.
 */
#include "sound/shell_audio_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/page_messages.h"
#include "host/fake/recording_audio_output.h"
#include "host/fake/recording_shell_link.h"
#include "sound/sound_cues.h"

namespace quillby {
namespace {

namespace play_cue = page_messages::play_cue;

// The yardstick for the tests below: the cue's tones recorded straight from SoundCues, with no
// ShellAudioOutput between.
std::vector<Tone> cueTones(void (SoundCues::*play)(bool)) {
  RecordingAudioOutput output;
  SoundCues cues(output);
  (cues.*play)(false);
  return output.tones();
}

// EXPECT is used because ASSERT needs a function returning void. A body that cannot be read gives
// an empty list, so the caller's comparison fails without an empty optional being dereferenced.
std::vector<Tone> sentTones(const LinkMessage& message) {
  EXPECT_EQ(message.type, play_cue::kName);
  const std::optional<play_cue::Body> body = play_cue::read(message.body);
  EXPECT_TRUE(body) << message.body;
  return body ? body->tones : std::vector<Tone>{};
}

// Shown by the native program, each cue goes to it whole, timed from 0, in
// one message; the page's own output is never opened.
TEST(ShellAudioOutput, EachCueGoesToTheShellAsItsTonesAndTheWebOutputStaysShut) {
  RecordingShellLink link;
  RecordingAudioOutput web;
  ShellAudioOutput output(link, web);
  SoundCues cues(output);
  cues.playClick(false);
  cues.playAbandon(false);
  // Called with true, the cue sends nothing, so four calls leave three messages.
  cues.playFocusComplete(true);
  cues.playFocusComplete(false);
  ASSERT_EQ(link.sent().size(), 3u);
  EXPECT_EQ(sentTones(link.sent()[0]), cueTones(&SoundCues::playClick));
  EXPECT_EQ(sentTones(link.sent()[1]), cueTones(&SoundCues::playAbandon));
  EXPECT_EQ(sentTones(link.sent()[2]), cueTones(&SoundCues::playFocusComplete));
  EXPECT_EQ(web.openAttempts(), 0);
  EXPECT_EQ(web.batches(), 0);
}

// In a plain browser the first cue finds no shell and plays through the
// page's own output, against its clock, as does every cue after it.
TEST(ShellAudioOutput, WithNoShellEveryCuePlaysThroughTheWebOutputFromItsClock) {
  RecordingShellLink link;
  link.connected = false;
  RecordingAudioOutput web;
  // A clock away from 0 shows whether the times are shifted: a tone due at 0 must start at 7.5.
  web.now = 7.5;
  ShellAudioOutput output(link, web);
  SoundCues cues(output);
  cues.playFocusComplete(false);
  cues.playClick(false);
  std::vector<Tone> expected;
  for (auto play : {&SoundCues::playFocusComplete, &SoundCues::playClick}) {
    for (Tone t : cueTones(play)) {
      // Only the four times move with the clock; pitch, peak and floor stay as they are.
      for (double* time : {&t.start, &t.attackEnd, &t.decayEnd, &t.stop}) *time += 7.5;
      expected.push_back(t);
    }
  }
  ASSERT_EQ(web.tones().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(web.tones()[i].start, expected[i].start);
    EXPECT_DOUBLE_EQ(web.tones()[i].stop, expected[i].stop);
    EXPECT_DOUBLE_EQ(web.tones()[i].frequency, expected[i].frequency);
  }
  // Two cues, one opening: the second uses the output the first one opened.
  EXPECT_EQ(web.openings(), 1);
  EXPECT_EQ(web.callsWhileClosed(), 0);
  EXPECT_TRUE(link.sent().empty());
}

// A page whose own output cannot open plays nothing, and says nothing.
TEST(ShellAudioOutput, WithNoShellAndNoWebOutputCuesAreDropped) {
  RecordingShellLink link;
  link.connected = false;
  RecordingAudioOutput web;
  web.failOpen = true;
  ShellAudioOutput output(link, web);
  SoundCues cues(output);
  cues.playClick(false);
  // The second click covers the state after a failed opening.
  cues.playClick(false);
  EXPECT_TRUE(web.tones().empty());
  EXPECT_TRUE(link.sent().empty());
}

// What the shell takes as a cue: every tone whole, in range and in order;
// anything else drops the whole cue.
TEST(PlayCueMessage, ReadsOnlyWholeCuesInRange) {
  const std::string tone =
      R"({"waveform":"square","frequency":523,"start":0,"attackEnd":0.02,"peak":0.15,"decayEnd":0.12,"floor":0.001,"stop":0.17})";
  // Changes the first match in a copy of the valid tone, so a row differs from it in one place.
  // The text must occur in the tone: replace throws when find returns npos.
  auto with = [&tone](const std::string& from, const std::string& to) {
    std::string t = tone;
    t.replace(t.find(from), from.size(), to);
    return R"({"tones":[)" + t + "]}";
  };
  // Each tone is valid, so their number alone can cause the refusal.
  std::string seventeen = R"({"tones":[)";
  for (int i = 0; i < 17; ++i) seventeen += (i ? "," : "") + tone;
  seventeen += "]}";
  // An empty list is read as a cue, while a missing one is refused. The times must run start,
  // attackEnd, decayEnd, stop: a decayEnd of 0.01 falls before the attackEnd of 0.02.
  const struct {
    const char* name;
    std::string body;
    bool read;
  } cases[] = {
      {"one tone", R"({"tones":[)" + tone + "]}", true},
      {"no tones", R"({"tones":[]})", true},
      {"each waveform", with("square", "triangle"), true},
      {"an unknown waveform", with("square", "noise"), false},
      {"no tones member", "{}", false},
      {"tones not a list", R"({"tones":{}})", false},
      {"a tone not an object", R"({"tones":[1]})", false},
      {"a field missing", with(R"("floor":0.001,)", ""), false},
      {"a field not a number", with("523", "\"523\""), false},
      {"an inaudible pitch", with("523", "5"), false},
      {"a start before the arrival", with(R"("start":0)", R"("start":-1)"), false},
      {"times out of order", with(R"("decayEnd":0.12)", R"("decayEnd":0.01)"), false},
      {"a stop too far ahead", with("0.17", "60"), false},
      {"a peak above full", with(R"("peak":0.15)", R"("peak":2)"), false},
      {"a floor of nothing", with(R"("floor":0.001)", R"("floor":0)"), false},
      {"more tones than a cue has", seventeen, false},
      {"not JSON", "{", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(play_cue::read(c.body).has_value(), c.read) << c.body;
  }
  const std::optional<play_cue::Body> triangle = play_cue::read(with("square", "triangle"));
  ASSERT_TRUE(triangle);
  ASSERT_EQ(triangle->tones.size(), 1u);
  EXPECT_EQ(triangle->tones[0], (Tone{Waveform::triangle, 523, 0, 0.02, 0.15, 0.12, 0.001, 0.17}));
  // Two more waveforms, a later start and a full peak must come back equal, so writing may not
  // round the numbers.
  const Tone every[] = {toneAt(220, 0, 0.1, 0.15, Waveform::sine), toneAt(1047, 0.36, 0.22, 1, Waveform::sawtooth)};
  EXPECT_EQ(play_cue::read(play_cue::write({.tones = {std::begin(every), std::end(every)}}))->tones,
            std::vector<Tone>(std::begin(every), std::end(every)));
}

}  // namespace
}  // namespace quillby
