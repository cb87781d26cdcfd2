/*
 * Drives the whole app from outside to test how its records are exported, imported, saved and
 * backed up. The cases put texts into a fake store, start an App over an in-memory document, press
 * keys or click buttons, then compare the store, the screen and the messages sent to the shell.
 * Order matters: entries go into the store before the app starts, and a file is picked only after
 * IMPORT has asked for one. The cases about kills and dropped writes put another store between the
 * App and the fake store, which then stands for the disk that the next start reads. The fake clock
 * begins on 2026-03-07, and the dates in the fixtures are chosen around that day.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/records.h"
#include "core/records_journal.h"
#include "host/fake/killed_store.h"
#include "host/fake/fake_host.h"
#include "ui/app.h"
#include "ui/fake/fake_dom.h"
#include "ui/records_panel.h"

namespace quillby::ui {
namespace {

// The entries that stored() compares. The settings and the journal of an unfinished replace are
// left out, so a test that cares about those has to peek at them itself.
constexpr const char* kKeys[] = {"quillby-stats", "quillby-care", "quillby-breed"};

// The app on the HISTORY tab, drawn into an in-memory document.
struct HistoryScreen : FakeHost {
  FakeDom dom;
  // Stays null until open(), so that a test can fill the store first. It is declared after the
  // document it draws into, and members are destroyed in reverse order, so the app goes before the
  // document does.
  std::unique_ptr<App> app;

  // Call this once the store holds what the start should find. Snapshots meant to show that a
  // later step changes nothing belong after it, because a start may write entries of its own.
  void open() {
    app = std::make_unique<App>(host, dom);
    clock.advance(0);  // the second evaluation, just after the first render
    app->onKey("3");
  }

  // Matches the button's whole text, so a label with anything added to it is not found. The result
  // 0 stands for no such button, as it does for the document's own lookups.
  int button(const std::string& label) const {
    for (int h : dom.all()) {
      if (dom.node(h).tag == "button" && dom.text(h) == label) return h;
    }
    return 0;
  }
  void click(const std::string& label) {
    // A failed ASSERT returns from this helper only. The calling test is marked as failed but goes
    // on with its next line.
    const int h = button(label);
    ASSERT_NE(h, 0) << "no button " << label;
    dom.click(h);
  }
  std::string line() const { return dom.text(dom.first("records-line")); }
  bool previewShown() const { return dom.first("records-preview") != 0; }
  // An entry that is missing stays nullopt and so differs from one stored as empty text. Comparing
  // two of these maps therefore also notices an entry that was created or removed.
  std::map<std::string, std::optional<std::string>> stored() const {
    std::map<std::string, std::optional<std::string>> texts;
    for (const char* key : kKeys) texts[key] = store.peek(key);
    return texts;
  }

  // What the HISTORY tab shows apart from the records row: every node's tag,
  // class, level, tooltip and own text, in document order.
  std::string historyShown() const {
    std::string shown;
    const int records = dom.first("records");
    for (int h : dom.all()) {
      bool inRecords = false;
      // Climbs from the node to the root, so anything nested at any depth in the records row is
      // left out. That row has to go because its preview and its line change during an import
      // while the rest of the tab should not. If there is no such row, records is 0, no ancestor
      // equals it and nothing is excluded.
      for (int up = h; up != 0 && dom.exists(up); up = dom.node(up).parent) inRecords = inRecords || up == records;
      const FakeDom::Node& n = dom.node(h);
      if (inRecords || n.tag == "canvas") continue;
      auto attr = [&n](const char* name) { return n.attrs.count(name) ? n.attrs.at(name) : std::string(); };
      // Uses the node's own text, not the text of its whole subtree, so that a word deep in the
      // tree appears once and not again for each ancestor. An attribute that is absent reads as
      // empty.
      shown += n.tag + "." + attr("class") + "[" + attr("data-level") + "|" + attr("title") + "]" + n.text + "\n";
    }
    return shown;
  }
};

// A month of history: a session log over 30 days, counters to match, a
// chosen cat, and a member of another version that must ride along.
void putMonthOfHistory(MemoryStore& store) {
  std::string log;
  for (int i = 0; i < 30; ++i) {
    char day[32];
    // For i from 0 to 23 this gives 5 to 28 February, and for i from 24 to 29 it gives 1 to 6
    // March, so the log ends on the day before the fake clock's today. The counts run 0 to 4 over
    // and over, which leaves 24 of the 30 days with at least one session.
    std::snprintf(day, sizeof day, "%s-%02d", i < 24 ? "2026-02" : "2026-03", i < 24 ? 5 + i : i - 23);
    log += std::string(log.empty() ? "" : ",") + "\"" + day + "\":" + std::to_string(i % 5);
  }
  // The last judged day is yesterday, so a start finds no past day waiting to be judged. The
  // members "since" and "mine" are the ones that have to survive export and import untouched.
  store.put("quillby-care", "{\"dailyGoal\":3,\"sessionLog\":{" + log +
                                "},\"treats\":9,\"happiness\":61.30000000000001,\"health\":77.25,"
                                "\"lastEvaluatedDate\":\"2026-03-06\",\"unlockedDecorations\":[],\"since\":\"v0\"}");
  store.put("quillby-stats", "{\"streak\":3,\"best\":9,\"totalSessions\":58,\"mine\":true}");
  store.put("quillby-breed", "ginger");
}

TEST(AppRecords, AMonthExportedAndImportedIntoAFreshProfileIsTheSame) {
  HistoryScreen from;
  putMonthOfHistory(from.store);
  from.open();
  // A focus completed today, so that some texts are the app's own writing.
  from.app->onKey(" ");
  // 1500 seconds are the 25 minutes of a default focus, so it completes here and its break begins.
  // The reset that follows ends the break.
  from.clock.advance(1500 * 1000.0);
  from.app->onKey("r");
  from.app->onKey("3");
  from.click("EXPORT");
  ASSERT_EQ(from.files.saved.size(), 1u);
  EXPECT_EQ(from.files.saved[0].name, "quillby-records-2026-03-07.json");
  const std::string document = from.files.saved[0].text;

  HistoryScreen to;
  to.open();
  // Taken before IMPORT so that the comparison after the pick can show that the preview alone
  // leaves the rest of the tab as it was.
  const std::string before = to.historyShown();
  to.click("IMPORT");
  ASSERT_TRUE(to.files.choosing());
  to.files.pick(document);
  ASSERT_TRUE(to.previewShown());
  // The table's text runs together: label, the hidden ", changes" where the figures differ, the
  // present figure, the file's figure. "SESSIONS, changes059" is therefore 0 now and 59 in the
  // file, the 58 stored plus the focus just completed. DAYS reads 0 and 25, the 24 logged days
  // that have sessions plus today.
  EXPECT_EQ(to.dom.text(to.dom.first("records-compare")),
            "NOWFILE"
            "SESSIONS, changes059"
            "STREAK, changes04"
            "BEST, changes09"
            "DAYS, changes025"
            "GOAL33"
            "HAPPINESS, changes7064"
            "HEALTH, changes8077"
            "TREATS, changes010"
            "DECOR, changes06"
            "CAT, changesSnowyGinger");
  EXPECT_EQ(to.historyShown(), before) << "nothing changes before REPLACE";

  to.click("REPLACE");
  EXPECT_FALSE(to.previewShown());
  EXPECT_EQ(to.line(), "Records imported.");
  // Compares the raw texts and not parsed values, so a member that the app does not know but
  // dropped on the way would show up here.
  EXPECT_EQ(to.stored(), from.stored());
  EXPECT_EQ(to.historyShown(), from.historyShown());
  to.app->onKey("1");
  EXPECT_EQ(to.dom.text(to.dom.first("change-cat-btn")), "Ginger \u2014 change cat");
}

// Each figure that REPLACE changes has its row, and only the rows that differ
// are marked, for the eye and for a screen reader.
TEST(AppRecords, ThePreviewMarksEveryFigureThatReplaceChanges) {
  const std::string stats = R"({"streak":1,"best":2,"totalSessions":3})";
  const std::string care = R"({"dailyGoal":3,"sessionLog":{"2026-03-01":1},"treats":2,"happiness":50,"health":60,)"
                           R"("lastEvaluatedDate":"2026-03-06","unlockedDecorations":[]})";
  // Takes the text by value, so the base records stay as they are for the other cases. If the part
  // to replace is not found, find gives npos and replace throws std::out_of_range, so a misspelt
  // case cannot pass by quietly testing unchanged records.
  auto with = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each case changes one thing against the stored records and lists the rows that must be marked.
  // The streak case raises 1 to 2, which is no more than the best of 2, so BEST stays unmarked.
  // The case with another day adds to the log but not to totalSessions, so DAYS is marked and
  // SESSIONS is not.
  const struct {
    const char* name;
    StoredEntries file;
    std::vector<std::string> marked;
  } cases[] = {
      {"the same records", {stats, care, "snowy"}, {}},
      {"the daily goal alone", {stats, with(care, R"("dailyGoal":3)", R"("dailyGoal":4)"), "snowy"}, {"GOAL"}},
      {"happiness", {stats, with(care, R"("happiness":50)", R"("happiness":55)"), "snowy"}, {"HAPPINESS"}},
      {"health", {stats, with(care, R"("health":60)", R"("health":65)"), "snowy"}, {"HEALTH"}},
      {"treats", {stats, with(care, R"("treats":2)", R"("treats":5)"), "snowy"}, {"TREATS"}},
      {"the streak", {with(stats, R"("streak":1)", R"("streak":2)"), care, "snowy"}, {"STREAK"}},
      {"the best streak", {with(stats, R"("best":2)", R"("best":3)"), care, "snowy"}, {"BEST"}},
      {"sessions that unlock a decoration",
       {with(stats, R"("totalSessions":3)", R"("totalSessions":5)"), care, "snowy"},
       {"SESSIONS", "DECOR"}},
      {"another day with sessions",
       {stats, with(care, R"({"2026-03-01":1})", R"({"2026-03-01":1,"2026-03-02":2})"), "snowy"},
       {"DAYS"}},
      {"the cat", {stats, care, "ginger"}, {"CAT"}},
      {"no breed stands for the default cat", {stats, care, ""}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryScreen s;
    s.store.put("quillby-stats", stats);
    s.store.put("quillby-care", care);
    s.store.put("quillby-breed", "snowy");
    s.open();
    s.click("IMPORT");
    s.files.pick(writeRecordsDocument(c.file, 0));
    ASSERT_TRUE(s.previewShown());
    std::vector<std::string> labels;
    std::vector<std::string> marked;
    for (int row : s.dom.byClass("records-row")) {
      const FakeDom::Node& th = s.dom.node(s.dom.node(row).children[0]);
      // An unmarked row has its label directly in the header cell. A marked row splits the cell
      // into two children, the label and the visually hidden words, so the label has to be read
      // from the first child or it would come with ", changes" attached.
      const std::string label = th.children.empty() ? s.dom.text(s.dom.node(row).children[0])
                                                    : s.dom.text(th.children[0]);
      labels.push_back(label);
      const bool changed = s.dom.node(row).attrs.at("class").find("records-row-changed") != std::string::npos;
      if (changed) {
        marked.push_back(label);
        EXPECT_EQ(s.dom.text(th.children.at(1)), ", changes");
        EXPECT_EQ(s.dom.node(th.children.at(1)).attrs.at("class"), "visually-hidden");
      }
    }
    // The rows stay the same ten in the same order whatever differs. Rows for the settings are
    // absent because neither the store nor the file has any here.
    EXPECT_EQ(labels, (std::vector<std::string>{"SESSIONS", "STREAK", "BEST", "DAYS", "GOAL", "HAPPINESS", "HEALTH",
                                                "TREATS", "DECOR", "CAT"}));
    EXPECT_EQ(marked, c.marked);
  }
}

// The shell says how EXPORT's save ended, and the records line passes it on.
TEST(AppRecords, ExportSaysWhereItSavedOrWhyItCouldNot) {
  // Covers each outcome and also bodies that are no proper answer. When the folder is empty the
  // sentence drops its "in ..." part, and a cancelled save, an unknown outcome or text that is not
  // JSON leaves the line empty.
  const struct {
    const char* name;
    const char* body;
    const char* line;
  } cases[] = {
      {"saved", R"({"outcome":"saved","path":"/home/me/q.json","folder":"/home/me"})", "Exported to /home/me/q.json."},
      {"not written", R"({"outcome":"failed","path":"/ro/q.json","folder":"/ro"})",
       "Not exported: the file could not be written in /ro."},
      {"no place known", R"({"outcome":"failed","path":"","folder":""})",
       "Not exported: the file could not be written."},
      {"the user cancelled", R"({"outcome":"cancelled","path":"","folder":""})", ""},
      {"a message the page does not know", R"({"outcome":"maybe"})", ""},
      {"not JSON", "saved", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryScreen s;
    s.open();
    s.click("EXPORT");
    ASSERT_EQ(s.files.saved.size(), 1u);
    // The text has been handed over, but the app must not claim success yet: the line stays empty
    // until the shell answers.
    EXPECT_EQ(s.line(), "");
    ASSERT_TRUE(s.shell.deliver("records-saved", c.body));
    EXPECT_EQ(s.line(), c.line);
  }
}

// The preview's figures are the ones the tabs show right after REPLACE, also
// where the file's days are judged on the way in, or wait for their date.
TEST(AppRecords, ThePreviewShowsWhatReplaceShows) {
  // Today is 2026-03-07, so the cases leave a very long stretch to judge, the few days after 3
  // March, a log entry two days ahead, and a last judged day that lies in the future. In each of
  // them the figures may move on the way in, and the preview has to show the moved ones.
  const struct {
    const char* name;
    std::string care;
  } cases[] = {
      {"last judged in 1900", R"({"happiness":62,"health":77,"lastEvaluatedDate":"1900-01-01"})"},
      {"days waiting to be judged",
       R"({"happiness":62,"health":77,"sessionLog":{"2026-03-05":3},"lastEvaluatedDate":"2026-03-03"})"},
      {"a day logged after today", R"({"happiness":62,"health":77,"sessionLog":{"2026-03-09":3},)"
                                   R"("lastEvaluatedDate":"2026-03-06"})"},
      {"last judged after today", R"({"happiness":62,"health":77,"lastEvaluatedDate":"2026-04-01"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryScreen s;
    putMonthOfHistory(s.store);
    s.open();
    s.click("IMPORT");
    s.files.pick(writeRecordsDocument({R"({"streak":1,"best":1,"totalSessions":3})", c.care, "snowy"}, 0));
    ASSERT_TRUE(s.previewShown()) << s.line();
    auto previewed = [&s](const std::string& label) {
      for (int row : s.dom.byClass("records-row")) {
        const auto& cells = s.dom.node(row).children;
        // The label is compared as a prefix because the header cell may go on with ", changes". A
        // row of figures has three cells, and the last one holds the file's figure.
        if (cells.size() == 3 && s.dom.text(cells[0]).rfind(label, 0) == 0) return s.dom.text(cells[2]);
      }
      // A text that no figure can equal, so that a missing row makes the searches below fail
      // instead of matching an empty string.
      return std::string("<none>");
    };
    const std::string happiness = previewed("HAPPINESS");
    const std::string health = previewed("HEALTH");
    s.click("REPLACE");
    EXPECT_EQ(s.line(), "Records imported.");
    // The label and its figure are adjacent in the block's text, so the previewed number is looked
    // for right behind "HAPPY" and "HEALTH".
    std::string shown = s.dom.text(s.dom.byClass("history-stats").at(1));
    EXPECT_NE(shown.find("HAPPY" + happiness), std::string::npos) << shown << " previewed " << happiness;
    EXPECT_NE(shown.find("HEALTH" + health), std::string::npos) << shown << " previewed " << health;
  }
}

TEST(AppRecords, ARefusedFileSaysWhyAndChangesNothing) {
  const std::string good = writeRecordsDocument({"{}", "{}", "snowy"}, 0);
  // Each case must be refused with its own sentence. The document that is too large is one byte
  // over the limit and made of spaces, so the size has to be reported ahead of the fact that it is
  // not JSON. The number 1e400 is beyond what a double can hold, about 1.8e308, and so stands for
  // an out-of-range value.
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // none: the host could not read the file
    std::string line;
  } cases[] = {
      {"not JSON", "hello", "Not imported: the file is not JSON."},
      {"truncated", good.substr(0, good.size() / 2), "Not imported: the file breaks off; it may be cut short."},
      {"another format", R"({"format":"other","version":1})", "Not imported: this is not a Quillby records file."},
      {"newer version", R"({"format":"quillby-records","version":7,"entries":{}})",
       "Not imported: the file is from a newer Quillby (version 7)."},
      {"too large", std::string(kMaxRecordsBytes + 1, ' '), "Not imported: the file is larger than 10 MB."},
      {"unreadable entry",
       R"({"format":"quillby-records","version":1,"entries":{"quillby-stats":"[","quillby-care":"{}","quillby-breed":"x"}})",
       "Not imported: the session counts in the file could not be read."},
      {"unreadable file", std::nullopt, "Not imported: the file could not be read."},
      {"a value the program never writes", writeRecordsDocument({"{}", R"({"happiness":1e400})", "snowy"}, 0),
       "Not imported: the happiness in the cat's care record is out of range."},
      {"a goal written as text", writeRecordsDocument({"{}", R"({"dailyGoal":"3"})", "snowy"}, 0),
       "Not imported: the daily goal in the cat's care record is out of range."},
      {"a focus length out of range", writeRecordsDocument({"{}", "{}", "snowy", R"({"focusMinutes":500})"}, 0),
       "Not imported: FOCUS in the settings is 500; it must be a whole number of minutes from 5 to 120."},
      {"a breed the catalogue lacks", writeRecordsDocument({"{}", "{}", "unicorn"}, 0),
       "Not imported: the file's cat is not a breed Quillby knows."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryScreen s;
    putMonthOfHistory(s.store);
    s.open();
    const auto stored = s.stored();
    const std::string shown = s.historyShown();
    // Counts attempts and not just results, so that writing the same texts back would be noticed
    // too. All three snapshots are taken after the start, whose own writes do not count.
    const int writes = s.store.writeAttempts();
    s.click("IMPORT");
    if (c.bytes) s.files.pick(*c.bytes);
    else s.files.answer(Failure{ChooseProblem::unreadable});
    EXPECT_EQ(s.line(), c.line);
    EXPECT_FALSE(s.previewShown());
    EXPECT_EQ(s.stored(), stored);
    EXPECT_EQ(s.store.writeAttempts(), writes);
    EXPECT_EQ(s.historyShown(), shown);
  }
}

TEST(AppRecords, CancelChangesNothing) {
  HistoryScreen s;
  putMonthOfHistory(s.store);
  s.open();
  const auto stored = s.stored();
  s.click("IMPORT");
  s.files.pick(writeRecordsDocument({"{}", "{}", "snowy"}, 0));
  ASSERT_TRUE(s.previewShown());
  s.click("CANCEL");
  EXPECT_FALSE(s.previewShown());
  EXPECT_EQ(s.line(), "");
  EXPECT_EQ(s.stored(), stored);
  // The third figure is the total number of sessions, still the 58 from the stored counters and
  // not the 0 of the file.
  EXPECT_EQ(s.dom.text(s.dom.byClass("stat-value")[2]), "58");
}

TEST(AppRecords, ImportWaitsWhileAPhaseIsUnderWay) {
  HistoryScreen s;
  s.open();
  s.click("IMPORT");
  s.files.pick(writeRecordsDocument({R"({"streak":1,"best":1,"totalSessions":1})", "{}", "snowy"}, 0));
  // The preview is opened while the timer is ready and left open. This way the loop tests that a
  // focus started afterwards blocks a REPLACE that was already on offer.
  ASSERT_TRUE(s.previewShown());
  const auto stored = s.stored();
  const struct {
    const char* name;
    const char* keys;  // pressed from ready
  } cases[] = {
      {"a running focus", " "},
      {"a paused focus", "  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sends one key for each character: one space starts the focus, and a second one pauses it.
    for (const char* k = c.keys; *k; ++k) s.app->onKey(std::string(1, *k));
    for (const char* label : {"IMPORT", "REPLACE"}) {
      const FakeDom::Node& button = s.dom.node(s.button(label));
      EXPECT_EQ(button.attrs.count("disabled"), 1u) << label;
      EXPECT_EQ(button.attrs.count("title") ? button.attrs.at("title") : "", kImportWaitsTitle) << label;
    }
    // Clicks the disabled button anyway, since the attribute alone would not prove that the import
    // is held back.
    s.click("REPLACE");
    EXPECT_EQ(s.stored(), stored);
    // Goes back to ready, so the next case starts from the state its keys assume and the check
    // after the loop finds the buttons enabled.
    s.app->onKey("r");
  }
  // Once reset, the waiting import goes through.
  const FakeDom::Node& import = s.dom.node(s.button("IMPORT"));
  EXPECT_EQ(import.attrs.count("disabled"), 0u);
  EXPECT_EQ(import.attrs.count("title"), 0u);
  s.click("REPLACE");
  EXPECT_EQ(s.store.peek("quillby-stats"), R"({"streak":1,"best":1,"totalSessions":1})");
}

TEST(AppRecords, AStoreThatRefusesTheImportKeepsTheOldRecords) {
  HistoryScreen s;
  putMonthOfHistory(s.store);
  s.open();
  const auto stored = s.stored();
  s.click("IMPORT");
  s.files.pick(writeRecordsDocument({"{}", "{}", "snowy"}, 0));
  // Set only after the pick, so the file gets through its checks and the preview opens. The
  // refusal then hits the writes of REPLACE and nothing earlier.
  s.store.failWrites = true;
  s.click("REPLACE");
  EXPECT_EQ(s.line(), "Not imported: the records could not be stored; nothing was changed.");
  EXPECT_EQ(s.stored(), stored);
  EXPECT_EQ(s.dom.text(s.dom.byClass("stat-value")[2]), "58");
}

TEST(AppRecords, AKillDuringReplaceLeavesTheNextStartWithAllOldOrAllNewRecords) {
  const std::string document = writeRecordsDocument(
      {R"({"streak":0,"best":40,"totalSessions":4000})", R"({"sessionLog":{"2025-01-01":9}})", "shadow"}, 0);
  // What a start over the disk shows: the HISTORY tab and the stored breed.
  auto shownAtStart = [](const MemoryStore& disk) {
    HistoryScreen next;
    // The fourth key is the journal of a replace in progress. Without copying it, the new start
    // would have nothing to finish and would show whatever mixture the kill had left.
    for (const char* key : {"quillby-stats", "quillby-care", "quillby-breed", "quillby-replacing"}) {
      if (auto text = disk.peek(key)) next.store.put(key, *text);
    }
    next.open();
    return next.historyShown() + next.store.peek("quillby-breed").value_or("");
  };
  // REPLACE with the program killed after `kept` writes (-1: never).
  auto replaceKilledAfter = [&](int kept) {
    HistoryScreen s;
    putMonthOfHistory(s.store);
    // The app writes through this store into s.store, which keeps only what got through before the
    // kill. It needs a Host of its own that differs from the fake one in the store alone, which is
    // why HistoryScreen's open() is not used here.
    KilledStore dying(s.store, -1);
    Host host{dying, s.clock, s.clock, s.clock, s.random, s.audio, s.notifier, s.motion, s.shell, s.files, s.wallClock};
    FakeDom dom;
    App app(host, dom);
    s.clock.advance(0);
    app.onKey("3");
    auto click = [&dom](const std::string& label) {
      for (int h : dom.all()) {
        if (dom.node(h).tag == "button" && dom.text(h) == label) return dom.click(h);
      }
      FAIL() << "no button " << label;
    };
    click("IMPORT");
    s.files.pick(document);
    // Armed just before the click, so kept counts the writes of REPLACE and not those of the start
    // or the pick.
    dying.kill(kept);
    click("REPLACE");
    return shownAtStart(s.store);
  };
  MemoryStore oldDisk;
  putMonthOfHistory(oldDisk);
  const std::string allOld = shownAtStart(oldDisk);
  const std::string allNew = replaceKilledAfter(-1);
  // If both starts looked alike, the comparisons below would hold whatever the kill did.
  ASSERT_NE(allNew, allOld);
  EXPECT_EQ(replaceKilledAfter(0), allOld);
  // One write that got through must already lead to all the new records. That first write
  // therefore has to carry the whole replacement, and the next start has to finish it. Writing any
  // single entry before it would break this.
  for (int kept = 1; kept <= 5; ++kept) {
    SCOPED_TRACE(kept);
    EXPECT_EQ(replaceKilledAfter(kept), allNew);
  }
}

TEST(AppRecords, ARefusedWriteIsSaidOnScreenAndStoredOnceTheCauseIsGone) {
  const struct {
    const char* name;
    StoreProblem refusal;
    const char* line;
  } cases[] = {
      {"the quota", StoreProblem::full, "Changes are not being saved: the space for Quillby's records is full."},
      {"any other refusal", StoreProblem::refused, "Changes are not being saved: the records could not be stored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryScreen s;
    putMonthOfHistory(s.store);
    s.open();
    EXPECT_EQ(s.dom.first("save-warning"), 0);
    // The start has to succeed first, as the check above for no warning shows. From here on each
    // write is refused with the reason of the case.
    s.store.failWrites = true;
    s.store.refusal = c.refusal;
    // A daily goal chosen while the store refuses it, then a feed.
    s.app->onKey("2");
    s.dom.click(s.dom.byClass("goal-btn")[1]);
    s.app->onKey("f");
    const int shown = s.dom.first("save-warning");
    ASSERT_NE(shown, 0);
    EXPECT_EQ(s.dom.text(shown), c.line);
    EXPECT_EQ(s.dom.node(shown).attrs.at("role"), "alert");
    // Still refused: tried again, still said.
    s.clock.advance(5000);
    EXPECT_NE(s.dom.first("save-warning"), 0);
    s.store.failWrites = false;
    s.clock.advance(5000);
    EXPECT_EQ(s.dom.first("save-warning"), 0);
    const CareRecord stored = parseCareRecord(*s.store.peek("quillby-care"), "2026-03-07");
    // Neither change reached the store when it was made, yet both are there now: the goal of the
    // second button, 4, and the 9 treats less the one fed. Retrying only the last write's cause
    // would not do; the current state has to be written.
    EXPECT_EQ(stored.dailyGoal, 4);
    EXPECT_EQ(stored.treats, 8);
  }
}

TEST(AppRecords, AnImportThatWouldFillTheStoreIsRefused) {
  HistoryScreen s;
  putMonthOfHistory(s.store);
  s.open();
  const auto stored = s.stored();
  // Many members of another name: the program keeps them, so they count.
  const std::string care = R"({"pad":")" + std::string(kStoreQuotaBytes / 2, 'x') + R"("})";
  s.click("IMPORT");
  s.files.pick(writeRecordsDocument({"{}", care, "snowy"}, 0));
  EXPECT_EQ(s.line(), "Not imported: the file's records would fill the space Quillby may store in.");
  EXPECT_FALSE(s.previewShown());
  EXPECT_EQ(s.stored(), stored);
}

TEST(AppRecords, TheButtonsHaveNamesAndTheLineIsAStatus) {
  HistoryScreen s;
  s.open();
  const struct {
    const char* label;
    const char* name;
  } cases[] = {{"EXPORT", "export records"}, {"IMPORT", "import records"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const FakeDom::Node& button = s.dom.node(s.button(c.label));
    EXPECT_EQ(button.attrs.at("aria-label"), c.name);
    EXPECT_EQ(button.attrs.at("class"), "btn btn-ghost records-btn");
  }
  EXPECT_EQ(s.dom.node(s.dom.first("records-line")).attrs.at("role"), "status");
  // The row comes after the legend.
  const auto all = s.dom.all();
  EXPECT_LT(std::find(all.begin(), all.end(), s.dom.first("heatmap-legend")),
            std::find(all.begin(), all.end(), s.dom.first("records")));
}

// The documents the app handed the shell as backups so far.
std::vector<StoredEntries> backups(const FakeHost& host) {
  // Collects from the beginning on each call, so the list grows over a test. Each document goes
  // through the same check as an imported file, which means a backup that IMPORT would turn down
  // fails the test here. A broken message is reported and skipped, not dereferenced.
  std::vector<StoredEntries> out;
  for (const auto& message : host.shell.sentOfType("records-backup")) {
    const auto body = json::parse(message.body);
    EXPECT_TRUE(body && body->find("document") && body->find("document")->isString());
    if (!body || !body->find("document")) continue;
    const RecordsCheck check = checkRecordsDocument(body->find("document")->asString());
    EXPECT_TRUE(check.ok()) << recordsProblemMessage(check.error().problem, check.error().detail);
    if (check) out.push_back(*check);
  }
  return out;
}

StoredEntries storedEntries(const MemoryStore& store) {
  // Gives a missing entry as empty text and leaves the settings unset. Comparing a backup with
  // this therefore also requires that it carries no settings, which fits the tests that use it, as
  // they store none.
  return {store.peek("quillby-stats").value_or(""), store.peek("quillby-care").value_or(""),
          store.peek("quillby-breed").value_or("")};
}

TEST(AppRecords, TheFirstChangeOfEachDayHandsTheShellABackupOfEveryEntry) {
  HistoryScreen s;
  putMonthOfHistory(s.store);
  s.open();
  // Starting on the day after the last judged one changes nothing.
  EXPECT_TRUE(backups(s).empty());
  for (int day = 0; day < 3; ++day) {
    SCOPED_TRACE(day);
    s.app->onKey("2");
    s.app->onKey("f");  // a treat for the cat changes the care record
    auto sent = backups(s);
    // One backup is expected after the first day's treat, two after the second and three after the
    // third. The check on the size comes before back(), which needs a list that is not empty.
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(day + 1));
    EXPECT_EQ(sent.back(), storedEntries(s.store));
    s.app->onKey("p");  // a second change the same day sends nothing
    EXPECT_EQ(backups(s).size(), static_cast<std::size_t>(day + 1));
    // Off the ROOM tab, whose cat would step its frames all day.
    s.app->onKey("3");
    s.clock.advance(24 * 3600 * 1000.0);
  }
}

TEST(AppRecords, ABackupHoldsAllOfTheEventsChanges) {
  HistoryScreen s;
  putMonthOfHistory(s.store);
  s.open();
  s.app->onKey(" ");
  s.clock.advance(1500 * 1000.0);
  // The completed focus wrote the counters, then the log.
  const auto sent = backups(s);
  // A completed focus changes more than one entry but may send only one backup. It must go out
  // after the last write, or it would hold the new counters with the old log.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], storedEntries(s.store));
  EXPECT_NE(sent[0].care.find("\"2026-03-07\":1"), std::string::npos);
}

TEST(AppRecords, ANewProfileIsBackedUpAtStart) {
  HistoryScreen s;
  s.open();
  const auto sent = backups(s);
  // With an empty store the start writes entries itself, and that counts as the day's first
  // change. A start over existing, up-to-date records sends nothing.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], storedEntries(s.store));
}

TEST(AppRecords, WithoutAShellTheNextChangeTriesAgain) {
  HistoryScreen s;
  s.shell.connected = false;
  s.open();
  // The backup due at the start could not be delivered, so it must not count as done for the day.
  // Reconnecting does not send it either; the import below is the change that does, and the backup
  // holds the imported cat.
  EXPECT_TRUE(s.shell.sent().empty());
  s.shell.connected = true;
  s.click("IMPORT");
  s.files.pick(writeRecordsDocument({"{}", "{}", "tabby"}, 0));
  s.click("REPLACE");
  const auto sent = backups(s);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].breed, "tabby");
}

}  // namespace
}  // namespace quillby::ui

namespace quillby::ui {
namespace {

// The settings go out with EXPORT once the user has set them, show in the
// import's comparison and come in with REPLACE; a file without them stands
// for the defaults.
TEST(AppRecords, TheSettingsTravelWithTheRecords) {
  // The theme has no row in the comparison, but EXPORT must still carry it, since the exported
  // text is compared with the stored one as a whole.
  const std::string mine = R"({"focusMinutes":50,"shortBreakMinutes":10,"theme":"amber"})";
  const std::string theirs = R"({"focusMinutes":15,"longBreakEvery":3,"pauseWhenLocked":true})";
  const struct {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> inFile;
    std::string compare;       // the settings rows of the comparison, changed ones marked
    std::string storedAfter;   // "<none>" for no entry
    std::string clockAfter;
  } cases[] = {
      {"neither side has settings", std::nullopt, std::nullopt, "", "<none>", "25:00"},
      {"the file's settings replace mine", mine, theirs,
       "LENGTHS, changes50/10/1515/5/15LONG BREAK AFTER, changes43AUTO-STARTOFFOFFPAUSE WHEN LOCKED, changesOFFON", theirs, "15:00"},
      {"a file without settings brings the defaults", mine, std::nullopt,
       "LENGTHS, changes50/10/1525/5/15LONG BREAK AFTER44AUTO-STARTOFFOFFPAUSE WHEN LOCKEDOFFOFF", "", "25:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryScreen s;
    if (c.stored) s.store.put("quillby-settings", *c.stored);
    s.open();
    // Gives nullopt both when nothing was saved and when the saved text fails the import's check,
    // so the single assertion below covers either.
    const std::optional<StoredEntries> exported = [&]() -> std::optional<StoredEntries> {
      s.click("EXPORT");
      if (s.files.saved.empty()) return std::nullopt;
      RecordsCheck check = checkRecordsDocument(s.files.saved.back().text);
      if (!check) return std::nullopt;
      return std::move(*check);
    }();
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->settings, c.stored);
    s.click("IMPORT");
    s.files.pick(writeRecordsDocument({.stats = "{}", .care = "{}", .breed = "snowy", .settings = c.inFile}, 0));
    ASSERT_TRUE(s.previewShown());
    const std::string compare = s.dom.text(s.dom.first("records-compare"));
    // CAT is the last row before the settings, and both sides have the same cat, so it ends in
    // "SnowySnowy". Skipping those ten characters leaves just the settings rows.
    EXPECT_EQ(compare.substr(compare.find("Snowy") + 10), c.compare);
    s.click("REPLACE");
    EXPECT_EQ(s.line(), "Records imported.");
    EXPECT_EQ(s.store.peek("quillby-settings").value_or("<none>"), c.storedAfter);
    s.app->onKey("1");
    EXPECT_EQ(s.dom.text(s.dom.first("timer-display")), c.clockAfter);
  }
}


// The counters and today's sessions as the next start finds them.
std::pair<int, double> storedFocus(MemoryStore& disk) {
  // As a start does: a journal that could not be finished stays for later.
  (void)finishInterruptedReplace(disk);
  const TimerStats stats = parseTimerStats(disk.peek("quillby-stats").value_or(""));
  const CareRecord care = parseCareRecord(disk.peek("quillby-care").value_or(""), "2026-03-07");
  // Stays 0 when today is not in the log, which is the state before the first focus of the day.
  double today = 0;
  for (const SessionDay& day : care.sessionLog) {
    if (day.day == "2026-03-07") today = day.count;
  }
  return {stats.totalSessions, today};
}

TEST(AppRecords, AKillDuringACompletedFocusLeavesItsCountersAndItsLogTogether) {
  int sawOld = 0;
  int sawNew = 0;
  for (int kept = 0; kept <= 8; ++kept) {
    SCOPED_TRACE(kept);
    FakeHost fake;
    // The cat plays no part here: standing still, it leaves the nine
    // focuses a fraction of the redraws.
    fake.motion.set(true);
    putMonthOfHistory(fake.store);
    const std::pair<int, double> before = storedFocus(fake.store);
    KilledStore dying(fake.store, -1);
    Host killedHost{dying,         fake.clock, fake.clock, fake.clock,     fake.random, fake.audio,
                    fake.notifier, fake.motion, fake.shell, fake.files, fake.wallClock};
    FakeDom dom;
    App app(killedHost, dom);
    fake.clock.advance(0);
    app.onKey(" ");
    // Stops one millisecond before the focus ends. The kill is armed in that gap, so kept counts
    // only the writes that completing the focus makes.
    fake.clock.advance(25 * 60 * 1000.0 - 1);
    dying.kill(kept);
    fake.clock.advance(1);
    const std::pair<int, double> after = storedFocus(fake.store);
    const bool isOld = after == before;
    // The fixture gives 58 sessions in total and none today, so the pairs allowed are 58 with 0
    // and 59 with 1. A pair such as 59 with 0 would mean the counters were kept without their log
    // entry.
    const bool isNew = after == std::pair<int, double>{before.first + 1, before.second + 1};
    EXPECT_TRUE(isOld || isNew) << "total " << after.first << ", today " << after.second;
    sawOld += isOld;
    sawNew += isNew;
    // This run made its writes without reaching the limit, so a higher kept would only repeat it.
    if (!dying.killed()) break;
  }
  // Makes sure the loop met both sides. If each run had ended the same way, the check inside it
  // would have shown nothing about a kill in between.
  EXPECT_GE(sawOld, 1);
  EXPECT_GE(sawNew, 1);
}

// The storage process as the page meets it: its copy in memory takes every
// write, and skips one that leaves an entry as it was; its disk drops the
// writes while it fails.
class StorageProcess final : public KeyValueStore {
 public:
  explicit StorageProcess(MemoryStore& disk) : m_disk(disk) {}
  // Reads from memory first and from the disk only for keys not written since the start. The page
  // thus sees its own writes even when the disk dropped them.
  ItemRead getItem(std::string_view key) override {
    auto it = m_memory.find(std::string(key));
    if (it != m_memory.end()) return std::optional<std::string>(it->second);
    return m_disk.getItem(key);
  }
  Result<void, StoreProblem> setItem(std::string_view key, std::string_view value) override {
    // Has to be read before memory is overwritten. Afterwards the held value would equal the new
    // one each time, and no write would get to the disk.
    const ItemRead held = getItem(key);
    m_memory[std::string(key)] = std::string(value);
    // This also skips a text that the disk dropped earlier, because memory already holds it.
    // Setting the same care record again once the disk works would leave the disk stale, so the
    // app needs more than a plain repeat of its last write to recover.
    if (held == std::optional<std::string>(value)) return {};
    // The disk's failure is never told to the page.
    if (!diskFails) (void)m_disk.setItem(key, value);
    return {};
  }
  bool diskFails = false;

 private:
  MemoryStore& m_disk;
  std::map<std::string, std::string, std::less<>> m_memory;
};

TEST(AppRecords, WritesTheDiskDroppedAreSaidOnScreenAndWrittenAgainOnceTheCauseIsGone) {
  const struct {
    const char* name;
    const char* body;
    const char* line;
  } cases[] = {
      {"a full disk", R"({"failing":true,"cause":"disk-full"})", "Changes are not being saved: the disk is full."},
      {"a held lock", R"({"failing":true,"cause":"locked"})",
       "Changes are not being saved: another program is using Quillby's records."},
      {"a cause the shell cannot name", R"({"failing":true,"cause":"unknown"})",
       "Changes are not being saved: the records could not be stored."},
      {"a cause from a later shell", R"({"failing":true,"cause":"cosmic-rays"})",
       "Changes are not being saved: the records could not be stored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake;
    putMonthOfHistory(fake.store);
    StorageProcess storage(fake.store);
    Host storageHost{storage,       fake.clock,  fake.clock, fake.clock, fake.random,   fake.audio,
                     fake.notifier, fake.motion, fake.shell, fake.files, fake.wallClock};
    FakeDom dom;
    App app(storageHost, dom);
    fake.clock.advance(0);
    const std::string careBefore = *fake.store.peek("quillby-care");
    storage.diskFails = true;
    // A daily goal chosen and a treat fed while the disk drops the writes.
    app.onKey("2");
    dom.click(dom.byClass("goal-btn")[1]);
    app.onKey("f");
    EXPECT_EQ(*fake.store.peek("quillby-care"), careBefore);
    // Each change names a new mark to the shell, and writes it.
    const auto marks = fake.shell.sentOfType("records-written");
    // There is one mark for the goal and one for the treat. The exact count also means that the
    // start over these records named none.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NE(marks[0], marks[1]);
    const auto mark = json::parse(marks[1].body);
    ASSERT_TRUE(mark && mark->isObject() && mark->find("mark"));
    // Read through the storage process, whose memory has the mark; the disk dropped it with the
    // rest. The mark told to the shell and the one written have to agree.
    EXPECT_EQ(storage.getItem("quillby-write-mark"), std::optional<std::string>(mark->find("mark")->asString()));
    // Each write was reported as done, so the app has no reason to warn yet. It learns of the
    // failure only from the shell's message below.
    EXPECT_EQ(dom.first("save-warning"), 0);

    ASSERT_TRUE(fake.shell.deliver("records-write-failure", c.body));
    const int shown = dom.first("save-warning");
    ASSERT_NE(shown, 0);
    EXPECT_EQ(dom.text(shown), c.line);
    EXPECT_EQ(dom.node(shown).attrs.at("role"), "alert");
    // The cause is gone: every entry is written again, and a new mark named.
    storage.diskFails = false;
    ASSERT_TRUE(fake.shell.deliver("records-write-failure", R"({"failing":false})"));
    EXPECT_EQ(dom.first("save-warning"), 0);
    const CareRecord stored = parseCareRecord(*fake.store.peek("quillby-care"), "2026-03-07");
    EXPECT_EQ(stored.dailyGoal, 4);
    EXPECT_EQ(stored.treats, 8);
    // The counters were not touched by either change, yet they are compared as exact text, unknown
    // member included, because rewriting the entries must not alter them.
    EXPECT_EQ(fake.store.peek("quillby-stats"), "{\"streak\":3,\"best\":9,\"totalSessions\":58,\"mine\":true}");
    EXPECT_EQ(fake.store.peek("quillby-breed"), "ginger");
    EXPECT_EQ(fake.store.peek(std::string(kReplacingKey)), "");
    // Two marks came from the changes, and the third from writing the entries again.
    EXPECT_EQ(fake.shell.sentOfType("records-written").size(), 3u);
  }
}

TEST(AppRecords, AMalformedWriteFailureMessageChangesNothing) {
  // Covers empty text, the wrong JSON type, a missing or non-boolean "failing", and JSON that
  // breaks off. A missing "failing" must not be taken for false, since that message makes the app
  // write its entries again, which the count of writes would show.
  for (const char* body : {"", "[]", "{}", R"({"failing":"yes"})", R"({"cause":"locked"})", "{\"failing\":true"}) {
    SCOPED_TRACE(body);
    HistoryScreen s;
    putMonthOfHistory(s.store);
    s.open();
    const int writes = s.store.writes();
    ASSERT_TRUE(s.shell.deliver("records-write-failure", body));
    EXPECT_EQ(s.dom.first("save-warning"), 0);
    EXPECT_EQ(s.store.writes(), writes);
  }
}

}  // namespace
}  // namespace quillby::ui
