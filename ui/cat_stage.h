// The animated cat: the procedural cat in a state and breed, stepping frames
// on a clock whose speed follows the state, a mouse wandering in front of the
// hunting cat, floating marks, a mood tint and a small bob. It owns only its
// animation state and redraws alone when that changes.
#pragma once

#include <string>
#include <string_view>

#include "host/timers.h"
#include "ui/renderer.h"

namespace quillby::ui {

struct CatStageProps {
  // A cat state word: idle, sleep, hunt or annoyed; any other draws the idle
  // cat.
  std::string state = "idle";
  std::string breedId = "snowy";
  std::string mood = "neutral";
  int pulse = 0;
  double displaySize = 176;
};

inline constexpr int kMouseMoveMs = 1100;
inline constexpr int kHeartPulseMs = 900;

// How long each frame of a state lasts.
int framePeriodMs(std::string_view state);

// How far the cat is moved down, in CSS pixels: a slow bob while asleep and
// a lift while the hearts show.
double catOffset(std::string_view state, int frame, bool hearts);

// The CSS filter that tints the cat by its mood.
std::string_view moodFilter(std::string_view mood);

class CatStage final : public Component {
 public:
  CatStage(Timers& timers, RandomSource& random, CatStageProps props);
  ~CatStage() override;

  // New inputs from the owner, before its redraw. A change of state restarts
  // the frame clock; a new pulse shows the hearts again.
  void update(CatStageProps props);

  Element render() override;

  int frame() const { return m_frame; }

 private:
  void enterState();
  void placeMouse();
  void showHearts();

  Timers& m_timers;
  RandomSource& m_random;
  CatStageProps m_props;
  int m_frame = 0;
  double m_mouseX = 130;
  double m_mouseY = 40;
  bool m_hearts = false;
  TimerId m_frameTimer = kNoTimer;
  TimerId m_mouseTimer = kNoTimer;
  TimerId m_heartTimer = kNoTimer;
};

}  // namespace quillby::ui
