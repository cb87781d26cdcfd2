/*
 * Passes each cue to the shell until a send shows that nothing listens there, then works through
 * the fallback output. The switch is one-way: nothing here sets m_noShell back to false.
 */
#include "sound/shell_audio_output.h"

#include <vector>

#include "core/page_messages.h"

namespace quillby {

Result<void, AudioProblem> ShellAudioOutput::open() {
  if (m_noShell) return m_elsewhere.open();
  return {};
}

std::optional<double> ShellAudioOutput::currentTime() {
  if (m_noShell) return m_elsewhere.currentTime();
  return 0.0;
}

Result<void, AudioProblem> ShellAudioOutput::schedule(std::span<const Tone> tones) {
  if (m_noShell) return m_elsewhere.schedule(tones);
  namespace play_cue = page_messages::play_cue;
  const auto sent = m_shell.send(play_cue::kName, play_cue::write({.tones = {tones.begin(), tones.end()}}));
  if (sent) return {};
  // A cue that was not sent is given up without leaving the shell, so the next one tries it again.
  if (sent.error() == LinkProblem::notSent) return Failure{AudioProblem::unavailable};
  m_noShell = true;
  return scheduleElsewhere(tones);
}

Result<void, AudioProblem> ShellAudioOutput::scheduleElsewhere(std::span<const Tone> tones) {
  if (!m_elsewhere.open()) return Failure{AudioProblem::unavailable};
  const std::optional<double> now = m_elsewhere.currentTime();
  if (!now) return Failure{AudioProblem::unavailable};
  std::vector<Tone> moved(tones.begin(), tones.end());
  for (Tone& t : moved) {
    // The tones were timed from 0, so all four times move together: with now at 12.5, a start of
    // 0.1 becomes 12.6.
    for (double* at : {&t.start, &t.attackEnd, &t.decayEnd, &t.stop}) *at += *now;
  }
  return m_elsewhere.schedule(moved);
}

}  // namespace quillby
