// What the page asks the shell to watch on the desktop, and what the shell
// says of it: the screen lock and the user's absence, which the countdown
// answers; the quiet kept while a focus runs; and whether this desktop can
// tell the idle time, or keep quiet, at all.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/focus_timer.h"
#include "core/page_messages.h"
#include "core/timer_settings.h"
#include "host/shell_link.h"
#include "ui/change_callback.h"

namespace quillby::ui {

class DesktopWatch {
 public:
  DesktopWatch(ShellLink& shell, FocusTimer& timer, const SettingsModel& settings);

  // At the end of every event: what the shell is to watch, where that
  // changed.
  void ask();
  // False once the shell has found nothing that tells the idle time, or
  // nothing that keeps notifications back.
  bool idleKnown() const { return m_idleKnown; }
  bool quietKnown() const { return m_quietKnown; }

  void setOnChange(std::function<void()> onChange) { m_changed.set(std::move(onChange)); }

 private:
  void askForAwayWatch();
  void askForQuiet();

  ShellLink& m_shell;
  FocusTimer& m_timer;
  const SettingsModel& m_settings;
  // What the shell was last asked to watch. The first word goes out even
  // with the option off, since a page loaded again may follow one that had
  // it on.
  std::optional<page_messages::away_watch::Body> m_awayWatchSent;
  std::optional<bool> m_quietSent;
  bool m_idleKnown = true;
  bool m_quietKnown = true;
  std::vector<Subscription> m_fromShell;
  ChangeCallback m_changed;
};

}  // namespace quillby::ui
