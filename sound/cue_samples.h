// The samples of a cue's tones, made here rather than by an audio graph: the
// native program plays the page's cues itself.
#pragma once

#include <span>
#include <vector>

#include "host/audio_output.h"

namespace quillby {

inline constexpr int kCueSampleRate = 48000;

// One channel at `sampleRate`, from 0 until the last tone stops, every tone
// shaped as an oscillator with its gain stage would shape it and the tones
// added together. Each waveform is band-limited (its harmonics stop below
// half the rate), as Web Audio's are, and stays within -1 to 1 at full gain.
std::vector<float> cueSamples(std::span<const Tone> tones, int sampleRate = kCueSampleRate);

}  // namespace quillby
