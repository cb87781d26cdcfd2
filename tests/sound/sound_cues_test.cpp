/*
 * Checks how SoundCues turns a cue into tones on an audio output, with a RecordingAudioOutput that
 * keeps what was scheduled and counts the calls. An unmuted cue opens the output if it is not open
 * yet, reads its clock once and schedules its notes as one batch from that reading. A muted cue
 * does none of this, and a failure at any of the three steps drops the cue without blocking later
 * ones.
 */
#include "sound/sound_cues.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/fake/recording_audio_output.h"

namespace quillby {
namespace {

constexpr double kTolerance = 1e-9;

using Play = std::function<void(SoundCues&, bool muted)>;

// Pairs each cue's play call with the notes it has to schedule, so the tests below run over the
// four cues alike.
const struct {
  const char* name;
  Play play;
  std::span<const Note> (*notes)();
} kCues[] = {
    {"focus complete", [](SoundCues& s, bool m) { s.playFocusComplete(m); }, focusCompleteNotes},
    {"break complete", [](SoundCues& s, bool m) { s.playBreakComplete(m); }, breakCompleteNotes},
    {"abandon", [](SoundCues& s, bool m) { s.playAbandon(m); }, abandonNotes},
    {"click", [](SoundCues& s, bool m) { s.playClick(m); }, clickNotes},
};

// Times are absolute on the output's clock. A tone at 3 lasting 0.1 reaches its peak at 3.02, has
// decayed to the floor at 3.1 and stops at 3.15, so it sounds slightly past the start of the note
// after it.
void expectTone(const Tone& tone, double frequency, double start, double duration) {
  EXPECT_EQ(tone.waveform, Waveform::square);
  EXPECT_DOUBLE_EQ(tone.frequency, frequency);
  EXPECT_NEAR(tone.start, start, kTolerance);
  EXPECT_NEAR(tone.attackEnd, start + 0.02, kTolerance);
  EXPECT_DOUBLE_EQ(tone.peak, 0.15);
  EXPECT_NEAR(tone.decayEnd, start + duration, kTolerance);
  EXPECT_DOUBLE_EQ(tone.floor, 0.001);
  EXPECT_NEAR(tone.stop, start + duration + 0.05, kTolerance);
}

TEST(SoundCues, MutedCueOpensNothingAndSchedulesNothing) {
  for (const auto& c : kCues) {
    SCOPED_TRACE(c.name);
    RecordingAudioOutput output;
    SoundCues cues(output);
    c.play(cues, true);
    EXPECT_EQ(output.openAttempts(), 0);
    EXPECT_FALSE(output.isOpen());
    // Not even the clock is read, so muting has to be tested before anything touches the output.
    EXPECT_EQ(output.timeReads(), 0);
    EXPECT_EQ(output.batches(), 0);
  }
}

TEST(SoundCues, MutedCueAfterOpeningSchedulesNothing) {
  for (const auto& c : kCues) {
    SCOPED_TRACE(c.name);
    RecordingAudioOutput output;
    SoundCues cues(output);
    cues.playClick(false);
    // The unmuted click has opened the output and accounts for the one clock reading and the one
    // batch expected below; the muted cue must add to neither.
    const auto scheduled = output.tones().size();
    c.play(cues, true);
    EXPECT_EQ(output.tones().size(), scheduled);
    EXPECT_EQ(output.timeReads(), 1);
    EXPECT_EQ(output.batches(), 1);
  }
}

TEST(SoundCues, EachCueSchedulesItsNotesAgainstOneReadingOfTheClock) {
  for (const auto& c : kCues) {
    SCOPED_TRACE(c.name);
    RecordingAudioOutput output;
    output.now = 12.5;
    // Every read of the clock moves it on, so a second read would show.
    output.advancePerRead = 0.003;
    SoundCues cues(output);
    c.play(cues, false);

    EXPECT_EQ(output.timeReads(), 1);
    EXPECT_EQ(output.batches(), 1);
    EXPECT_EQ(output.callsWhileClosed(), 0);
    const auto notes = c.notes();
    const auto starts = noteStarts(notes);
    ASSERT_EQ(output.tones().size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      SCOPED_TRACE(i);
      // Each start is the single reading of 12.5 plus the note's own offset. With a reading per
      // note, the later notes would drift by 0.003 each.
      expectTone(output.tones()[i], notes[i].frequency, 12.5 + starts[i], notes[i].duration);
    }
    EXPECT_NEAR(output.tones().back().stop - 12.5, lastStop(notes), kTolerance);
  }
}

TEST(SoundCues, FirstUnmutedCueOpensTheOutputWhichStaysOpen) {
  RecordingAudioOutput output;
  SoundCues cues(output);
  cues.playFocusComplete(true);
  cues.playClick(true);
  EXPECT_EQ(output.openAttempts(), 0);

  cues.playClick(false);
  EXPECT_EQ(output.openings(), 1);
  cues.playAbandon(false);
  cues.playClick(true);
  cues.playBreakComplete(false);
  cues.playFocusComplete(false);
  EXPECT_EQ(output.openings(), 1);
  // Attempts are counted apart from openings: the later cues do not even try to open the output
  // again.
  EXPECT_EQ(output.openAttempts(), 1);
  // One click, two abandon, three break and four focus notes; the three muted calls add none.
  EXPECT_EQ(output.tones().size(), 1u + 2u + 3u + 4u);
}

TEST(SoundCues, CuesAskedForInTurnOverlapRatherThanQueue) {
  // A click and then the abandon cue, as a reset of a running focus asks for
  // them: both begin at the clock's time of asking.
  RecordingAudioOutput output;
  output.now = 3;
  SoundCues cues(output);
  cues.playClick(false);
  cues.playAbandon(false);
  ASSERT_EQ(output.tones().size(), 3u);
  expectTone(output.tones()[0], 880, 3, 0.05);
  expectTone(output.tones()[1], 220, 3, 0.1);
  // The second abandon note starts at 3 + 0.1, after the first one's duration. The click's 0.05
  // plays no part in it.
  expectTone(output.tones()[2], 180, 3.1, 0.16);
}

TEST(SoundCues, PlayToneBeginsOffsetAfterTheClockWithTheGivenShape) {
  const struct {
    const char* name;
    double frequency, offset, duration, peak;
    Waveform waveform;
  } cases[] = {
      {"at once", 440, 0, 0.2, 0.15, Waveform::square},
      {"later", 1000, 0.5, 0.1, 0.15, Waveform::square},
      {"other shape", 330, 0.25, 1.0, 0.4, Waveform::triangle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingAudioOutput output;
    output.now = 7;
    SoundCues cues(output);
    // A case with the usual peak and a square wave leaves both arguments out, so the checks below
    // cover the defaults as well. The triangle case passes them.
    if (c.peak == kTonePeak && c.waveform == Waveform::square) {
      cues.playTone(c.frequency, c.offset, c.duration);
    } else {
      cues.playTone(c.frequency, c.offset, c.duration, c.peak, c.waveform);
    }
    ASSERT_EQ(output.tones().size(), 1u);
    const Tone& tone = output.tones()[0];
    EXPECT_EQ(tone.waveform, c.waveform);
    EXPECT_DOUBLE_EQ(tone.frequency, c.frequency);
    // For the later case this gives a start at 7.5, the peak at 7.52, the end of the decay at 7.6
    // and the stop at 7.65.
    EXPECT_NEAR(tone.start, 7 + c.offset, kTolerance);
    EXPECT_NEAR(tone.attackEnd, 7 + c.offset + 0.02, kTolerance);
    EXPECT_DOUBLE_EQ(tone.peak, c.peak);
    EXPECT_NEAR(tone.decayEnd, 7 + c.offset + c.duration, kTolerance);
    EXPECT_DOUBLE_EQ(tone.floor, 0.001);
    EXPECT_NEAR(tone.stop, 7 + c.offset + c.duration + 0.05, kTolerance);
  }
}

TEST(SoundCues, FailuresSkipTheCueSilentlyAndLaterCuesStillPlay) {
  const struct {
    const char* name;
    bool failOpen, failTime, failSchedule;
  } cases[] = {
      {"no output can be opened", true, false, false},
      {"the clock cannot be read", false, true, false},
      {"scheduling fails", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingAudioOutput output;
    output.failOpen = c.failOpen;
    output.failTime = c.failTime;
    output.failSchedule = c.failSchedule;
    SoundCues cues(output);
    for (const auto& cue : kCues) cue.play(cues, false);
    cues.playTone(440, 0, 0.1);
    EXPECT_TRUE(output.tones().empty());
    // After a failed opening, neither the clock nor the scheduling may be tried on the closed
    // output.
    EXPECT_EQ(output.callsWhileClosed(), 0);

    // The same SoundCues goes on being used, so a failure must leave nothing behind that keeps it
    // silent.
    output.failOpen = output.failTime = output.failSchedule = false;
    cues.playClick(false);
    ASSERT_EQ(output.tones().size(), 1u);
    // A single tone at the click's 880 shows that the failed cues were dropped, not kept to be
    // played later.
    EXPECT_DOUBLE_EQ(output.tones()[0].frequency, 880);
    // One opening in each case: if opening had failed, this click makes it; otherwise the first
    // failed cue had opened the output and it stayed open.
    EXPECT_EQ(output.openings(), 1);
  }
}

}  // namespace
}  // namespace quillby
