// The shell link's receivers end with their subscriptions, and an older one
// ending never takes away a newer receiver of its type.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/fake/recording_shell_link.h"

namespace quillby {
namespace {

// What happens to the first receiver's subscription before the message.
enum class Step { kept, destroyed, reset, movedAway, replacedThenEnded };

TEST(ShellSubscription, ReceiversEndWithTheirSubscriptions) {
  const struct {
    const char* name;
    Step step;
    // Which receiver takes the message: 1 the first, 2 a second of its type.
    std::optional<int> taker;
  } cases[] = {
      {"kept", Step::kept, 1},
      {"destroyed", Step::destroyed, std::nullopt},
      {"reset", Step::reset, std::nullopt},
      {"moved to another holder", Step::movedAway, 1},
      {"an older one ending leaves the newer", Step::replacedThenEnded, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingShellLink link;
    std::vector<int> took;
    std::optional<Subscription> first = link.receive("tick", [&](std::string_view) { took.push_back(1); });
    Subscription holder;
    Subscription second;
    switch (c.step) {
      case Step::kept: break;
      case Step::destroyed: first.reset(); break;
      case Step::reset: first->reset(); break;
      case Step::movedAway:
        holder = std::move(*first);
        first.reset();
        break;
      case Step::replacedThenEnded:
        second = link.receive("tick", [&](std::string_view) { took.push_back(2); });
        first.reset();
        break;
    }
    EXPECT_EQ(link.deliver("tick"), c.taker.has_value());
    EXPECT_EQ(took, c.taker ? std::vector<int>{*c.taker} : std::vector<int>{});
  }
}

TEST(ShellSubscription, OneThatOutlivesItsLinkEndsNothing) {
  Subscription held;
  {
    RecordingShellLink link;
    held = link.receive("tick", [](std::string_view) {});
  }
  held.reset();
}

}  // namespace
}  // namespace quillby
