// The four sound cues, synthesised from square-wave tones when asked for and
// silent while muted.
#pragma once

#include <span>

#include "host/audio_output.h"
#include "sound/cue_notes.h"
#include "sound/tone.h"

namespace quillby {

class SoundCues {
 public:
  // The output is opened by the first cue asked for while sound is on.
  explicit SoundCues(AudioOutput& output) : m_output(output) {}

  // One tone beginning `offset` seconds after the output clock's current time.
  void playTone(double frequency, double offset, double duration, double peak = kTonePeak,
                Waveform waveform = Waveform::square);
  // Every note at once, against one reading of the output clock. While muted
  // nothing is opened or scheduled.
  void playNotes(std::span<const Note> notes, bool muted);

  void playFocusComplete(bool muted) { playNotes(focusCompleteNotes(), muted); }
  void playBreakComplete(bool muted) { playNotes(breakCompleteNotes(), muted); }
  void playAbandon(bool muted) { playNotes(abandonNotes(), muted); }
  void playClick(bool muted) { playNotes(clickNotes(), muted); }

 private:
  AudioOutput& m_output;
};

}  // namespace quillby
