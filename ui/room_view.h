// The ROOM tab: the care bars, the scene with the unlocked furniture and the
// room's own cat, the next-unlock line, FEED and PLAY with the treat count,
// and the daily goal.
#pragma once

#include <functional>
#include <string>

#include "core/decorations.h"
#include "ui/element.h"

namespace quillby::ui {

struct RoomViewProps {
  int totalSessions = 0;
  double treats = 0;
  // Unrounded, as the bars show them.
  double happiness = 0;
  double health = 0;
  double dailyGoal = 0;
  // The room's cat stage, already mounted by its owner.
  Element catStage{"div"};
  std::function<void()> onFeed;
  std::function<void()> onPlay;
  std::function<void(double)> onSetGoal;
};

// "Next unlock at 10 sessions: Cat Bed (7/10)".
std::string nextUnlockText(const Decoration& next, int totalSessions);

// The width at which a decoration stands in the room, in CSS pixels.
double decorationWidth(const Decoration& decoration);

Element roomView(RoomViewProps props);

}  // namespace quillby::ui
