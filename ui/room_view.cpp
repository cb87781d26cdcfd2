/*
 * Builds the room tab afresh from its props on each call and keeps nothing between calls. The
 * session count decides the decorations in the scene and the next-unlock line; the treat count
 * decides whether the care buttons work. Clicks go out through the callbacks without a change to
 * the tree here, so a new figure shows once the owner draws the view again with new props.
 */
#include "ui/room_view.h"

#include <algorithm>
#include <utility>

#include "core/number_text.h"
#include "ui/pixel_canvas.h"
#include "ui/timer_view.h"

namespace quillby::ui {

namespace {

constexpr double kMinDecorationWidth = 36;
constexpr double kDecorationScale = 3.4;

// fillClass is added to the shared care-fill class, and percent becomes the fill's width within
// the track, so 40 fills two fifths of it.
Element careBar(const char* label, const char* fillClass, double percent) {
  return Element("div")
      .cls("care-bar-row")
      .child(Element("span").cls("care-label").text(label))
      .child(Element("div").cls("care-track").child(
          Element("div").cls(std::string("care-fill ") + fillClass).css("width", cssNumber(percent, "%"))));
}

Element careButton(const char* classes, const char* label, bool enabled, std::function<void()> action) {
  Element button = Element("button").cls(classes).text(label).onClick(std::move(action));
  // The attribute disables the button by being present, whatever its value, so it is added just
  // when it is needed.
  if (!enabled) button.attrs.emplace_back("disabled", "");
  return button;
}

}  // namespace

std::string nextUnlockText(const Decoration& next, int totalSessions) {
  const std::string threshold = std::to_string(next.threshold);
  return "Next unlock at " + threshold + " sessions: " + std::string(next.name) + " (" +
         std::to_string(totalSessions) + "/" + threshold + ")";
}

double decorationWidth(const Decoration& decoration) {
  // A grid 10 cells wide would come to 34 and is raised to 36; one 20 cells wide gets 68.
  return std::max(kMinDecorationWidth, decoration.gridW * kDecorationScale);
}

Element roomView(RoomViewProps props) {
  Element decorations = Element("div").cls("room-decorations");
  for (const Decoration& d : unlockedFor(props.totalSessions)) {
    // Keyed by id, so that a decoration is matched with itself on a redraw even when the list
    // around it has grown.
    decorations.children.push_back(Element("div")
                                       .withKey(std::string(d.id))
                                       .cls("room-item")
                                       .attr("title", std::string(d.name))
                                       .child(pixelCanvas({.rects = d.rects,
                                                           .gridW = d.gridW,
                                                           .gridH = d.gridH,
                                                           .cellPx = 4,
                                                           .displaySize = decorationWidth(d),
                                                           .className = {},
                                                           .style = {}})));
  }

  Element view = Element("div").cls("room-view").withKey("room");
  view.children.push_back(Element("div")
                              .cls("care-bars")
                              .child(careBar("HAPPY", "care-fill-happy", props.happiness))
                              .child(careBar("HEALTH", "care-fill-health", props.health)));
  view.children.push_back(Element("div")
                              .cls("room-scene")
                              .child(Element("div").cls("room-floor"))
                              .child(std::move(decorations))
                              .child(std::move(props.catStage)));
  // The line comes and goes, so the blocks after it are keyed to stay put.
  if (auto next = nextUnlock(props.totalSessions)) {
    view.children.push_back(
        Element("div").withKey("next").cls("next-unlock").text(nextUnlockText(*next, props.totalSessions)));
  }
  // FEED and PLAY share this condition. The count is a double, so a part of a treat, such as 0.5,
  // also enables both.
  const bool hasTreats = props.treats > 0;
  view.children.push_back(Element("div")
                              .withKey("actions")
                              .cls("care-actions")
                              .child(careButton("btn btn-primary", "FEED", hasTreats, std::move(props.onFeed)))
                              .child(careButton("btn", "PLAY", hasTreats, std::move(props.onPlay)))
                              .child(Element("span").cls("treat-count").text("TREATS: " + numberText(props.treats))));
  const double goal = props.dailyGoal;
  // Copied into both handlers along with the goal as drawn: at 8, minus asks for 7 and plus for 9.
  // No limits are applied to the figure here, so keeping it in range is left to the receiver of
  // onSetGoal.
  auto setGoal = props.onSetGoal;
  view.children.push_back(
      Element("div")
          .withKey("goal")
          .cls("goal-row")
          .child(Element("span").text("DAILY GOAL"))
          .child(Element("button").cls("goal-btn").text("-").onClick([setGoal, goal] {
            if (setGoal) setGoal(goal - 1);
          }))
          .child(Element("span").cls("goal-value").text(numberText(goal)))
          .child(Element("button").cls("goal-btn").text("+").onClick([setGoal, goal] {
            if (setGoal) setGoal(goal + 1);
          }))
          .child(Element("span").text("sessions/day")));
  return view;
}

}  // namespace quillby::ui
