// The desktop kept quiet during a focus: put back as it was afterwards,
// recorded before it is changed, put back after a crash, and the user's own
// change winning.
#include "core/quiet_keeper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillby {
namespace {

// A desktop setting that answers at once, and says who changed it.
class FakeMechanism : public QuietMechanism {
 public:
  explicit FakeMechanism(std::string name) : m_name(std::move(name)) {}
  std::string_view name() const override { return m_name; }
  // An empty answer is how a mechanism says it isn't available; the keeper then tries the next
  // one.
  void read(Read read) override { read(there ? std::optional<bool>(quiet) : std::nullopt); }
  void write(bool q, Done done) override {
    // Noted before anything is decided, so refused and unanswered writes count as well. An empty
    // list therefore proves that the keeper never asked for a change.
    writes.push_back(q);
    if (slow) {
      // Answered later, when the test says so, as a bus call is.
      waiting = [this, q, done = std::move(done)] {
        quiet = q;
        done(true);
      };
      return;
    }
    if (!there || refuse) {
      done(false);
      return;
    }
    quiet = q;
    // The watcher hears of the keeper's own write too, and before done is called. The keeper must
    // not take this echo for a change by the user, or it would not put the desktop back
    // afterwards.
    if (changed) changed(q);
    done(true);
  }
  // The write for the program's end: it takes no callback, as nobody would be left to receive an
  // answer.
  void writeNow(bool q) override {
    writes.push_back(q);
    quiet = q;
    if (outlived) *outlived = q;
  }
  bool endsWithProgram() const override { return inhibition; }
  void watch(std::function<void(bool)> c) override { changed = std::move(c); }
  // The user flips the desktop's own switch.
  void userSets(bool q) {
    // Changes the state without adding to writes, so that list holds the keeper's calls alone.
    quiet = q;
    if (changed) changed(q);
  }

  std::string m_name;
  bool there = true;
  bool quiet = false;
  bool refuse = false;
  bool inhibition = false;
  bool slow = false;
  std::function<void()> waiting;
  std::vector<bool> writes;
  std::function<void(bool)> changed;
  // The desktop's state as it stays after the keeper and this are gone.
  bool* outlived = nullptr;
};

class FakeRecords : public QuietRecordStore {
 public:
  std::optional<std::string> load() override { return text; }
  void save(std::string t, std::function<void(bool)> done) override {
    // Counts attempts, refused ones included, so 0 means that no record was even tried.
    ++saves;
    if (refuse) {
      done(false);
      return;
    }
    text = std::move(t);
    done(true);
  }
  void clear() override { text.reset(); }

  std::optional<std::string> text;
  bool refuse = false;
  int saves = 0;
};

struct Keeper {
  // Declared before keeper because members are destroyed in reverse order: the keeper still clears
  // its record while being destroyed, so the store has to outlive it.
  FakeRecords records;
  // These point at mechanisms that are moved into the keeper below. They don't own them, and must
  // not be used once the keeper is gone.
  FakeMechanism* gnome = nullptr;
  FakeMechanism* dunst = nullptr;
  std::unique_ptr<QuietKeeper> keeper;
  std::optional<bool> available;

