// The audio output of a page shown by the native program: each cue goes to
// the shell, which plays it itself. A Web Audio context in the page would
// give the desktop a media player that plays nothing, and each cue's media
// session costs the web process a connection to the session bus.
#pragma once

#include "host/audio_output.h"
#include "host/shell_link.h"

namespace quillby {

// Where no shell listens, as in a plain browser, the first cue finds that
// out and it and every later cue go to `elsewhere` instead.
class ShellAudioOutput final : public AudioOutput {
 public:
  ShellAudioOutput(ShellLink& shell, AudioOutput& elsewhere) : m_shell(shell), m_elsewhere(elsewhere) {}

  Result<void, AudioProblem> open() override;
  // Before it is known that no shell listens, the clock is the cue's own:
  // 0 is the moment the shell has it.
  std::optional<double> currentTime() override;
  Result<void, AudioProblem> schedule(std::span<const Tone> tones) override;

 private:
  // The cue, timed from 0, played through `elsewhere` from its clock's now.
  Result<void, AudioProblem> scheduleElsewhere(std::span<const Tone> tones);

  ShellLink& m_shell;
  AudioOutput& m_elsewhere;
  bool m_noShell = false;
};

}  // namespace quillby
