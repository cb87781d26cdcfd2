/*
 * Checks the countdown a page reports and derives from it what the desktop shows: icon, clock
 * label, tooltip, menu and dock progress. readCountdownStatus() lets a message through only when
 * its required fields hold, and the functions after it rely on those ranges. DesktopStatus::show()
 * computes each part afresh and passes on to the surface only the parts that differ from the last
 * ones shown.
 */
#include "shell/desktop_status.h"

#include <algorithm>

namespace quillby {

namespace {

constexpr int kMostSeconds = 24 * 60 * 60;
// Without the page's word, any break longer than the usual short one is the
// long break.
constexpr int kShortBreakSeconds = 300;

std::string twoDigits(int v) {
  const std::string s = std::to_string(std::max(v, 0));
  return s.size() < 2 ? "0" + s : s;
}

std::optional<CountdownPhase> phaseFromWord(const std::string& word) {
  if (word == "ready") return CountdownPhase::ready;
  if (word == "focus") return CountdownPhase::focus;
  if (word == "break") return CountdownPhase::breakTime;
  return std::nullopt;
}

std::optional<int> wholeSeconds(std::optional<double> v, int least) {
  // The range is tested before the cast, because converting a double that does not fit an int is
  // undefined. Written as a negated "within", the test also turns away NaN, for which both
  // comparisons are false.
  if (!v || !(*v >= least && *v <= kMostSeconds) || *v != static_cast<int>(*v)) return std::nullopt;
  return static_cast<int>(*v);
}

template <typename T>
void changeIfNew(std::optional<T>& shown, T next, void (StatusSurface::*set)(const T&), StatusSurface& surface) {
  // An empty optional equals no value, so the first call gets through to the surface.
  if (shown == next) return;
  shown = next;
  (surface.*set)(*shown);
}

}  // namespace

std::optional<CountdownStatus> readCountdownStatus(const PageMessage& message) {
  const std::optional<std::string> word = message.string("phase");
  const std::optional<CountdownPhase> phase = word ? phaseFromWord(*word) : std::nullopt;
  const std::optional<int> left = wholeSeconds(message.number("secondsLeft"), 0);
  // At least 1, since dockProgress() divides by it.
  const std::optional<int> length = wholeSeconds(message.number("phaseSeconds"), 1);
  const std::optional<bool> running = message.boolean("running");
  if (!phase || !left || !length || !running) return std::nullopt;
  // A missing longBreak does not reject the message; it stays empty and tooltipText() decides by
  // the length.
  return CountdownStatus{.phase = *phase,
                         .secondsLeft = *left,
                         .running = *running,
                         .phaseSeconds = *length,
                         .longBreak = message.boolean("longBreak")};
}

IconFace iconFace(const CountdownStatus& status) {
  if (!status.running || status.phase == CountdownPhase::ready) return {};
  // Rounded down: 1499 seconds give 24, and under a minute gives 0, which the picture writes as
  // "<1".
  return {.cat = false, .phase = status.phase, .minutes = status.secondsLeft / 60};
}

std::string clockText(int secondsLeft) {
  return twoDigits(secondsLeft / 60) + ":" + twoDigits(secondsLeft % 60);
}

std::string tooltipText(const CountdownStatus& status) {
  const std::string time = clockText(status.secondsLeft);
  std::string phase;
  switch (status.phase) {
    case CountdownPhase::ready: return "Ready · " + time;
    case CountdownPhase::focus: phase = "Focus"; break;
    case CountdownPhase::breakTime:
      // The page's word wins when given; otherwise a break of 300 seconds is still "Break" and one
      // of 301 is "Long break".
      phase = status.longBreak.value_or(status.phaseSeconds > kShortBreakSeconds) ? "Long break" : "Break";
      break;
  }
  return phase + " · " + time + (status.running ? " left" : " left, paused");
}

MenuState menuState(const CountdownStatus& status) {
  const bool ready = status.phase == CountdownPhase::ready;
  // Exactly one of the three holds for any status, so the menu offers a single way on.
  return {.canStart = ready && !status.running,
          .canPause = status.running,
          .canResume = !ready && !status.running};
}

DockProgress dockProgress(const CountdownStatus& status) {
  if (!status.running || status.phase == CountdownPhase::ready) return {};
  // More seconds left than the phase is long counts as nothing done. With 1500 in the phase and
  // 600 left, 900 are done, which gives 60 percent.
  const int done = std::clamp(status.phaseSeconds - status.secondsLeft, 0, status.phaseSeconds);
  return {.visible = true, .percent = done * 100 / status.phaseSeconds, .phase = status.phase};
}

void DesktopStatus::show(const CountdownStatus& status) {
  changeIfNew(m_icon, iconFace(status), &StatusSurface::setIcon, m_surface);
  changeIfNew(m_label, clockText(status.secondsLeft), &StatusSurface::setLabel, m_surface);
  changeIfNew(m_tooltip, tooltipText(status), &StatusSurface::setTooltip, m_surface);
  changeIfNew(m_menu, menuState(status), &StatusSurface::setMenu, m_surface);
  changeIfNew(m_progress, dockProgress(status), &StatusSurface::setProgress, m_surface);
}

}  // namespace quillby
