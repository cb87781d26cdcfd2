#include "shell/desktop/desktop_status.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/countdown.h"
#include "core/page_messages.h"

namespace quillby {

namespace {

namespace fields = page_messages::status;

constexpr double kSecondMs = 1000;

std::optional<CountdownPhase> phaseFromWord(const std::string& word) {
  if (word == "ready") return CountdownPhase::ready;
  if (word == "focus") return CountdownPhase::focus;
  if (word == "break") return CountdownPhase::breakTime;
  return std::nullopt;
}

std::optional<int> wholeSeconds(std::optional<double> v, int least) {
  if (!v || !fields::secondsInRange(*v, least)) return std::nullopt;
  return static_cast<int>(*v);
}

template <typename T>
void changeIfNew(std::optional<T>& shown, T next, void (StatusSurface::*set)(const T&), StatusSurface& surface) {
  if (shown == next) return;
  shown = next;
  (surface.*set)(*shown);
}

// A breed id as the page writes them: a short lower-case word. Anything else
// is no breed, and the icon keeps the application's cat.
std::string breedOf(const std::optional<std::string>& id) {
  if (!id || id->empty() || id->size() > fields::kLongestBreed) return {};
  const bool word = std::all_of(id->begin(), id->end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
  return word ? *id : std::string();
}

}  // namespace

std::optional<CountdownStatus> readCountdownStatus(const PageMessage& message) {
  const std::optional<std::string> word = message.string(fields::kPhase);
  const std::optional<CountdownPhase> phase = word ? phaseFromWord(*word) : std::nullopt;
  const std::optional<int> left = wholeSeconds(message.number(fields::kSecondsLeft), 0);
  const std::optional<int> length = wholeSeconds(message.number(fields::kPhaseSeconds), 1);
  const std::optional<bool> running = message.boolean(fields::kRunning);
  if (!phase || !left || !length || !running) return std::nullopt;
  return CountdownStatus{.phase = *phase,
                         .secondsLeft = *left,
                         .running = *running,
                         .phaseSeconds = *length,
                         .longBreak = message.boolean(fields::kLongBreak),
                         .breed = breedOf(message.string(fields::kBreed))};
}

std::optional<CountdownReading> readCountdownReading(const PageMessage& message) {
  const std::optional<CountdownStatus> status = readCountdownStatus(message);
  const std::optional<double> readingMs = message.number(fields::kReadingMs);
  if (!status || !readingMs || !std::isfinite(*readingMs) || *readingMs < 0) return std::nullopt;
  return CountdownReading{.status = *status, .readingMs = *readingMs};
}

CountdownStatus countedStatus(const CountdownStatus& status, double elapsedMs) {
  CountdownStatus counted = status;
  counted.secondsLeft = countedSecondsLeft(status.secondsLeft, status.running, elapsedMs);
  return counted;
}

IconFace iconFace(const CountdownStatus& status) {
  if (!status.running || status.phase == CountdownPhase::ready) return {.breed = status.breed};
  // A countdown's minutes round up, so that "1" is its last minute and the
  // figure changes as the clock's minutes do: 24:44 left shows 25.
  return {.cat = false, .phase = status.phase, .minutes = (std::max(status.secondsLeft, 0) + 59) / 60};
}

std::string clockText(int secondsLeft) { return twoDigitClock(secondsLeft); }

std::string tooltipText(const CountdownStatus& status) {
  const std::string time = clockText(status.secondsLeft);
  std::string phase;
  switch (status.phase) {
    case CountdownPhase::ready: return "Ready · " + time;
    case CountdownPhase::focus: phase = "Focus"; break;
    case CountdownPhase::breakTime:
      // Without the page's word, any break longer than the usual short one
      // is the long break.
      phase = status.longBreak.value_or(status.phaseSeconds > defaultPhaseSeconds(Phase::breakTime, false))
                  ? "Long break"
                  : "Break";
      break;
  }
  return phase + " · " + time + (status.running ? " left" : " left, paused");
}

MenuState menuState(const CountdownStatus& status) {
  const bool ready = status.phase == CountdownPhase::ready;
  return {.canStart = ready && !status.running,
          .canPause = status.running,
          .canResume = !ready && !status.running,
          .canReset = !ready};
}

DockProgress dockProgress(const CountdownStatus& status) {
  if (!status.running || status.phase == CountdownPhase::ready) return {};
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
  if (!m_offsetMs || reading.readingMs < m_lastReadingMs) m_offsetMs = offset;
  m_offsetMs = std::min(*m_offsetMs, offset);
  m_lastReadingMs = reading.readingMs;
  m_status = reading.status;
  m_readAtMs = reading.readingMs + *m_offsetMs;
  showNow();
}

void CountdownCounter::showNow() {
  const double now = m_ticker.nowMs();
  const double elapsed = now - m_readAtMs;
  const CountdownStatus shown = countedStatus(m_status, elapsed);
  m_shown.show(shown);
  if (!shown.running || shown.secondsLeft <= 1) {
    m_ticker.cancel();
    return;
  }
  const double nextSecond = m_readAtMs + (std::floor(std::max(elapsed, 0.0) / kSecondMs) + 1) * kSecondMs;
  m_ticker.wakeIn(static_cast<int>(std::ceil(nextSecond - now)), [this] { showNow(); });
}

GlibSecondTicker::~GlibSecondTicker() { cancel(); }

double GlibSecondTicker::nowMs() { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }

void GlibSecondTicker::wakeIn(int delayMs, std::function<void()> wake) {
  cancel();
  m_wake = std::move(wake);
  m_source = g_timeout_add(static_cast<guint>(std::max(delayMs, 0)), &GlibSecondTicker::onTimeout, this);
}

void GlibSecondTicker::cancel() {
  if (m_source != 0) g_source_remove(std::exchange(m_source, 0));
}

gboolean GlibSecondTicker::onTimeout(gpointer data) {
  auto* self = static_cast<GlibSecondTicker*>(data);
  // The source ends with this call; the wake may start the next one.
  self->m_source = 0;
  const std::function<void()> wake = std::move(self->m_wake);
  wake();
  return G_SOURCE_REMOVE;
}

}  // namespace quillby
