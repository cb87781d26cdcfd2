#include "ui/cat_stage.h"

#include <cmath>
#include <utility>

#include "sprites/breeds.h"
#include "sprites/cat.h"
#include "sprites/mouse.h"
#include "ui/pixel_canvas.h"
#include "ui/timer_view.h"

namespace quillby::ui {

int framePeriodMs(std::string_view state) {
  if (state == "sleep") return 900;
  if (state == "hunt") return 260;
  if (state == "annoyed") return 400;
  return 500;
}

double catOffset(std::string_view state, int frame, bool hearts) {
  double offset = 0;
  if (state == "sleep") offset += std::sin(frame * 0.9) * 2;
  if (hearts) offset += std::abs(std::sin(frame * 1.6)) * -6;
  return offset;
}

std::string_view moodFilter(std::string_view mood) {
  if (mood == "sick") return "grayscale(0.55) brightness(0.82) saturate(0.7)";
  if (mood == "sad") return "brightness(0.92) saturate(0.85)";
  if (mood == "happy") return "brightness(1.05) saturate(1.15)";
  return "none";
}

CatStage::CatStage(Timers& timers, RandomSource& random, CatStageProps props)
    : m_timers(timers), m_random(random), m_props(std::move(props)) {
  enterState();
  if (m_props.pulse != 0) showHearts();
}

CatStage::~CatStage() {
  m_timers.cancel(m_frameTimer);
  m_timers.cancel(m_mouseTimer);
  m_timers.cancel(m_heartTimer);
}

void CatStage::update(CatStageProps props) {
  const bool stateChanged = props.state != m_props.state;
  const bool newPulse = props.pulse != m_props.pulse && props.pulse != 0;
  m_props = std::move(props);
  if (stateChanged) enterState();
  if (newPulse) showHearts();
}

void CatStage::enterState() {
  m_timers.cancel(m_frameTimer);
  m_timers.cancel(m_mouseTimer);
  m_mouseTimer = kNoTimer;
  m_frameTimer = m_timers.startRepeating(
      [this] {
        ++m_frame;
        invalidate();
      },
      framePeriodMs(m_props.state));
  if (m_props.state == "hunt") {
    placeMouse();
    m_mouseTimer = m_timers.startRepeating(
        [this] {
          placeMouse();
          invalidate();
        },
        kMouseMoveMs);
  }
}

void CatStage::placeMouse() {
  const double r1 = m_random.next();
  const double r2 = m_random.next();
  m_mouseX = 90 + 70 * r1;
  m_mouseY = 10 + 40 * r2;
}

void CatStage::showHearts() {
  m_timers.cancel(m_heartTimer);
  m_hearts = true;
  m_heartTimer = m_timers.startOneShot(
      [this] {
        m_heartTimer = kNoTimer;
        m_hearts = false;
        invalidate();
      },
      kHeartPulseMs);
}

Element CatStage::render() {
  const std::string& state = m_props.state;
  auto mark = [](const char* cls, const char* text) {
    return Element("div").withKey(cls).cls(cls).attr("aria-hidden", "true").text(text);
  };

  Element stage = Element("div").cls("cat-stage");
  stage.children.push_back(
      Element("div")
          .withKey("cat")
          .cls("cat-sprite-wrap")
          .css("transform", "translateY(" + cssNumber(catOffset(state, m_frame, m_hearts), "px") + ")")
          .css("filter", std::string(moodFilter(m_props.mood)))
          .child(pixelCanvas({.rects = catRects(findBreed(m_props.breedId), state, m_frame),
                              .gridW = kCatGridW,
                              .gridH = kCatGridH,
                              .cellPx = 4,
                              .displaySize = m_props.displaySize,
                              .className = {},
                              .style = {}})));
  const bool annoyed = state == "annoyed";
  if (state == "sleep") stage.children.push_back(mark("zzz", "z z z"));
  if (annoyed) stage.children.push_back(mark("annoyed-mark", "!"));
  if (m_props.mood == "happy" && !annoyed) stage.children.push_back(mark("mood-hearts", "\u2665"));
  if (m_props.mood == "sick" && !annoyed) stage.children.push_back(mark("mood-sick", "+"));
  if (m_hearts) stage.children.push_back(mark("pulse-hearts", "\u2665 \u2665 \u2665"));
  if (state == "hunt") {
    stage.children.push_back(Element("div")
                                 .withKey("mouse")
                                 .cls("mouse-wrap")
                                 .css("left", cssNumber(m_mouseX, "px"))
                                 .css("top", cssNumber(m_mouseY, "px"))
                                 .css("transition", "left 1s ease, top 1s ease")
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