  Keeper() {
    auto g = std::make_unique<FakeMechanism>("gnome");
    auto d = std::make_unique<FakeMechanism>("dunst");
    gnome = g.get();
    dunst = d.get();
    std::vector<std::unique_ptr<QuietMechanism>> ms;
    // The order here is the order of preference: gnome is asked first, and dunst is used only if
    // gnome isn't there.
    ms.push_back(std::move(g));
    ms.push_back(std::move(d));
    keeper = std::make_unique<QuietKeeper>(std::move(ms), records);
    // The callback holds the address of this object, so a Keeper must stay where it was
    // constructed.
    keeper->setOnAvailable([this](bool a) { available = a; });
  }
};

TEST(QuietKeeperTest, AFocusQuietsTheDesktopAndItsEndPutsItBack) {
  Keeper k;
  k.keeper->want(false);
  EXPECT_EQ(k.available, std::nullopt) << "nothing is asked before the first focus";
  k.keeper->want(true);
  EXPECT_EQ(k.available, true);
  EXPECT_TRUE(k.gnome->quiet);
  EXPECT_TRUE(k.keeper->holding());
  // The record holds the state from before the focus and the one set, which is what a later start
  // needs to undo the change after a crash.
  EXPECT_EQ(k.records.text, writeQuietRecord({.mechanism = "gnome", .before = false, .set = true}));
  k.keeper->want(false);
  EXPECT_FALSE(k.gnome->quiet);
  EXPECT_EQ(k.records.text, std::nullopt);
  EXPECT_EQ(k.gnome->writes, (std::vector<bool>{true, false}));
  EXPECT_TRUE(k.dunst->writes.empty());
}

TEST(QuietKeeperTest, TheFirstMechanismThatAnswersIsUsed) {
  Keeper k;
  k.gnome->there = false;
  k.keeper->want(true);
  EXPECT_TRUE(k.dunst->quiet);
  k.keeper->want(false);
  EXPECT_FALSE(k.dunst->quiet);

  Keeper none;
  none.gnome->there = false;
  none.dunst->there = false;
  none.keeper->want(true);
  EXPECT_EQ(none.available, false);
  EXPECT_EQ(none.records.saves, 0);
}

TEST(QuietKeeperTest, NeverLeavesTheDesktopQuietByAccident) {
  // The writes column tells apart endings that look alike. In the third case the desktop ends up
  // not quiet, but through the user: the list is {true}, with no false from the keeper.
  const struct {
    const char* name;
    bool quietBefore;     // the user's own do-not-disturb was on already
    bool recordRefused;   // the record could not be stored
    bool userTurnsOff;    // the user turns notifications back on during the focus
    bool userTurnsOn;     // ... and quiet again
    bool quietAfter;
    std::vector<bool> writes;
  } cases[] = {
      {"already quiet: left alone, and left quiet", true, false, false, false, true, {}},
      {"no record: the desktop is not changed", false, true, false, false, false, {}},
      {"the user's change during the focus wins", false, false, true, false, false, {true}},
      {"the user's quiet again is theirs, not put back", false, false, true, true, true, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Keeper k;
    k.gnome->quiet = c.quietBefore;
    k.records.refuse = c.recordRefused;
    k.keeper->want(true);
    // The order matters: turning quiet off makes the keeper give up its hold, so the quiet
    // switched on after it belongs to the user and survives the end of the focus.
    if (c.userTurnsOff) k.gnome->userSets(false);
    if (c.userTurnsOn) k.gnome->userSets(true);
    k.keeper->want(false);
    EXPECT_EQ(k.gnome->quiet, c.quietAfter);
    EXPECT_EQ(k.gnome->writes, c.writes);
    EXPECT_EQ(k.records.text, std::nullopt);
  }
}

TEST(QuietKeeperTest, TheProgramsEndPutsTheDesktopBackAtOnce) {
  Keeper k;
  k.keeper->want(true);
  ASSERT_TRUE(k.gnome->quiet);
  // Starts as true, so the false expected below can only come from writeNow.
  bool quietAfter = true;
  k.gnome->outlived = &quietAfter;
  // Destroys the mechanisms along with the keeper. k.gnome dangles from here on, which is why the
  // result is read through quietAfter.
  k.keeper.reset();
  EXPECT_FALSE(quietAfter);
  EXPECT_EQ(k.records.text, std::nullopt);
}

TEST(QuietKeeperTest, AStartAfterACrashPutsBackWhatTheRecordSays) {
  const struct {
    const char* name;
    std::string record;
    bool quietNow;
    bool there;
    bool quietAfter;
    bool recordKept;
  } cases[] = {
      {"still as Quillby left it", writeQuietRecord({"gnome", false, true}), true, true, false, false},
      {"changed by the user since", writeQuietRecord({"gnome", false, true}), false, true, false, false},
      {"not there now: kept for later", writeQuietRecord({"gnome", false, true}), true, false, true, true},
      {"an unreadable record is dropped", "{\"mechanism\":3}", true, true, true, false},
      {"another mechanism's", writeQuietRecord({"dunst", false, true}), true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Keeper k;
    // Put straight into the store, as a run that ended without cleaning up would have left it. The
    // record is kept only if its mechanism doesn't answer, so that a later start can try again;
    // otherwise it is dropped, whether or not a write was needed.
    k.records.text = c.record;
    k.gnome->quiet = c.quietNow;
    k.gnome->there = c.there;
    k.dunst->quiet = false;
    k.keeper->restoreLeftOver();
    EXPECT_EQ(k.gnome->quiet, c.quietAfter);
    EXPECT_EQ(k.records.text.has_value(), c.recordKept);
  }
}

TEST(QuietKeeperTest, TheDesktopMayBeQuietFromTheFocusUntilItsUndoingIsAnswered) {
  Keeper k;
  k.gnome->slow = true;
  // Empties the slot before calling the function taken from it, so a slow write started by the
  // answer can store its own. Calling this with nothing waiting throws std::bad_function_call.
  const auto answer = [&] { std::exchange(k.gnome->waiting, nullptr)(); };
  const struct {
    const char* name;
    std::function<void()> step;
    bool holding;
    bool mayBeQuiet;
  } steps[] = {
      {"before the focus", [] {}, false, false},
      {"the quieting write on its way", [&] { k.keeper->want(true); }, false, true},
      {"quiet", answer, true, true},
      {"the focus over, the write back on its way", [&] { k.keeper->want(false); }, false, true},
      {"put back", answer, false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.step();
    EXPECT_EQ(k.keeper->holding(), s.holding);
    EXPECT_EQ(k.keeper->mayBeQuiet(), s.mayBeQuiet);
  }

  Keeper already;
  already.gnome->quiet = true;
  already.keeper->want(true);
  EXPECT_FALSE(already.keeper->mayBeQuiet()) << "the user's own quiet is not Quillby's";

  Keeper none;
  none.gnome->there = false;
  none.dunst->there = false;
  none.keeper->want(true);
  EXPECT_FALSE(none.keeper->mayBeQuiet()) << "no mechanism: nothing is quiet";

  Keeper records;
  records.records.refuse = true;
  records.keeper->want(true);
  EXPECT_FALSE(records.keeper->mayBeQuiet()) << "without its record the desktop is not changed";
}

TEST(QuietKeeperTest, AnInhibitionNeedsNoRecord) {
  Keeper k;
  // Such a mechanism's quiet ends with the program, so a crash leaves nothing for a later start to
  // put back, and no save is attempted.
  k.gnome->inhibition = true;
  k.keeper->want(true);
  EXPECT_TRUE(k.gnome->quiet);
  EXPECT_EQ(k.records.saves, 0);
  k.keeper->want(false);
  EXPECT_FALSE(k.gnome->quiet);
}

TEST(QuietKeeperTest, TheRecordReadsBackAsWritten) {
  for (const QuietRecord& r : {QuietRecord{"gnome", false, true}, QuietRecord{"xfce", true, false}}) {
    EXPECT_EQ(readQuietRecord(writeQuietRecord(r)), r);
  }
  // The last text is wrong only in having 1 where a flag belongs. A record is read whole or not at
  // all, so no half-understood state is ever put back.
  for (const char* bad : {"", "[]", "{}", R"({"mechanism":"gnome","before":1,"set":true})"}) {
    EXPECT_EQ(readQuietRecord(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace quillby
