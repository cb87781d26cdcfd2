#include "shell/desktop/timer_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillby {
namespace {

// A service with no session bus: the commands go to the page alone.
struct ServedTimer {
  std::vector<std::string> sent;
  int wakes = 0;
  double nowMs = 0;
  TimerService service{nullptr, "/",
                       TimerServiceHooks{.toPage = [this](const std::string& type,
                                                          const std::string&) { sent.push_back(type); },
                                         .show = [] {},
                                         .quit = [] {},
                                         .wake = [this] { ++wakes; },
                                         .nowMs = [this] { return nowMs; }}};
};

const CountdownStatus kReadyPage{};
const CountdownStatus kFocusPage{Phase::focus, 1500, true, 1500};

TEST(TimerService, CommandsWaitForThePageAndForThePageLoadedAfterItsProcessEnds) {
  ServedTimer served;
  served.service.command(TimerCommand::start);
  EXPECT_TRUE(served.sent.empty()) << "no page has spoken yet";
  EXPECT_EQ(served.wakes, 1);
  served.service.take(kReadyPage, 0, 0, 0);
  EXPECT_EQ(served.sent, std::vector<std::string>{"start"});
  served.service.take(kFocusPage, 0, 0, 0);

  // The web process ends: the page that said "focus" is gone, and the one
  // loaded in its place starts at ready.
  served.service.pageGone();
  served.service.command(TimerCommand::toggle);
  EXPECT_EQ(served.sent.size(), 1u) << "a command sent now would reach no page";
  served.service.take(kReadyPage, 0, 0, 0);
  EXPECT_EQ(served.sent, (std::vector<std::string>{"start", "toggle"}));
}

}  // namespace
}  // namespace quillby
