// The animated cat: the procedural cat in a state and breed, stepping frames
// on a clock whose speed follows the state, a mouse wandering in front of the
// hunting cat, floating marks, a mood tint and a small bob. It owns only its
// animation state and redraws alone when that changes.
//
// Every motion on the stage is worked out here from its keyframes and curve
// and written to the page in whole pixels (for the mouse, cells of its own
// art), only when what it draws has moved, on one timer that wakes for the
// next such moment: a running CSS animation would have the page drawn at display
// rate, however few of those frames change a pixel.
#pragma once

#include <string>
#include <string_view>

#include "core/care.h"
#include "host/motion_preference.h"
#include "host/timers.h"
#include "sprites/cat.h"
#include "ui/motion.h"
#include "ui/renderer.h"

namespace quillby::ui {

struct CatStageProps {
  CatState state = CatState::idle;
  std::string breedId = "snowy";
  Mood mood = Mood::neutral;
  int pulse = 0;
  double displaySize = 176;
  // The seconds the countdown shows. Its ticks are the moments the stage
  // steps at when motion is reduced, and what falls together with one is
  // drawn with it.
  int clock = 0;
};

// What a stage takes from its host.
struct CatStageHost {
  Timers& timers;
  MonotonicClock& clock;
  RandomSource& random;
  MotionPreference& motion;
};

inline constexpr int kMouseMoveMs = 1100;
inline constexpr int kHeartPulseMs = 900;

// Changes due this close together are drawn in one redraw.
inline constexpr double kMergeMs = 5;

// How often motion is drawn. Every rendering update of the page costs the
// web view several milliseconds of CPU whatever it changes (1 to 2 % of a
// core for each update a second, measured on this page), so the motions that
// run for as long as a state lasts are drawn at most 4 times a second and
// ride on the frame steps and clock ticks that are drawn anyway: the z z z,
// the mood heart, the cat's bob and the mouse's glides. The brief motions
// that answer a user's action, the shake of the annoyed mark and the rise of
// the pulse hearts, are drawn at every whole-pixel step, up to 20 times a
// second: the shake's quarter-second swing would stand still if sampled at
// its own period.
struct MotionPace {
  // At least this long after the stage was last drawn.
  double minStepMs;
  // A step waits up to this long for a frame step, a mouse move or a clock
  // tick that it can be drawn with.
  double joinMs;
};
inline constexpr MotionPace kSteadyPace{.minStepMs = 250, .joinMs = 270};
inline constexpr MotionPace kBriefPace{.minStepMs = 50, .joinMs = 30};

// How long each frame of a state lasts.
int framePeriodMs(CatState state);

// How far the cat is moved down, in CSS pixels: a slow bob while asleep and
// a lift while the hearts show.
double catOffset(CatState state, int frame, bool hearts);

// The CSS filter that tints the cat by its mood.
std::string_view moodFilter(Mood mood);

class CatStage final : public Component {
 public:
  CatStage(CatStageHost host, CatStageProps props);
  ~CatStage() override;

  // New inputs from the owner, before its redraw. A change of state restarts
  // the frame clock; a new pulse shows the hearts again.
  void update(CatStageProps props);

  Element render() override;

  int frame() const { return m_frame; }

 private:
  // What the stage's motion draws at one moment; the stage is written to the
  // page only when this or a frame changes.
  struct Look {
    int zzz = 0;
    int moodHearts = 0;
    int pulseHearts = 0;
    int shake = 0;
    double offset = 0;
    double mouseX = 0;
    double mouseY = 0;
    friend bool operator==(const Look&, const Look&) = default;
  };

  Look lookAt(double ms) const;
  // The first moment after `from`, before `limit`, at which the look of the
  // steady or of the brief motions changes.
  double nextLookChange(double from, double limit, bool steady) const;
  // When to draw a look change due at `change`, given the pace and the next
  // step and tick.
  double drawMoment(double change, MotionPace pace, double event, double tick) const;
  // The next frame step while the stage steps on its own clock.
  double nextFrameStep() const;
  // The next frame step, mouse move or end of the hearts.
  double nextEvent() const;
  // Runs the steps due up to `horizon`, each at its own moment.
  void runEventsUntil(double horizon);
  // Brings the stage to `now`, with what is due within a few ms of it.
  void catchUp(double now);
  void schedule();
  void wake();

  // Takes up a change of the desktop's setting.
  void followPreference(double now);
  void enterState(double now);
  void placeMouse(double now);
  void showHearts(double now);
  void aimOffset(double now);
  // The next clock tick, while the countdown is seen ticking.
  double nextTick() const;

  CatStageHost m_host;
  CatStageProps m_props;
  bool m_reduced = false;
  int m_frame = 0;
  // The moment the look stands for: the last moment the stage caught up to.
  double m_at = 0;
  double m_stateSince = 0;
  int m_stepsInState = 0;
  double m_nextMove = kNever;
  Glide m_mouseX{.from = 130, .to = 130};
  Glide m_mouseY{.from = 40, .to = 40};
  Glide m_offset;
  double m_zzzSince = 0;
  double m_moodHeartsSince = 0;
  double m_shakeSince = 0;
  bool m_hearts = false;
  double m_heartsSince = 0;
  double m_heartsUntil = kNever;
  double m_lastTick = -kNever;
  double m_lastDraw = -kNever;
  TimerId m_timer = kNoTimer;
  CatRectsCache m_catRects;
};

}  // namespace quillby::ui
