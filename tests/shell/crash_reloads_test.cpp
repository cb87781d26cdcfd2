/*
 * Feeds crash times in milliseconds to a fresh CrashReloads per case and compares the whole run of
 * answers, as an answer depends on the crashes before it.
 */
#include "shell/window/crash_reloads.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillby {
namespace {

TEST(CrashReloadsTest, ReloadsUntilTooManyCrashesFallWithinAMinute) {
  // In the last case the crash at 0 is exactly 60000 ms old at the fourth and no longer counts.
  // Once a reload is refused, even a crash at 600000 gets none.
  const struct {
    const char* name;
    std::vector<std::int64_t> crashesAtMs;
    std::vector<bool> reloads;
  } cases[] = {
      {"one crash", {5000}, {true}},
      {"three quick crashes", {0, 1000, 2000}, {true, true, true}},
      {"the fourth within a minute stops", {0, 1000, 2000, 3000}, {true, true, true, false}},
      {"and stays stopped", {0, 1000, 2000, 3000, 600000}, {true, true, true, false, false}},
      {"crashes a minute apart go on", {0, 60000, 120000, 180000, 240000}, {true, true, true, true, true}},
      {"an old crash drops out of the minute", {0, 30000, 59000, 60000}, {true, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CrashReloads reloads;
    std::vector<bool> answers;
    for (std::int64_t at : c.crashesAtMs) answers.push_back(reloads.reloadAfterCrashAt(at));
    EXPECT_EQ(answers, c.reloads);
  }
}

}  // namespace
}  // namespace quillby
