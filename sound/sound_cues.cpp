#include "sound/sound_cues.h"

#include <vector>

namespace quillby {

// A cue that cannot be played is dropped without a word: the action that
// asked for it goes on regardless. So a refused schedule is let pass.

void SoundCues::playTone(double frequency, double offset, double duration, double peak, Waveform waveform) {
  if (!m_output.open()) return;
  const std::optional<double> now = m_output.currentTime();
  if (!now) return;
  const Tone tone = toneAt(frequency, *now + offset, duration, peak, waveform);
  (void)m_output.schedule(std::span(&tone, 1));
}

void SoundCues::playNotes(std::span<const Note> notes, bool muted) {
  if (muted || notes.empty()) return;
  if (!m_output.open()) return;
  const std::optional<double> now = m_output.currentTime();
  if (!now) return;
  const std::vector<double> starts = noteStarts(notes);
  std::vector<Tone> tones;
  tones.reserve(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    tones.push_back(toneAt(notes[i].frequency, *now + starts[i], notes[i].duration));
  }
  (void)m_output.schedule(tones);
}

}  // namespace quillby
