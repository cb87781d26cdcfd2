// Stored records whose text could not be read, as the screen meets them: each
// owner leaves the text as it was, the shell is asked to keep it, the notice
// offers it back from a backup or starts it afresh.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/page_messages.h"
#include "core/records.h"
#include "host/fake/fake_host.h"
#include "ui/app.h"
#include "ui/fake/fake_dom.h"

namespace quillby::ui {
namespace {

const std::string kGoodStats = R"({"streak":2,"best":5,"totalSessions":41})";
const std::string kGoodCare =
    R"({"dailyGoal":3,"sessionLog":{"2026-03-05":3,"2026-03-06":2},"treats":4,"happiness":81.5,"health":77,)"
    R"("lastEvaluatedDate":"2026-03-06","unlockedDecorations":[]})";
const std::string kGoodSettings = R"({"focusMinutes":5,"shortBreakMinutes":1})";
const std::string kGoodBreed = "ginger";

struct UnreadableScreen : FakeHost {
  FakeDom dom;
  std::unique_ptr<App> app;

  void open() {
    app = std::make_unique<App>(host, dom);
    clock.advance(0);
  }
  int button(const std::string& label) const {
    for (int h : dom.all()) {
      if (dom.node(h).tag == "button" && dom.text(h) == label) return h;
    }
    return 0;
  }
  std::string noticeText() const {
    const int notice = dom.first("unreadable-notice");
    return notice ? dom.text(notice) : std::string();
  }
  // A focus and its break run out, and the cat is fed on the ROOM tab. The
  // countdown runs on the HISTORY tab, where no cat is drawn.
  void useTheProgram() {
    app->onKey("3");
    app->onKey(" ");
    clock.advance(30 * 60 * 1000.0);
    app->onKey("2");
    app->onKey("f");
    app->onKey("3");
  }
};

// Flips one bit of the byte at `at`.
std::string flipped(std::string text, std::size_t at, unsigned char bit) {
  text[at] = static_cast<char>(static_cast<unsigned char>(text[at]) ^ bit);
  return text;
}

struct Damage {
  const char* name;
  std::string key;
  std::string good;
  std::string damaged;
  // What the notice shows of the backup's version.
  const char* figures;
};

std::vector<Damage> damages() {
  const char* stats = "SESSIONS 41 \u00b7 STREAK 2 \u00b7 BEST 5";
  const char* care = "HAPPINESS 82 \u00b7 HEALTH 77 \u00b7 GOAL 3/day \u00b7 DAYS 2 \u00b7 TREATS 4";
  const char* settings = "LENGTHS 5/1/15";
  const char* breed = "CAT Ginger";
  return {
      {"stats: the first comma a dash", "quillby-stats", kGoodStats, flipped(kGoodStats, kGoodStats.find(','), 0x01),
       stats},
      {"stats: cut short", "quillby-stats", kGoodStats, kGoodStats.substr(0, 20), stats},
      {"stats: an array", "quillby-stats", kGoodStats, "[2,5,41]", stats},
      {"care: the first comma a dash", "quillby-care", kGoodCare, flipped(kGoodCare, kGoodCare.find(','), 0x01),
       care},
      {"care: the last brace flipped", "quillby-care", kGoodCare, flipped(kGoodCare, kGoodCare.size() - 1, 0x01),
       care},
      {"care: cut in the log", "quillby-care", kGoodCare, kGoodCare.substr(0, 40), care},
      {"care: a string", "quillby-care", kGoodCare, "\"care\"", care},
      {"care: null", "quillby-care", kGoodCare, "null", care},
      {"settings: a quote flipped", "quillby-settings", kGoodSettings, flipped(kGoodSettings, 1, 0x02), settings},
      {"settings: a number", "quillby-settings", kGoodSettings, "50", settings},
      {"breed: one letter flipped", "quillby-breed", kGoodBreed, flipped(kGoodBreed, 0, 0x01), breed},
      {"breed: cut short", "quillby-breed", kGoodBreed, "gin", breed},
  };
}

void putRecords(MemoryStore& store, const Damage& d) {
  store.put("quillby-stats", kGoodStats);
  store.put("quillby-care", kGoodCare);
  store.put("quillby-settings", kGoodSettings);
  store.put("quillby-breed", kGoodBreed);
  store.put(d.key, d.damaged);
}

std::string keptBody(const std::string& key, const std::string& path, const std::string& backupDate,
                     const std::string& backupDocument) {
  return page_messages::unreadable_kept::write(
      {.key = key, .path = path, .error = "", .backupDate = backupDate, .backupDocument = backupDocument});
}

std::string goodBackup() {
  return writeRecordsDocument(
      {.stats = kGoodStats, .care = kGoodCare, .breed = kGoodBreed, .settings = kGoodSettings}, 0);
}

TEST(AppUnreadable, NothingWritesOverARecordThatCouldNotBeReadAndItIsOfferedBack) {
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.name);
    UnreadableScreen s;
    putRecords(s.store, d);
    s.open();
    s.useTheProgram();
    EXPECT_EQ(s.store.peek(d.key), d.damaged);

