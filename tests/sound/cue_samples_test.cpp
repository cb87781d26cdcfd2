#include "sound/cue_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "host/fake/recording_audio_output.h"
#include "sound/sound_cues.h"

namespace quillby {
namespace {

// The tones a cue schedules, timed from 0.
std::vector<Tone> tonesOf(void (SoundCues::*play)(bool)) {
  RecordingAudioOutput output;
  SoundCues cues(output);
  (cues.*play)(false);
  return output.tones();
}

// The power at `frequency` of samples [from, to), by the Goertzel filter,
// per sample so that windows of any length compare.
double powerAt(const std::vector<float>& samples, std::size_t from, std::size_t to, double frequency) {
  const double w = 2 * std::numbers::pi * frequency / kCueSampleRate;
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double s0 = samples[i] + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double n = static_cast<double>(to - from);
  return (s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / (n * n);
}

std::size_t at(double seconds) { return static_cast<std::size_t>(std::round(seconds * kCueSampleRate)); }

// Each cue lasts until its last tone stops, and while each note sounds alone
// (after the previous one's tail), its own pitch carries its power: far more
// than the cue's other notes' pitches, or than the note's octave, which a
// square wave lacks.
TEST(CueSamples, EachCueLastsItsLengthAndEachNoteSoundsAtItsPitch) {
  const struct {
    const char* name;
    void (SoundCues::*play)(bool);
    std::span<const Note> (*notes)();
  } cases[] = {
      {"focus complete", &SoundCues::playFocusComplete, focusCompleteNotes},
      {"break complete", &SoundCues::playBreakComplete, breakCompleteNotes},
      {"abandon", &SoundCues::playAbandon, abandonNotes},
      {"click", &SoundCues::playClick, clickNotes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> samples = cueSamples(tonesOf(c.play));
    const std::span<const Note> notes = c.notes();
    EXPECT_EQ(samples.size(), at(lastStop(notes)));
    const std::vector<double> starts = noteStarts(notes);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      SCOPED_TRACE(notes[i].frequency);
      const std::size_t from = at(starts[i] + (i ? kToneTailSeconds : 0));
      const std::size_t to = at(starts[i] + notes[i].duration);
      ASSERT_LT(from, to);
      const double own = powerAt(samples, from, to, notes[i].frequency);
      EXPECT_GT(own, 1e-5);
      for (const Note& other : notes) {
        if (other.frequency != notes[i].frequency) EXPECT_GT(own, 20 * powerAt(samples, from, to, other.frequency));
      }
      EXPECT_GT(own, 20 * powerAt(samples, from, to, 2.0 * notes[i].frequency));
    }
  }
}

// The gain stage as Web Audio's ramps shape it: silent at the start, the
// peak at the attack's end and the floor through the tail; a square wave's
// samples reach about its gain.
TEST(CueSamples, ATonesLoudnessFollowsItsEnvelope) {
  const Tone tone = toneAt(440, 0, 0.2);
  const std::vector<float> samples = cueSamples(std::span(&tone, 1));
  auto loudest = [&](double from, double to) {
    float most = 0;
    for (std::size_t i = at(from); i < at(to); ++i) most = std::max(most, std::abs(samples[i]));
    return static_cast<double>(most);
  };
  EXPECT_EQ(samples.front(), 0.0f);
  const struct {
    const char* name;
    double from, to, least, most;
  } cases[] = {
      {"the first millisecond, barely risen", 0, 0.001, 0, 0.15 * 0.06},
      {"about the attack's end, at the peak", 0.015, 0.025, 0.15 * 0.8, 0.15 * 1.02},
      {"half-way down, between", 0.1, 0.11, 0.15 * 0.03, 0.15 * 0.2},
      {"the tail, at the floor", 0.2, 0.25, 0.001 * 0.8, 0.001 * 1.02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_GE(loudest(c.from, c.to), c.least);
    EXPECT_LE(loudest(c.from, c.to), c.most);
  }
}

// Tones that overlap are heard together, and a full-gain tone does not clip.
TEST(CueSamples, OverlappingTonesAddAndFullGainStaysInRange) {
  const std::vector<Tone> both = {toneAt(880, 0, 0.1), toneAt(220, 0, 0.1)};
  const std::vector<float> mixed = cueSamples(both);
  EXPECT_EQ(mixed.size(), at(0.15));
  for (double pitch : {880.0, 220.0}) {
    EXPECT_GT(powerAt(mixed, at(0.02), at(0.08), pitch), 1e-5) << pitch;
  }
  const Tone loud = toneAt(180, 0, 0.2, 1.0);
  const std::vector<float> full = cueSamples(std::span(&loud, 1));
  const float most = *std::max_element(full.begin(), full.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
  EXPECT_LE(std::abs(most), 1.0f);
  EXPECT_GT(std::abs(most), 0.8f);
  EXPECT_TRUE(cueSamples({}).empty());
}

}  // namespace
}  // namespace quillby
