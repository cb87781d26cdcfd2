/*
 * Keeps which tab is shown, builds the tab buttons, runs the cat stage of the shown tab and draws
 * the progress bar. After show() returns true, syncStages() has to run for the stages to match the
 * new tab.
 */
#include "ui/tabs.h"

#include "ui/timer_view.h"

namespace quillby::ui {

bool Tabs::show(Tab tab) {
  if (tab == m_tab) return false;
  m_tab = tab;
  return true;
}

Element Tabs::nav(std::function<void(Tab)> onShow) const {
  auto button = [this, &onShow](Tab tab, const char* label) {
    // Each click handler copies onShow, because it outlives this call.
    return Element("button")
        .cls(m_tab == tab ? "tab-btn tab-btn-active" : "tab-btn")
        .text(label)
        .onClick([onShow, tab] { onShow(tab); });
  };
  return Element("nav")
      .cls("view-tabs")
      .child(button(Tab::timer, "TIMER"))
      .child(button(Tab::room, "ROOM"))
      .child(button(Tab::history, "HISTORY"));
}

// A hidden tab's stage is destroyed, so on HISTORY neither exists.
void Tabs::syncStages(CatStageProps timerCat, CatStageProps roomCat) {
  auto sync = [this](std::unique_ptr<CatStage>& stage, bool shown, CatStageProps props) {
    if (!shown) stage.reset();
    else if (stage) stage->update(std::move(props));
    else stage = std::make_unique<CatStage>(m_stageHost, std::move(props));
  };
  sync(m_timerStage, m_tab == Tab::timer, std::move(timerCat));
  sync(m_roomStage, m_tab == Tab::room, std::move(roomCat));
}

Element Tabs::progressBar(double percent) {
  // A redraw at the same percent keeps the earlier choice of gliding or jumping.
  if (percent != m_barShown) {
    m_barGlides = progressGlides(m_barShown, percent);
    m_barShown = percent;
  }
  Element fill = Element("div").cls("progress-fill").css("width", cssNumber(percent, "%"));
  if (!m_barGlides) fill.style.emplace_back("transition", "none");
  return Element("div").withKey("progress").cls("progress-track").child(std::move(fill));
}

}  // namespace quillby::ui