    // The shell is asked to keep the whole text, and the next backup holds it.
    const auto keep = s.shell.sentOfType(page_messages::keep_unreadable::kName);
    ASSERT_EQ(keep.size(), 1u);
    const auto body = json::parse(keep[0].body);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->find("key")->asString(), d.key);
    EXPECT_EQ(body->find("text")->asString(), d.damaged);
    const auto backups = s.shell.sentOfType(page_messages::backup::kName);
    ASSERT_FALSE(backups.empty());
    const RecordsCheck backup =
        checkRecordsDocument(json::parse(backups.back().body)->find("document")->asString(), EntryReading::asStored);
    ASSERT_TRUE(backup.ok());
    const std::vector<StoredEntry> inBackup = entryList(*backup);
    bool carried = false;
    for (const StoredEntry& e : inBackup) carried = carried || (e.key == d.key && e.text == d.damaged);
    EXPECT_TRUE(carried);

    // The notice names the record; starting afresh waits for the kept copy.
    EXPECT_NE(s.noticeText().find("could not be read."), std::string::npos) << s.noticeText();
    ASSERT_NE(s.button("START AFRESH"), 0);
    EXPECT_EQ(s.dom.node(s.button("START AFRESH")).attrs.count("disabled"), 1u);
    s.dom.click(s.button("START AFRESH"));
    EXPECT_EQ(s.store.peek(d.key), d.damaged);

    // A restart finds it as it was, and offers it again.
    s.app.reset();
    s.open();
    EXPECT_EQ(s.store.peek(d.key), d.damaged);
    EXPECT_NE(s.dom.first("unreadable-notice"), 0);

    // The shell kept it and found a backup with a readable one: it is shown
    // with its date and figures, and restored only on the user's word.
    ASSERT_TRUE(s.shell.deliver(page_messages::unreadable_kept::kName,
                                keptBody(d.key, "/data/unreadable/" + d.key + ".txt", "2026-03-05", goodBackup())));
    EXPECT_NE(s.noticeText().find("/data/unreadable/" + d.key + ".txt"), std::string::npos) << s.noticeText();
    EXPECT_NE(s.noticeText().find(std::string("The backup of 2026-03-05 holds a readable one: ") + d.figures + "."),
              std::string::npos)
        << s.noticeText();
    EXPECT_EQ(s.store.peek(d.key), d.damaged);
    ASSERT_NE(s.button("RESTORE 2026-03-05"), 0);
    s.dom.click(s.button("RESTORE 2026-03-05"));
    EXPECT_EQ(s.store.peek(d.key), d.good);
    EXPECT_EQ(s.dom.first("unreadable-notice"), 0);
    EXPECT_NE(s.dom.text(s.dom.first("unreadable-line")).find("is restored from the backup of 2026-03-05."),
              std::string::npos);
    // What was restored is what the owner now writes from.
    s.useTheProgram();
    s.app.reset();
    s.open();
    EXPECT_EQ(s.dom.first("unreadable-notice"), 0);
  }
}

TEST(AppUnreadable, StartingAfreshWritesTheRecordOnlyOnceItsTextIsKept) {
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.name);
    UnreadableScreen s;
    putRecords(s.store, d);
    s.open();
    // No backup holds a readable one.
    ASSERT_TRUE(s.shell.deliver(page_messages::unreadable_kept::kName,
                                keptBody(d.key, "/data/unreadable/kept.txt", "", "")));
    EXPECT_NE(s.noticeText().find("No backup holds a readable one."), std::string::npos);
    EXPECT_EQ(s.button("RESTORE 2026-03-05"), 0);
    EXPECT_EQ(s.store.peek(d.key), d.damaged);
    s.dom.click(s.button("START AFRESH"));
    EXPECT_NE(s.store.peek(d.key), d.damaged);
    EXPECT_EQ(s.dom.first("unreadable-notice"), 0);
    EXPECT_NE(s.dom.text(s.dom.first("unreadable-line")).find("stays in /data/unreadable/kept.txt."),
              std::string::npos);
    s.useTheProgram();
    s.app.reset();
    s.open();
    EXPECT_EQ(s.dom.first("unreadable-notice"), 0);
  }
}

