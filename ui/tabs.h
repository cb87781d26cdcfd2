// The screen's tabs: which one shows, their buttons, and what each tab keeps
// of its own between draws: the cat stages of TIMER and ROOM, TIMER's
// progress bar and HISTORY's span.
#pragma once

#include <memory>
#include <optional>

#include "ui/cat_stage.h"
#include "ui/element.h"
#include "ui/time_by_intent.h"

namespace quillby::ui {

enum class Tab { timer, room, history };

class Tabs {
 public:
  explicit Tabs(CatStageHost stageHost) : m_stageHost(stageHost) {}

  Tab shown() const { return m_tab; }
  // False where the tab shows already.
  bool show(Tab tab);
  // The row of tab buttons; `onShow` is called with the one clicked.
  Element nav(std::function<void(Tab)> onShow) const;

  // Creates, updates or drops the timer tab's and the room's cat stages for
  // the tab shown.
  void syncStages(CatStageProps timerCat, CatStageProps roomCat);
  CatStage* timerStage() { return m_timerStage.get(); }
  CatStage* roomStage() { return m_roomStage.get(); }

  // The progress bar at `percent`. It glides only on a change: the tab's
  // elements are created anew each time it is shown, and an element's first
  // style never transitions.
  Element progressBar(double percent);

  TimeSpan span() const { return m_span; }
  void setSpan(TimeSpan span) { m_span = span; }

 private:
  Tab m_tab = Tab::timer;
  CatStageHost m_stageHost;
  std::unique_ptr<CatStage> m_timerStage;
  std::unique_ptr<CatStage> m_roomStage;
  // The progress bar's last width, and whether it glided there.
  std::optional<double> m_barShown;
  bool m_barGlides = false;
  // The span HISTORY sums the focus time by intent over.
  TimeSpan m_span = TimeSpan::thisWeek;
};

}  // namespace quillby::ui
