// The countdown shown outside the window: what the status icon, its label
// and tooltip, and the dock's progress show for the page's latest status,
// and which of them a new status changes.
#pragma once

#include <optional>
#include <string>

#include "shell/page_message.h"
#include "shell/status_picture.h"

namespace quillby {

struct CountdownStatus {
  CountdownPhase phase = CountdownPhase::ready;
  int secondsLeft = 1500;
  bool running = false;
  int phaseSeconds = 1500;
  // Whether a break is the long one. The page says so since the lengths are
  // the user's; from a page that does not, a break longer than the usual
  // short one is taken for the long one.
  std::optional<bool> longBreak = std::nullopt;

  friend bool operator==(const CountdownStatus&, const CountdownStatus&) = default;
};

// The page's "status" message; nothing when a field is missing or out of
// range.
std::optional<CountdownStatus> readCountdownStatus(const PageMessage& message);

// What the icon shows: the minutes while a phase counts, else the cat.
struct IconFace {
  bool cat = true;
  CountdownPhase phase = CountdownPhase::ready;
  int minutes = 0;

  friend bool operator==(const IconFace&, const IconFace&) = default;
};

// The menu's first entries follow the countdown.
struct MenuState {
  bool canStart = true;
  bool canPause = false;
  bool canResume = false;

  friend bool operator==(const MenuState&, const MenuState&) = default;
};

// The dock's progress: shown while a phase counts, in whole percent steps.
struct DockProgress {
  bool visible = false;
  int percent = 0;
  CountdownPhase phase = CountdownPhase::ready;

  friend bool operator==(const DockProgress&, const DockProgress&) = default;
};

IconFace iconFace(const CountdownStatus& status);
// The time as the screen shows it, "24:13".
std::string clockText(int secondsLeft);
// "Focus · 24:13 left"; a paused one says so, and ready says so.
std::string tooltipText(const CountdownStatus& status);
MenuState menuState(const CountdownStatus& status);
DockProgress dockProgress(const CountdownStatus& status);

// Where the status goes: the status icon and the dock.
class StatusSurface {
 public:
  virtual ~StatusSurface() = default;
  virtual void setIcon(const IconFace& face) = 0;
  virtual void setLabel(const std::string& label) = 0;
  virtual void setTooltip(const std::string& tooltip) = 0;
  virtual void setMenu(const MenuState& menu) = 0;
  virtual void setProgress(const DockProgress& progress) = 0;
};

// Hands a surface only what changed. The page sends at most one status a
// second, and the minutes change once a minute, so the label and tooltip
// change at most once a second and the icon once a minute while a phase
// counts; no timer of its own ever wakes the program.
class DesktopStatus {
 public:
  explicit DesktopStatus(StatusSurface& surface) : m_surface(surface) {}

  void show(const CountdownStatus& status);

 private:
  StatusSurface& m_surface;
  std::optional<IconFace> m_icon;
  std::optional<std::string> m_label;
  std::optional<std::string> m_tooltip;
  std::optional<MenuState> m_menu;
  std::optional<DockProgress> m_progress;
};

}  // namespace quillby