TEST(AppUnreadable, ABackupWhoseVersionIsDamagedTooIsNotOffered) {
  const Damage d = damages()[3];
  UnreadableScreen s;
  putRecords(s.store, d);
  s.open();
  const std::string damagedBackup =
      writeRecordsDocument({.stats = kGoodStats, .care = d.damaged, .breed = kGoodBreed}, 0);
  const std::string outOfRange = writeRecordsDocument(
      {.stats = kGoodStats, .care = R"({"dailyGoal":"3","lastEvaluatedDate":"2026-03-06"})", .breed = kGoodBreed},
      0);
  for (const std::string& backup : {damagedBackup, outOfRange, std::string("not json")}) {
    ASSERT_TRUE(s.shell.deliver(page_messages::unreadable_kept::kName,
                                keptBody(d.key, "/data/unreadable/kept.txt", "2026-03-05", backup)));
    EXPECT_EQ(s.button("RESTORE 2026-03-05"), 0);
  }
}

// Choosing a cat is the user's word on the chosen cat: once the damaged text
// is kept it starts that record afresh with the choice; before, the choice
// holds on screen only.
TEST(AppUnreadable, ChoosingACatStartsADamagedChoiceAfreshOnceItIsKept) {
  const Damage d = damages()[10];
  UnreadableScreen s;
  putRecords(s.store, d);
  s.open();
  auto choose = [&s](const char* name) {
    s.dom.click(s.dom.first("change-cat-btn"));
    for (int h : s.dom.byClass("picker-cell")) {
      if (s.dom.text(h) == name) {
        s.dom.click(h);
        return;
      }
    }
    FAIL() << "no cell " << name;
  };
  choose("Tabby");
  EXPECT_EQ(s.store.peek(d.key), d.damaged);
  EXPECT_NE(s.dom.first("unreadable-notice"), 0);
  ASSERT_TRUE(s.shell.deliver(page_messages::unreadable_kept::kName, keptBody(d.key, "/data/kept.txt", "", "")));
  choose("Shadow");
  EXPECT_EQ(s.store.peek(d.key), "shadow");
  EXPECT_EQ(s.dom.first("unreadable-notice"), 0);
}

// Starts of the whole program under a clock a year ahead, a year behind,
// three days ahead and right again: the cat's figures change only where the
// records vouch for the clock, the screen says when they do not, and every
// EXPORT along the way imports back under the right clock.
TEST(AppUnreadable, WrongClocksOverStartsHarmNeitherTheCatNorTheExports) {
  const struct {
    const char* name;
    CivilDate today;
    const char* happy;
    const char* health;
    bool noted;
  } steps[] = {
      {"a year ahead", {2027, 3, 7}, "HAPPY82", "HEALTH77", true},
      // The focus completed a year ahead added 3 happiness.
      {"a year behind", {2025, 3, 7}, "HAPPY85", "HEALTH77", true},
      // Four days after the last focus up to that day: not believed.
      {"three days ahead", {2026, 3, 10}, "HAPPY85", "HEALTH77", true},
      {"right again", {2026, 3, 7}, "HAPPY85", "HEALTH77", false},
      // 2026-03-07 had no focus: the one a year ahead waits for its date.
      {"the next day", {2026, 3, 8}, "HAPPY51", "HEALTH73", false},
  };
  UnreadableScreen s;
  s.store.put("quillby-stats", kGoodStats);
  s.store.put("quillby-care", kGoodCare);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    s.app.reset();
    s.clock.setLocalTime(step.today, 10);
    s.open();
    EXPECT_EQ(s.dom.first("clock-note") != 0, step.noted);
    s.app->onKey("3");
    const std::string shown = s.dom.text(s.dom.byClass("history-stats").at(1));
    EXPECT_NE(shown.find(step.happy), std::string::npos) << shown;
    EXPECT_NE(shown.find(step.health), std::string::npos) << shown;
    if (std::string(step.name) == "a year ahead") {
      s.app->onKey(" ");
      s.clock.advance(30 * 60 * 1000.0);
    }
    s.dom.click(s.button("EXPORT"));
    ASSERT_FALSE(s.files.saved.empty());
    const std::string exported = s.files.saved.back().text;

    // The export goes into a fresh profile under the right clock.
    UnreadableScreen fresh;
    fresh.open();
    fresh.app->onKey("3");
    fresh.dom.click(fresh.button("IMPORT"));
    fresh.files.pick(exported);
    EXPECT_NE(fresh.dom.first("records-preview"), 0) << fresh.dom.text(fresh.dom.first("records-line"));
  }
}

}  // namespace
}  // namespace quillby::ui
