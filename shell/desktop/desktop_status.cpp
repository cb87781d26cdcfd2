/*
 * Turns a page's countdown readings into an icon face, label, tooltip, menu state and dock
 * progress, and counts on between readings. CountdownCounter::take places a reading's time on the
 * ticker's clock; showNow then works out the seconds left, passes them to DesktopStatus::show and
 * sets a wake for the next second. The functions that make the texts and states work from the
 * status alone, and show forwards only the parts that changed.
 */
#include "shell/desktop/desktop_status.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/countdown.h"
#include "core/page_messages.h"

namespace quillby {

namespace {

constexpr double kSecondMs = 1000;

template <typename T>
void changeIfNew(std::optional<T>& shown, T next, void (StatusSurface::*set)(const T&), StatusSurface& surface) {
  // `shown` is empty before the first call, so the first value is passed on whatever it is.
  if (shown == next) return;
  shown = next;
  (surface.*set)(*shown);
}

}  // namespace

CountdownStatus countdownStatus(const page_messages::status::Body& body) {
  return CountdownStatus{.phase = body.phase,
                         .secondsLeft = body.secondsLeft,
                         .running = body.running,
                         .phaseSeconds = body.phaseSeconds,
                         .longBreak = body.longBreak,
                         .breed = body.breed,
                         .intent = body.intent};
}

std::optional<CountdownReading> countdownReading(const page_messages::status::Body& body) {
  // A status that does not say when it was read cannot be counted on from, so it gives no reading.
  if (!body.readingMs) return std::nullopt;
  return CountdownReading{.status = countdownStatus(body), .readingMs = *body.readingMs};
}

std::optional<CountdownStatus> readCountdownStatus(const PageMessage& message) {
  const std::optional<page_messages::status::Body> body = page_messages::status::read(message.json());
  if (!body) return std::nullopt;
  return countdownStatus(*body);
}

std::optional<CountdownReading> readCountdownReading(const PageMessage& message) {
  const std::optional<page_messages::status::Body> body = page_messages::status::read(message.json());
  return body ? countdownReading(*body) : std::nullopt;
}

CountdownStatus countedStatus(const CountdownStatus& status, double elapsedMs) {
  CountdownStatus counted = status;
  counted.secondsLeft = countedSecondsLeft(status.secondsLeft, status.running, elapsedMs);
  return counted;
}

IconFace iconFace(const CountdownStatus& status) {
  // A paused countdown gets the same face as a ready one, with just the breed set.
  if (!status.running || status.phase == Phase::ready) return {.breed = status.breed};
  // A countdown's minutes round up, so that "1" is its last minute and the
  // figure changes as the clock's minutes do: 24:44 left shows 25.
  return {.cat = false, .phase = status.phase, .minutes = (std::max(status.secondsLeft, 0) + 59) / 60};
}

std::string clockText(int secondsLeft) { return twoDigitClock(secondsLeft); }

std::string tooltipText(const CountdownStatus& status) {
  const std::string time = clockText(status.secondsLeft);
  std::string phase;
  switch (status.phase) {
    case Phase::ready: return "Ready · " + time;
    case Phase::focus: phase = "Focus"; break;
    case Phase::breakTime:
      // Without the page's word, any break longer than the usual short one
      // is the long break.
      phase = status.longBreak.value_or(status.phaseSeconds > defaultPhaseSeconds(Phase::breakTime, false))
                  ? "Long break"
                  : "Break";
      break;
  }
  // A focus given an intent says what it is for.
  if (status.phase == Phase::focus && !status.intent.empty()) phase += " on " + status.intent;
  // A paused focus with the intent "essay" reads "Focus on essay · 24:44 left, paused".
  return phase + " · " + time + (status.running ? " left" : " left, paused");
}

MenuState menuState(const CountdownStatus& status) {
  const bool ready = status.phase == Phase::ready;
  // Exactly one of start, pause and resume is offered: pause while running, otherwise start when
  // ready and resume in any other phase.
  return {.canStart = ready && !status.running,
          .canPause = status.running,
          .canResume = !ready && !status.running,
          .canReset = !ready,
          .canExtend = !ready,
          .canSkipBreak = status.phase == Phase::breakTime};
}

DockProgress dockProgress(const CountdownStatus& status) {
  if (!status.running || status.phase == Phase::ready) return {};
  // With 1200 of 1500 seconds left, 300 are done, which makes 20 percent.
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

void CountdownCounter::take(const CountdownReading& reading) {
  const double arrivedMs = m_ticker.nowMs();
  const double offset = arrivedMs - reading.readingMs;
  // The offset is the difference between the two clocks plus the message's delay, so the smallest
  // one seen is the closest. A reading earlier than the last means that the page's clock began
  // again, and the old offset is dropped.
  if (!m_offsetMs || reading.readingMs < m_lastReadingMs) m_offsetMs = offset;
  m_offsetMs = std::min(*m_offsetMs, offset);
  m_lastReadingMs = reading.readingMs;
  m_status = reading.status;
  // If reading 1000 arrives at 5010 the offset is 4010. Reading 3000 arriving at 7050 would give
  // 4050, so 4010 stays, the reading is placed at 7010, and 40 ms have already passed.
  m_readAtMs = reading.readingMs + *m_offsetMs;
  showNow();
}

void CountdownCounter::showNow() {
  const double now = m_ticker.nowMs();
  const double elapsed = now - m_readAtMs;
  const CountdownStatus shown = countedStatus(m_status, elapsed);
  m_shown.show(shown);
  if (m_counted) {
    m_counted({.shown = shown,
               .from = {.status = m_status, .readingMs = m_lastReadingMs},
               .dueMs = m_readAtMs - m_offsetMs.value_or(0) + std::floor(std::max(elapsed, 0.0) / kSecondMs) * kSecondMs});
  }
  // Nothing is left to count when paused or at the last second; the figure then stays until the
  // next reading.
  if (!shown.running || shown.secondsLeft <= 1) {
    m_ticker.cancel();
    return;
  }
  // Counted from the reading and not from this wake, so that late wakes do not add up. Rounding
  // the delay up keeps the timer from firing just before the second changes.
  const double nextSecond = m_readAtMs + (std::floor(std::max(elapsed, 0.0) / kSecondMs) + 1) * kSecondMs;
  m_ticker.wakeIn(static_cast<int>(std::ceil(nextSecond - now)), [this] { showNow(); });
}

// One JSON object to a line: `shown` is the counted figure, `secondsLeft` the one the page sent.
std::string statusTraceLine(const CountedStatus& counted) {
  // Numbers in the C locale's form whatever the user's locale.
  const auto decimal = [](double v) {
    char text[G_ASCII_DTOSTR_BUF_SIZE];
    return std::string(g_ascii_formatd(text, sizeof text, "%.3f", v));
  };
  return "{\"shown\":" + std::to_string(counted.shown.secondsLeft) +
         ",\"secondsLeft\":" + std::to_string(counted.from.status.secondsLeft) +
         ",\"running\":" + (counted.from.status.running ? "true" : "false") +
         ",\"readingMs\":" + decimal(counted.from.readingMs) + ",\"dueMs\":" + decimal(counted.dueMs) + "}\n";
}

GlibSecondTicker::~GlibSecondTicker() { cancel(); }

double GlibSecondTicker::nowMs() { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }

void GlibSecondTicker::wakeIn(int delayMs, std::function<void()> wake) {
  // Only one wake is pending at a time; a new one replaces it.
  cancel();
  m_wake = std::move(wake);
  m_source = g_timeout_add(static_cast<guint>(std::max(delayMs, 0)), &GlibSecondTicker::onTimeout, this);
}

void GlibSecondTicker::cancel() {
  // The id is cleared as it is removed, so that cancelling twice is harmless.
  if (m_source != 0) g_source_remove(std::exchange(m_source, 0));
}

gboolean GlibSecondTicker::onTimeout(gpointer data) {
  auto* self = static_cast<GlibSecondTicker*>(data);
  // The source ends with this call; the wake may start the next one.
  self->m_source = 0;
  // Moved out first, because the wake may call wakeIn, which assigns m_wake while the old function
  // is still running.
  const std::function<void()> wake = std::move(self->m_wake);
  wake();
  return G_SOURCE_REMOVE;
}

}  // namespace quillby
