#include "sound/cue_samples.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillby {

namespace {

// The amplitude of harmonic `k` (1 is the fundamental) in each waveform's
// Fourier series.
double harmonic(Waveform waveform, int k) {
  const double pi = std::numbers::pi;
  switch (waveform) {
    case Waveform::sine:
      return k == 1 ? 1 : 0;
    case Waveform::square:
      return k % 2 ? 4 / (pi * k) : 0;
    case Waveform::sawtooth:
      return (k % 2 ? 2 : -2) / (pi * k);
    case Waveform::triangle:
      return k % 2 ? ((k / 2) % 2 ? -8 : 8) / (pi * pi * k * k) : 0;
  }
  return 0;
}

// A partial sum of the square's or the sawtooth's series overshoots its
// edges by up to this much (the Gibbs phenomenon); the output is scaled
// down by it so that full gain never clips.
constexpr double kOvershoot = 1.18;

double gainAt(const Tone& tone, double t) {
  if (t < tone.start) return 0;
  if (t < tone.attackEnd) return tone.peak * (t - tone.start) / (tone.attackEnd - tone.start);
  if (t < tone.decayEnd) {
    return tone.peak * std::pow(tone.floor / tone.peak, (t - tone.attackEnd) / (tone.decayEnd - tone.attackEnd));
  }
  return tone.floor;
}

void addTone(const Tone& tone, int sampleRate, std::vector<float>& out) {
  const int nyquist = sampleRate / 2;
  std::vector<std::pair<int, double>> partials;
  for (int k = 1; k * tone.frequency < nyquist; ++k) {
    const double a = harmonic(tone.waveform, k) / kOvershoot;
    if (a != 0) partials.emplace_back(k, a);
  }
  const auto first = static_cast<std::size_t>(std::ceil(tone.start * sampleRate));
  const auto end = std::min(out.size(), static_cast<std::size_t>(std::ceil(tone.stop * sampleRate - 1e-6)));
  const double step = 2 * std::numbers::pi * tone.frequency / sampleRate;
  for (std::size_t i = first; i < end; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    // The phase counts from the tone's own start, as an oscillator started
    // then would.
    const double phase = step * static_cast<double>(i - first);
    double wave = 0;
    for (const auto& [k, a] : partials) wave += a * std::sin(k * phase);
    out[i] += static_cast<float>(gainAt(tone, t) * wave);
  }
}

}  // namespace

std::vector<float> cueSamples(std::span<const Tone> tones, int sampleRate) {
  double last = 0;
  for (const Tone& tone : tones) last = std::max(last, tone.stop);
  // A stop a rounding error past a whole sample ends at that sample.
  std::vector<float> out(static_cast<std::size_t>(std::ceil(last * sampleRate - 1e-6)), 0.0f);
  for (const Tone& tone : tones) addTone(tone, sampleRate, out);
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  return out;
}

}  // namespace quillby
