// The audio output the sound cues play through: an output opened on demand,
// its clock, and tones scheduled against that clock.
#pragma once

#include <optional>
#include <span>

#include "base/result.h"

namespace quillby {

// Why the output does not play: there is none, or the platform refused it.
enum class AudioProblem { unavailable };

enum class Waveform { sine, square, sawtooth, triangle };

// One tone, every time on the output's clock in seconds. The gain is 0 at
// `start`, rises linearly to `peak` by `attackEnd`, falls exponentially to
// `floor` by `decayEnd` and holds there until the oscillator stops.
struct Tone {
  Waveform waveform = Waveform::square;
  double frequency = 0;  // hertz
  double start = 0;
  double attackEnd = 0;
  double peak = 0;
  double decayEnd = 0;
  double floor = 0;
  double stop = 0;

  friend bool operator==(const Tone&, const Tone&) = default;
};

// None of these calls throws; a platform refusal comes back as a failure or
// no value, and the caller goes on without the sound.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Opens the output unless it is open already. Once open it stays open.
  virtual Result<void, AudioProblem> open() = 0;
  // The output clock's current time in seconds; only asked once open.
  virtual std::optional<double> currentTime() = 0;
  // Schedules every tone, each with its own oscillator and gain stage, in
  // one go; only asked once open.
  virtual Result<void, AudioProblem> schedule(std::span<const Tone> tones) = 0;
};

}  // namespace quillby
