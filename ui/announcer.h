// What the page tells the user beside the screen: the sound cues, unless
// sound is off; at the end of a phase, the desktop notice while the user is
// away and the shell's word that the phase finished. It remembers which
// break a finished focus began, for the label and the status.
#pragma once

#include "core/focus_timer.h"
#include "host/audio_output.h"
#include "host/notifier.h"
#include "host/shell_link.h"
#include "sound/sound_cues.h"

namespace quillby::ui {

class Announcer {
 public:
  Announcer(AudioOutput& audio, Notifier& notifier, ShellLink& shell)
      : m_cues(audio), m_notifier(notifier), m_shell(shell) {}

  bool muted() const { return m_muted; }
  void toggleMute() { m_muted = !m_muted; }

  void click() { m_cues.playClick(m_muted); }
  void abandon() { m_cues.playAbandon(m_muted); }
  // A focus completed and `timer`'s break began.
  void focusComplete(const FocusTimer& timer, bool isLongBreak);
  // A break completed; `timer` shows what followed it.
  void breakComplete(const FocusTimer& timer);
  // Whether the break the latest finished focus began is the long one.
  bool longBreak() const { return m_longBreak; }

 private:
  SoundCues m_cues;
  Notifier& m_notifier;
  ShellLink& m_shell;
  bool m_muted = false;
  bool m_longBreak = false;
};

}  // namespace quillby::ui
