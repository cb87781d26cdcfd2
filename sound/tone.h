// The shape of one tone: a quick linear rise to the peak, an exponential fall
// to a floor, and a short tail at the floor before the oscillator stops.
#pragma once

#include "host/audio_output.h"

namespace quillby {

inline constexpr double kTonePeak = 0.15;
inline constexpr double kToneFloor = 0.001;
inline constexpr double kToneAttackSeconds = 0.02;
// The oscillator runs on at the floor this long after the fall, so the next
// note of a cue starts under it rather than after a click of silence.
inline constexpr double kToneTailSeconds = 0.05;

// The tone that begins at `start` on the output's clock.
constexpr Tone toneAt(double frequency, double start, double duration, double peak = kTonePeak,
                      Waveform waveform = Waveform::square) {
  return {.waveform = waveform,
          .frequency = frequency,
          .start = start,
          .attackEnd = start + kToneAttackSeconds,
          .peak = peak,
          .decayEnd = start + duration,
          .floor = kToneFloor,
          .stop = start + duration + kToneTailSeconds};
}

}  // namespace quillby
