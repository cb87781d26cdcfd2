#include "ui/cat_stage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sprites/breeds.h"
#include "sprites/cat.h"
#include "sprites/mouse.h"
#include "ui/pixel_canvas.h"
#include "ui/timer_view.h"

namespace quillby::ui {

namespace {

constexpr double kTickMs = 1000;
// A countdown not seen to tick for this long is taken to have stopped.
constexpr double kTickLostMs = 1500;
// Every motion of the stage changes a pixel within this long, so a search
// for the next change looks no further.
constexpr double kLookAheadMs = 2500;
constexpr double kZzzPeriodMs = 2400;
constexpr double kMoodHeartsPeriodMs = 2200;
constexpr double kShakePeriodMs = 250;
constexpr double kCatGlideMs = 300;
constexpr double kMouseGlideMs = 1000;
constexpr double kPreferencePollMs = 1000;
// The mouse's art is 10 cells across 44 CSS pixels.
constexpr double kMouseCellPx = 4.4;

bool showsMoodHearts(const CatStageProps& props) { return props.mood == Mood::happy && props.state != CatState::annoyed; }

}  // namespace

int framePeriodMs(CatState state) {
  if (state == CatState::sleep) return 900;
  if (state == CatState::hunt) return 260;
  if (state == CatState::annoyed) return 400;
  return 500;
}

double catOffset(CatState state, int frame, bool hearts) {
  double offset = 0;
  if (state == CatState::sleep) offset += std::sin(frame * 0.9) * 2;
  if (hearts) offset += std::abs(std::sin(frame * 1.6)) * -6;
  return offset;
}

std::string_view moodFilter(Mood mood) {
  if (mood == Mood::sick) return "grayscale(0.55) brightness(0.82) saturate(0.7)";
  if (mood == Mood::sad) return "brightness(0.92) saturate(0.85)";
  if (mood == Mood::happy) return "brightness(1.05) saturate(1.15)";
  return "none";
}

CatStage::CatStage(CatStageHost host, CatStageProps props) : m_host(host), m_props(std::move(props)) {
  const double now = m_host.clock.nowMs();
  m_reduced = m_host.motion.reduced();
  m_at = now;
  m_moodHeartsSince = now;
  enterState(now);
  if (m_props.pulse != 0) showHearts(now);
  // A new element's first place is shown at once, never glided to.
  m_offset = {.from = catOffset(m_props.state, m_frame, m_hearts), .to = catOffset(m_props.state, m_frame, m_hearts)};
  schedule();
}

CatStage::~CatStage() { m_host.timers.cancel(m_timer); }

void CatStage::update(CatStageProps props) {
  const double now = m_host.clock.nowMs();
  followPreference(now);
  catchUp(now);
  const bool stateChanged = props.state != m_props.state;
  const bool newPulse = props.pulse != m_props.pulse && props.pulse != 0;
  const bool ticked = props.clock != m_props.clock;
  const bool moodHeartsAppear = showsMoodHearts(props) && !showsMoodHearts(m_props);
  m_props = std::move(props);
  if (stateChanged) enterState(now);
  if (moodHeartsAppear) m_moodHeartsSince = now;
  if (newPulse) showHearts(now);
  if (ticked) {
    m_lastTick = now;
    // A frame step due within half a period after the tick is drawn with it,
    // a little early, rather than in a redraw of its own; the counter and
    // its period are unchanged, and the step's own moment then passes with
    // nothing to do. The first step in a state keeps its full period.
    if (!m_reduced && !stateChanged && m_stepsInState > 0) {
      const double step = nextFrameStep();
      if (step > now + kMergeMs && step < now + framePeriodMs(m_props.state) / 2.0) {
        ++m_frame;
        ++m_stepsInState;
      }
    }
    // With motion reduced the cat steps only here, at most once a tick and
    // never before a full period of its state; the mouse moves here when a
    // move has fallen due.
    if (m_reduced) {
      if (now - m_stateSince >= framePeriodMs(m_props.state) - kMergeMs) {
        ++m_frame;
        ++m_stepsInState;
      }
      if (m_props.state == CatState::hunt && m_nextMove <= now + kMergeMs) {
        placeMouse(now);
        while (m_nextMove <= now + kMergeMs) m_nextMove += kMouseMoveMs;
      }
    }
  }
  aimOffset(now);
  m_lastDraw = m_at;
  schedule();
}

void CatStage::followPreference(double now) {
  const bool reduced = m_host.motion.reduced();
  if (reduced == m_reduced) return;
  m_reduced = reduced;
  // The steps counted so far were taken at another pace, so the frame clock
  // and the mouse's moves count afresh from here.
  m_stateSince = now;
  m_stepsInState = 0;
  if (m_props.state == CatState::hunt) m_nextMove = now + kMouseMoveMs;
  m_offset = {.from = m_offset.to, .to = m_offset.to, .start = now};
}

void CatStage::enterState(double now) {
  m_stateSince = now;
  m_stepsInState = 0;
  m_zzzSince = now;
  m_shakeSince = now;
  m_nextMove = kNever;
  if (m_props.state == CatState::hunt) {
    // The mouse element is new, so its first place is shown at once.
    placeMouse(now);
    m_mouseX.from = m_mouseX.to;
    m_mouseY.from = m_mouseY.to;
    m_nextMove = now + kMouseMoveMs;
  }
}

void CatStage::placeMouse(double now) {
  const double r1 = m_host.random.next();
  const double r2 = m_host.random.next();
  const double glide = m_reduced ? 0 : kMouseGlideMs;
  m_mouseX = {.from = m_mouseX.valueAt(now, kEase), .to = 90 + 70 * r1, .start = now, .durationMs = glide};
  m_mouseY = {.from = m_mouseY.valueAt(now, kEase), .to = 10 + 40 * r2, .start = now, .durationMs = glide};
}

void CatStage::showHearts(double now) {
  m_hearts = true;
  m_heartsSince = now;
  m_heartsUntil = now + kHeartPulseMs;
}

void CatStage::aimOffset(double now) {
  const double target = catOffset(m_props.state, m_frame, m_hearts);
  if (target == m_offset.to) return;
  m_offset = {.from = m_offset.valueAt(now, kEase),
              .to = target,
              .start = now,
              .durationMs = m_reduced ? 0 : kCatGlideMs};
}

double CatStage::nextTick() const {
  if (m_at - m_lastTick > kTickLostMs) return kNever;
  return m_lastTick + (std::floor((m_at - m_lastTick) / kTickMs) + 1) * kTickMs;
}

double CatStage::nextFrameStep() const {
  if (m_reduced) return kNever;
  return m_stateSince + (m_stepsInState + 1) * framePeriodMs(m_props.state);
}

double CatStage::nextEvent() const {
  double next = m_heartsUntil;
  if (!m_reduced) {
    next = std::min(next, nextFrameStep());
    next = std::min(next, m_nextMove);
  }
  return next;
}

void CatStage::runEventsUntil(double horizon) {
  for (;;) {
    const double at = nextEvent();
    if (at > horizon) return;
    if (at == nextFrameStep()) {
      ++m_frame;
      ++m_stepsInState;
    }
    if (!m_reduced && at == m_nextMove) {
      placeMouse(at);
      m_nextMove += kMouseMoveMs;
    }
    if (at == m_heartsUntil) {
      m_hearts = false;
      m_heartsUntil = kNever;
    }
    aimOffset(at);
    m_at = std::max(m_at, at);
  }
}

void CatStage::catchUp(double now) {
  runEventsUntil(now + kMergeMs);
  m_at = std::max(m_at, now);
}

CatStage::Look CatStage::lookAt(double ms) const {
  Look look;
  if (m_reduced) {
    // Nothing floats, shakes or glides: every mark stands at its rest.
    look.offset = m_offset.to;
  } else {
    const CatState state = m_props.state;
    if (state == CatState::sleep) look.zzz = floatUpStep(ms - m_zzzSince, kZzzPeriodMs, kEaseInOut);
    if (showsMoodHearts(m_props)) look.moodHearts = floatUpStep(ms - m_moodHeartsSince, kMoodHeartsPeriodMs, kEaseInOut);
    // The pulse hearts rise once.
    if (m_hearts && ms - m_heartsSince < kHeartPulseMs) {
      look.pulseHearts = floatUpStep(ms - m_heartsSince, kHeartPulseMs, kEaseOut);
    }
    if (state == CatState::annoyed) look.shake = shakeStep(ms - m_shakeSince, kShakePeriodMs, kEaseInOut);
    look.offset = m_offset.drawnAt(ms, kEase, 1);
  }
  if (m_props.state == CatState::hunt) {
    look.mouseX = m_mouseX.drawnAt(ms, kEase, kMouseCellPx);
    look.mouseY = m_mouseY.drawnAt(ms, kEase, kMouseCellPx);
  }
  return look;
}

double CatStage::nextLookChange(double from, double limit, bool steady) const {
  if (m_reduced) return kNever;
  double next = kNever;
  bool isSteady = true;
  auto track = [&](bool active, auto drawn, double origin, double segmentMs, double until) {
    if (!active || steady != isSteady) return;
    next = std::min(next, nextChange(drawn, from, std::min(limit, until), origin, segmentMs));
  };
  const CatState state = m_props.state;
  track(state == CatState::sleep, [&](double t) { return double(lookAt(t).zzz); }, m_zzzSince, kZzzPeriodMs / 2, kNever);
  track(showsMoodHearts(m_props), [&](double t) { return double(lookAt(t).moodHearts); }, m_moodHeartsSince,
        kMoodHeartsPeriodMs / 2, kNever);
  // The brief motions.
  isSteady = false;
  track(m_hearts, [&](double t) { return double(lookAt(t).pulseHearts); }, m_heartsSince, kHeartPulseMs / 2.0,
        m_heartsSince + kHeartPulseMs);
  track(state == CatState::annoyed, [&](double t) { return double(lookAt(t).shake); }, m_shakeSince, kShakePeriodMs / 2,
        kNever);
  isSteady = true;
  // A glide is monotone from its start to its end, and still after it.
  track(from < m_offset.end(), [&](double t) { return lookAt(t).offset; }, m_offset.start, m_offset.durationMs,
        m_offset.end());
  track(state == CatState::hunt && from < m_mouseX.end(), [&](double t) { return lookAt(t).mouseX; }, m_mouseX.start,
        m_mouseX.durationMs, m_mouseX.end());
  track(state == CatState::hunt && from < m_mouseY.end(), [&](double t) { return lookAt(t).mouseY; }, m_mouseY.start,
        m_mouseY.durationMs, m_mouseY.end());
  return next;
}

double CatStage::drawMoment(double change, MotionPace pace, double event, double tick) const {
  if (change == kNever) return kNever;
  double at = std::max(change, m_lastDraw + pace.minStepMs);
  // A pixel step rides with a step or a tick that follows it closely.
  double ride = kNever;
  for (double company : {event, tick}) {
    if (company >= at && company <= at + pace.joinMs) ride = std::min(ride, company);
  }
  return ride != kNever ? ride : at;
}

void CatStage::schedule() {
  m_host.timers.cancel(m_timer);
  m_timer = kNoTimer;
  const double tick = nextTick();
  double event = nextEvent();
  // A step due shortly before the clock's tick waits to be drawn with it: a
  // frame step up to half its period, anything else a few ms.
  if (tick != kNever && event < tick) {
    const double wait = event == nextFrameStep() ? framePeriodMs(m_props.state) / 2.0 : kMergeMs;
    if (event >= tick - wait) event = tick;
  }
  const double limit = std::min(event, m_at + kLookAheadMs);
  const double look = std::min(drawMoment(nextLookChange(m_at, limit, true), kSteadyPace, event, tick),
                               drawMoment(nextLookChange(m_at, limit, false), kBriefPace, event, tick));
  double wakeAt = std::min(event, look);
  // While motion is reduced the stage still looks in now and then, so that
  // it takes up full motion again soon after the page shows or the setting
  // changes; a look that changes nothing draws nothing.
  if (m_reduced) wakeAt = std::min(wakeAt, m_at + kPreferencePollMs);
  if (wakeAt == kNever) return;
  // The tick draws what is due with it; the stage's own wake only stands in
  // should the tick not come.
  if (wakeAt == tick) wakeAt += kBriefPace.joinMs;
  const double delay = std::max(0.0, std::ceil(wakeAt - m_host.clock.nowMs()));
  m_timer = m_host.timers.startOneShot(
      [this] {
        m_timer = kNoTimer;
        wake();
      },
      static_cast<int>(delay));
}

void CatStage::wake() {
  const double now = m_host.clock.nowMs();
  followPreference(now);
  catchUp(now);
  m_lastDraw = m_at;
  invalidate();
  schedule();
}

Element CatStage::render() {
  const CatState state = m_props.state;
  const Look look = lookAt(m_at);
  auto mark = [](const char* cls, const char* text) {
    return Element("div").withKey(cls).cls(cls).attr("aria-hidden", "true").text(text);
  };
  auto floating = [&](const char* cls, const char* text, int step) {
    return mark(cls, text)
        .css("transform", "translateY(" + std::to_string(-step) + "px)")
        .css("opacity", cssNumber(floatUpOpacity(step), ""));
  };

  Element stage = Element("div").cls("cat-stage");
  stage.children.push_back(
      Element("div")
          .withKey("cat")
          .cls("cat-sprite-wrap")
          .css("transform", "translateY(" + cssNumber(look.offset, "px") + ")")
          .css("filter", std::string(moodFilter(m_props.mood)))
          .child(pixelCanvas({.rects = m_catRects.rects(findBreed(m_props.breedId), state, m_frame),
                              .gridW = kCatGridW,
                              .gridH = kCatGridH,
                              .cellPx = 4,
                              .displaySize = m_props.displaySize,
                              .className = {},
                              .style = {}})));
  const bool annoyed = state == CatState::annoyed;
  if (state == CatState::sleep) stage.children.push_back(floating("zzz", "z z z", look.zzz));
  if (annoyed) {
    stage.children.push_back(mark("annoyed-mark", "!").css(
        "transform", "translateX(" + std::to_string(look.shake) + "px) rotate(" + std::to_string(4 * look.shake) + "deg)"));
  }
  if (showsMoodHearts(m_props)) stage.children.push_back(floating("mood-hearts", "\u2665", look.moodHearts));
  if (m_props.mood == Mood::sick && !annoyed) stage.children.push_back(mark("mood-sick", "+"));
  if (m_hearts) stage.children.push_back(floating("pulse-hearts", "\u2665 \u2665 \u2665", look.pulseHearts));
  if (state == CatState::hunt) {
    stage.children.push_back(Element("div")
                                 .withKey("mouse")
                                 .cls("mouse-wrap")
                                 .css("left", cssNumber(look.mouseX, "px"))
                                 .css("top", cssNumber(look.mouseY, "px"))
                                 .child(pixelCanvas({.rects = mouseRects(m_frame),
                                                     .gridW = kMouseGridW,
                                                     .gridH = kMouseGridH,
                                                     .cellPx = 4,
                                                     .displaySize = 44,
                                                     .className = {},
                                                     .style = {}})));
  }
  return stage;
}

}  // namespace quillby::ui
