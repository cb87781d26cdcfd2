#include "ui/app.h"

#include <string>

#include "ui/timer_view.h"

namespace quillby::ui {

namespace {

Element stat(std::string label, int value) {
  return Element("div")
      .cls("stat")
      .child(Element("span").cls("stat-label").text(std::move(label)))
      .child(Element("span").cls("stat-value").text(std::to_string(value)));
}

}  // namespace

App::App(Host& host)
    : m_renderer("root"),
      m_host(host),
      m_timer(host.store, host.timers, host.clock),
      m_care(host.store, host.calendar) {
  m_timer.setOnChange([this] { redraw(); });
  m_care.setOnChange([this] { redraw(); });
  redraw();
  // The days left over after a long absence are judged once the screen is
  // up, so a slow first evaluation never holds back the first paint.
  m_secondEvaluation = m_host.timers.startOneShot(
      [this] {
        m_secondEvaluation = kNoTimer;
        m_care.evaluateAgain();
      },
      0);
}

App::~App() { m_host.timers.cancel(m_secondEvaluation); }

void App::redraw() {
  // The callbacks are handed over at every redraw, so the engine always
  // calls the ones that belong to the state on screen.
  m_timer.setCallbacks({
      .onFocusComplete = [this](int, bool isLongBreak) { onFocusComplete(isLongBreak); },
      .onBreakComplete = {},
      .onAbandon = {},
  });
  m_renderer.render(render());
}

void App::playClickCue() {
  // The click cue plays here once sound exists; until then the wrapped
  // actions run alone.
}

void App::onFocusComplete(bool isLongBreak) {
  m_longBreak = isLongBreak;
  // The focus-complete cue plays here once sound exists, before the session
  // is recorded.
  m_care.recordSessionCompletion(m_timer.focusEndedMsAgo());
}

void App::clickWrapped(void (FocusTimer::*action)()) {
  playClickCue();
  (m_timer.*action)();
}

void App::startOrPause() {
  clickWrapped(m_timer.isRunning() ? &FocusTimer::pause : &FocusTimer::start);
}

void App::showTab(Tab tab) {
  if (tab == m_tab) return;
  m_tab = tab;
  redraw();
}

void App::onKey(std::string_view key) {
  if (key == " ") {
    startOrPause();
  } else if (key == "r") {
    clickWrapped(&FocusTimer::reset);
  } else if (key == "1") {
    showTab(Tab::timer);
  } else if (key == "2") {
    showTab(Tab::room);
  } else if (key == "3") {
    showTab(Tab::history);
  }
}

std::vector<Element> App::timerTab() {
  const Phase phase = m_timer.phase();
  const FirstControl first = firstControl(phase, m_timer.isRunning());
  const double progress = progressPercent(phase, m_timer.secondsLeft(), m_longBreak);

  std::vector<Element> items;
  items.push_back(Element("div")
                      .cls("phase-label")
                      .attr("data-phase", std::string(phaseWord(phase)))
                      .text(std::string(phaseLabel(phase, m_longBreak))));
  items.push_back(Element("div").cls("timer-display").text(formatClock(m_timer.secondsLeft())));
  items.push_back(Element("div").cls("progress-track").child(
      Element("div").cls("progress-fill").css("width", cssNumber(progress, "%"))));
  items.push_back(Element("div")
                      .cls("controls")
                      .child(Element("button")
                                 .cls(std::string(first.classes))
                                 .text(std::string(first.text))
                                 .onClick([this] { startOrPause(); }))
                      .child(Element("button")
                                 .cls("btn btn-ghost")
                                 .text("RESET")
                                 .onClick([this] { clickWrapped(&FocusTimer::reset); })));
  items.push_back(Element("div")
                      .cls("stats-row")
                      .child(stat("STREAK", m_timer.streak()))
                      .child(stat("BEST", m_timer.best()))
                      .child(stat("TOTAL", m_timer.totalSessions())));
  items.push_back(
      Element("div").cls("shortcut-hint").text("SPACE start/pause \u00b7 R reset \u00b7 1/2/3 switch tabs"));
  // The tab's elements stand directly in the screen; the key keeps another
  // tab's elements from being patched into them.
  for (auto& item : items) item.key = "timer";
  return items;
}

Element App::render() {
  auto tabButton = [this](Tab tab, const char* label) {
    return Element("button")
        .cls(m_tab == tab ? "tab-btn tab-btn-active" : "tab-btn")
        .text(label)
        .onClick([this, tab] { showTab(tab); });
  };

  Element screen = Element("div")
          .cls("crt-screen")
          .child(Element("div").cls("scanlines").attr("aria-hidden", "true"))
          .child(Element("div").cls("vignette").attr("aria-hidden", "true"))
          .child(Element("header")
                     .cls("header-row")
                     .child(Element("h1").cls("title").text("QUILLBY"))
                     .child(Element("button")
                                .cls("mute-btn")
                                .attr("aria-label", "toggle sound")
                                .text(m_muted ? "\u266a off" : "\u266a on")
                                .onClick([this] {
                                  m_muted = !m_muted;
                                  redraw();
                                })))
          .child(Element("nav")
                     .cls("view-tabs")
                     .child(tabButton(Tab::timer, "TIMER"))
                     .child(tabButton(Tab::room, "ROOM"))
                     .child(tabButton(Tab::history, "HISTORY")));
  switch (m_tab) {
    case Tab::timer:
      for (auto& item : timerTab()) screen.children.push_back(std::move(item));
      break;
    case Tab::room: screen.children.push_back(Element("div").cls("room-view").withKey("room")); break;
    case Tab::history: screen.children.push_back(Element("div").cls("history-view").withKey("history")); break;
  }
  return Element("div").cls("crt-bezel").child(std::move(screen));
}

}  // namespace quillby::ui
