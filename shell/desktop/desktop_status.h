// The countdown shown outside the window: what the status icon, its label
// and tooltip, and the dock's progress show for the page's latest status,
// and which of them a new status changes. The page sends a reading only when
// something other than the passing seconds changes; the seconds are counted
// here, on the shell's own clock.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/page_messages.h"
#include "shell/page/page_message.h"
#include "shell/desktop/status_picture.h"

namespace quillby {

struct CountdownStatus {
  Phase phase = Phase::ready;
  int secondsLeft = 1500;
  bool running = false;
  int phaseSeconds = 1500;
  // Whether a break is the long one. The page says so since the lengths are
  // the user's; from a page that does not, a break longer than the usual
  // short one is taken for the long one.
  std::optional<bool> longBreak = std::nullopt;
  // The chosen cat's breed id; empty from a page that does not say.
  std::string breed = {};
  // The intent of the focus under way, as the page sent it; empty for none.
  std::string intent = {};

  friend bool operator==(const CountdownStatus&, const CountdownStatus&) = default;
};

// What the shell shows of the page's status body.
CountdownStatus countdownStatus(const page_messages::status::Body& body);
// The page's status message; nothing when a field is missing or out of
// range.
std::optional<CountdownStatus> readCountdownStatus(const PageMessage& message);

// A status as the page read it, at `readingMs` on the page's monotonic clock.
struct CountdownReading {
  CountdownStatus status;
  double readingMs = 0;

  friend bool operator==(const CountdownReading&, const CountdownReading&) = default;
};

// The whole status, with the moment of its reading; nothing from a body
// that does not say it.
std::optional<CountdownReading> countdownReading(const page_messages::status::Body& body);
std::optional<CountdownReading> readCountdownReading(const PageMessage& message);

// What a running countdown shows `elapsedMs` after its reading: a second
// less each whole second, holding the last second until the page says what
// follows it.
CountdownStatus countedStatus(const CountdownStatus& status, double elapsedMs);

// What the icon shows: the minutes left, rounded up, while a phase counts,
// else the cat.
struct IconFace {
  bool cat = true;
  Phase phase = Phase::ready;
  int minutes = 0;
  // Which cat: the chosen breed, or the application's own where none is
  // known.
  std::string breed = {};

  friend bool operator==(const IconFace&, const IconFace&) = default;
};

// The menu's first entries follow the countdown.
struct MenuState {
  bool canStart = true;
  bool canPause = false;
  bool canResume = false;
  // At READY there is nothing to reset.
  bool canReset = false;
  // "+1 minute" and "+5 minutes" while a phase is under way; "Skip break"
  // during a break.
  bool canExtend = false;
  bool canSkipBreak = false;

  friend bool operator==(const MenuState&, const MenuState&) = default;
};

// The dock's progress: shown while a phase counts, in whole percent steps.
struct DockProgress {
  bool visible = false;
  int percent = 0;
  Phase phase = Phase::ready;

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

// The shell's monotonic clock and one timer, behind which the seconds are
// counted.
class SecondTicker {
 public:
  virtual ~SecondTicker() = default;
  virtual double nowMs() = 0;
  // Runs `wake` once, `delayMs` from now, in place of any wake pending.
  virtual void wakeIn(int delayMs, std::function<void()> wake) = 0;
  virtual void cancel() = 0;
};

// GLib's monotonic clock and a main-loop timeout.
class GlibSecondTicker final : public SecondTicker {
 public:
  GlibSecondTicker() = default;
  ~GlibSecondTicker() override;
  GlibSecondTicker(const GlibSecondTicker&) = delete;
  GlibSecondTicker& operator=(const GlibSecondTicker&) = delete;

  double nowMs() override;
  void wakeIn(int delayMs, std::function<void()> wake) override;
  void cancel() override;

 private:
  static gboolean onTimeout(gpointer data);

  guint m_source = 0;
  std::function<void()> m_wake;
};

// Hands a surface only what changed. The label and tooltip change at most
// once a second and the icon once a minute while a phase counts.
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

// One status the counter showed: the page's reading it was counted from,
// and the moment on the page's clock, as the shell reckons it, at which the
// whole seconds it counted since that reading began.
struct CountedStatus {
  CountdownStatus shown;
  CountdownReading from;
  double dueMs = 0;
};

// Test builds only: where the counter's statuses are written, one line each,
// so that a window test can set the shell's count against the page's clock.
inline constexpr const char* kStatusTraceVariable = "QUILLBY_TEST_STATUS_TRACE";

// A line of the trace: {"shown":1497,"secondsLeft":1499,"running":true,
// "readingMs":81234.5,"dueMs":83234.5}.
std::string statusTraceLine(const CountedStatus& counted);

// Shows the page's latest reading, and counts a running countdown's seconds
// from it on the shell's own clock, turning each second when the page's
// clock does.
class CountdownCounter {
 public:
  using Counted = std::function<void(const CountedStatus&)>;

  // `counted` hears every status shown, with what it was counted from.
  CountdownCounter(DesktopStatus& shown, SecondTicker& ticker, Counted counted = {})
      : m_shown(shown), m_ticker(ticker), m_counted(std::move(counted)) {}
  ~CountdownCounter() { m_ticker.cancel(); }
  CountdownCounter(const CountdownCounter&) = delete;
  CountdownCounter& operator=(const CountdownCounter&) = delete;

  void take(const CountdownReading& reading);
  // The latest reading's moment on the shell's monotonic clock, in ms.
  double readAtMs() const { return m_readAtMs; }

 private:
  void showNow();

  DesktopStatus& m_shown;
  SecondTicker& m_ticker;
  Counted m_counted;
  CountdownStatus m_status;
  // The reading's moment on the shell's clock.
  double m_readAtMs = 0;
  // The page's clock runs at the shell's rate from another origin. The
  // smallest gap between a reading and its arrival is the closest estimate
  // of that offset; a page loaded anew starts its clock again.
  std::optional<double> m_offsetMs;
  double m_lastReadingMs = 0;
};

}  // namespace quillby
