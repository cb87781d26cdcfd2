#include "host/web/web_audio_output.h"

#include <emscripten/emscripten.h>

#include <array>
#include <vector>

// Every Web Audio call can throw (no audio device, a context the browser
// refuses, a bad value); the JavaScript side catches it and reports 0, so a
// failure never reaches C++ as an exception.

EM_JS(int, quillby_audio_open, (), {
  try {
    var Context = window['AudioContext'] || window['webkitAudioContext'];
    if (!Context) return 0;
    Module.quillbyAudio = new Context();
    return 1;
  } catch (e) {
    return 0;
  }
});

// The clock is read once per task: cues asked for by one event, such as a
// click and the abandon cue of a reset, begin at the same moment even when
// the audio thread moves the clock between them.
EM_JS(double, quillby_audio_now, (), {
  try {
    if (Module.quillbyAudioNow == null) {
      Module.quillbyAudioNow = Module.quillbyAudio.currentTime;
      Promise.resolve().then(function() { Module.quillbyAudioNow = null; });
    }
    return Module.quillbyAudioNow;
  } catch (e) {
    return -1;
  }
});

// Each tone is eight doubles: waveform, frequency, start, attack end, peak,
// decay end, floor, stop.
//
// An open context keeps the sound server's stream running, and with it an
// audio thread that costs a few percent of a core for as long as the page
// lives, silence included. So the context is suspended once its last tone
// has ended and resumed by the next cue. Its clock stands still while it is
// suspended, so tones scheduled against it start once it runs again.
//
// The state reads `suspended` only once a suspension has completed, which in
// WebKit takes a while; a cue asked for in between would see `running` and
// its tones would wait, silent, for the next cue. So a cue resumes whenever a
// suspension was asked for since the last resume; the context takes the two
// in order.
EM_JS(int, quillby_audio_schedule, (const double* tones, int count), {
  try {
    var ctx = Module.quillbyAudio;
    var quietly = function(promise) {
      if (promise && promise['catch']) promise['catch'](function() {});
    };
    if (Module.quillbyAudioSuspending || ctx['state'] === 'suspended') {
      Module.quillbyAudioSuspending = false;
      quietly(ctx['resume']());
    }
    var ended = function() {
      if (--Module.quillbyAudioSounding === 0) {
        Module.quillbyAudioSuspending = true;
        quietly(ctx['suspend']());
      }
    };
    var waveforms = ['sine', 'square', 'sawtooth', 'triangle'];
    for (var i = 0, at = tones >> 3; i < count; i++, at += 8) {
      var start = HEAPF64[at + 2];
      var osc = ctx.createOscillator();
      var gain = ctx.createGain();
      osc.type = waveforms[HEAPF64[at]];
      osc.frequency.setValueAtTime(HEAPF64[at + 1], start);
      gain.gain.setValueAtTime(0, start);
      gain.gain.linearRampToValueAtTime(HEAPF64[at + 4], HEAPF64[at + 3]);
      gain.gain.exponentialRampToValueAtTime(HEAPF64[at + 6], HEAPF64[at + 5]);
      osc.connect(gain);
      gain.connect(ctx.destination);
      osc.start(start);
      osc.stop(HEAPF64[at + 7]);
      osc['onended'] = ended;
      Module.quillbyAudioSounding = (Module.quillbyAudioSounding || 0) + 1;
    }
    return 1;
  } catch (e) {
    return 0;
  }
});

namespace quillby {

Result<void, AudioProblem> WebAudioOutput::open() {
  if (!m_open) m_open = quillby_audio_open() == 1;
  if (!m_open) return Failure{AudioProblem::unavailable};
  return {};
}

std::optional<double> WebAudioOutput::currentTime() {
  const double now = quillby_audio_now();
  if (!(now >= 0)) return std::nullopt;
  return now;
}

Result<void, AudioProblem> WebAudioOutput::schedule(std::span<const Tone> tones) {
  std::vector<double> packed;
  packed.reserve(tones.size() * 8);
  for (const Tone& t : tones) {
    const std::array fields = {static_cast<double>(t.waveform), t.frequency, t.start, t.attackEnd,
                               t.peak, t.decayEnd, t.floor, t.stop};
    packed.insert(packed.end(), fields.begin(), fields.end());
  }
  if (quillby_audio_schedule(packed.data(), static_cast<int>(tones.size())) != 1) {
    return Failure{AudioProblem::unavailable};
  }
  return {};
}

}  // namespace quillby
