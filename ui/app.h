// The top-level screen controller: owns the countdown and the screen state,
// draws the whole screen and handles clicks and keys.
#pragma once

#include <string_view>
#include <vector>

#include "core/care.h"
#include "core/focus_timer.h"
#include "host/host.h"
#include "ui/element.h"
#include "ui/renderer.h"

namespace quillby::ui {

enum class Tab { timer, room, history };

class App {
 public:
  // Mounts into the element with the id "root".
  explicit App(Host& host);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // A key press on the window, its key value lower-cased. Keys typed into a
  // text entry never arrive here.
  void onKey(std::string_view key);

 private:
  Element render();
  std::vector<Element> timerTab();
  void redraw();
  // Start, resume, pause and reset all play the click cue before they act.
  void clickWrapped(void (FocusTimer::*action)());
  void startOrPause();
  void showTab(Tab tab);
  void playClickCue();
  void onFocusComplete(bool isLongBreak);

  Renderer m_renderer;
  Host& m_host;
  FocusTimer m_timer;
  CareModel m_care;
  TimerId m_secondEvaluation = kNoTimer;
  bool m_muted = false;
  Tab m_tab = Tab::timer;
  bool m_longBreak = false;
};

}  // namespace quillby::ui
