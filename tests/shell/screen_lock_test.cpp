// The screen lock as its four sources say it: locked while any one says so,
// reported only when that changes.
#include "shell/desktop/screen_lock.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/desktop/dbus_names.h"

namespace quillby {
namespace {

// One LockSources goes through all the steps, so each row builds on those above it and the order
// matters. The hint locks, GNOME's saver joins, the hint lets go and the saver still holds, then
// the saver lets go and the lock opens.
TEST(LockSources, LockedWhileAnySourceSaysSoAndChangedOnlyWhenThatTurns) {
  using S = LockSources;
  const struct {
    const char* name;
    S::Source source;
    bool says;
    // What set returns: whether the lock as a whole turned, not whether this source did. A saver
    // that joins an existing lock changes its own word, yet gives false.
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

// A saver found active at start is held under the source of the name that
// was asked, and only that saver's own ActiveChanged(false) clears it.
TEST(LockSources, SaverActiveAtStartHeldUntilThatSaverSaysOtherwise) {
  using dbus_names::kFreedesktopSaver;
  using dbus_names::kGnomeSaver;
  // One ActiveChanged word and what locked() should say right after it.
  struct Signal {
    const char* interface;
    bool active;
    bool locked;
  };
  const struct {
    const char* name;
    // The names that answered "active" when asked at the start. Each row has at least one, so the
    // lock holds before the first signal.
    std::vector<const char*> activeAtStart;
    std::vector<Signal> signals;
  } cases[] = {
      {"the freedesktop saver unlocks itself", {kFreedesktopSaver}, {{kFreedesktopSaver, false, false}}},
      {"GNOME's saver unlocks itself", {kGnomeSaver}, {{kGnomeSaver, false, false}}},
      {"GNOME's word does not clear the freedesktop saver",
       {kFreedesktopSaver},
       {{kGnomeSaver, false, true}, {kFreedesktopSaver, false, false}}},
      {"the freedesktop word does not clear GNOME's saver",
       {kGnomeSaver},
       {{kFreedesktopSaver, false, true}, {kGnomeSaver, false, false}}},
      {"both active, GNOME's unlocks first",
       {kFreedesktopSaver, kGnomeSaver},
       {{kGnomeSaver, false, true}, {kFreedesktopSaver, false, false}}},
      {"both active, the freedesktop one unlocks first",
       {kGnomeSaver, kFreedesktopSaver},
       {{kFreedesktopSaver, false, true}, {kGnomeSaver, false, false}}},
      {"a saver that locks again after the start",
       {kGnomeSaver},
       {{kGnomeSaver, false, false}, {kGnomeSaver, true, true}, {kGnomeSaver, false, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LockSources sources;
    // The start and the signals both find their source through saverSource. If they disagreed, a
    // saver's false would clear another slot and the lock would stay on.
    for (const char* asked : c.activeAtStart) sources.set(saverSource(asked), true);
    EXPECT_TRUE(sources.locked());
    for (const Signal& signal : c.signals) {
      SCOPED_TRACE(signal.interface);
      sources.set(saverSource(signal.interface), signal.active);
      EXPECT_EQ(sources.locked(), signal.locked);
    }
  }
}

// With one source shared between them, the word of one saver would overwrite the other's, and the
// screen would count as unlocked while a saver still ran.
TEST(LockSources, EachSaverHasASourceOfItsOwn) {
  EXPECT_EQ(saverSource(dbus_names::kFreedesktopSaver), LockSources::freedesktopSaver);
  EXPECT_EQ(saverSource(dbus_names::kGnomeSaver), LockSources::gnomeSaver);
}

}  // namespace
}  // namespace quillby
