// The screen lock as its four sources say it: locked while any one says so,
// reported only when that changes.
#include "shell/desktop/screen_lock.h"

#include <gtest/gtest.h>

namespace quillby {
namespace {

TEST(LockSources, LockedWhileAnySourceSaysSoAndChangedOnlyWhenThatTurns) {
  using S = LockSources;
  const struct {
    const char* name;
    S::Source source;
    bool says;
    bool changed;
    bool locked;
  } steps[] = {
      {"an unlocked source at the start", S::logindHint, false, false, false},
      {"logind's hint locks", S::logindHint, true, true, true},
      {"the same word again", S::logindHint, true, false, true},
      {"a saver locks too", S::gnomeSaver, true, false, true},
      {"the hint unlocks while the saver holds", S::logindHint, false, false, true},
      {"another saver unlocks what it never locked", S::freedesktopSaver, false, false, true},
      {"the saver unlocks the last", S::gnomeSaver, false, true, false},
      {"logind's signal locks", S::logindSignal, true, true, true},
      {"the freedesktop saver locks beside it", S::freedesktopSaver, true, false, true},
      {"the signal unlocks", S::logindSignal, false, false, true},
      {"the freedesktop saver unlocks the last", S::freedesktopSaver, false, true, false},
  };
  LockSources sources;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(sources.set(step.source, step.says), step.changed);
    EXPECT_EQ(sources.locked(), step.locked);
  }
}

}  // namespace
}  // namespace quillby
