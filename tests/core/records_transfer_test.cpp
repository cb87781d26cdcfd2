/*
 * Runs the export, import and daily backup of the stored records against fake files, clocks, store
 * and shell. The fixture starts with kMine on disk, and the import tests feed in a document mostly
 * written from kTheirs, so comparing the store with the two constants shows whether anything was
 * replaced. An import takes two steps: a chosen file that passes its checks only waits, and
 * replace() or cancel() then ends the wait. Failures are switched on in the fakes between those
 * steps, so where a flag is set decides which step meets it.
 */
#include "core/records_transfer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/records_journal.h"
#include "host/fake/fake_files.h"
#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"
#include "host/fake/recording_shell_link.h"

namespace quillby {
namespace {

// Stands in for the breed list handed to the transfer: the cats of kMine and kTheirs both pass,
// while "tiger" in the checks below is refused.
bool knownBreed(std::string_view id) { return id == "ginger" || id == "snowy"; }

// A memory store that remembers which refused texts it was told to forget.
class ForgettingStore final : public KeyValueStore {
 public:
  ItemRead getItem(std::string_view key) override { return disk.getItem(key); }
  Result<void, StoreProblem> setItem(std::string_view key, std::string_view value) override {
    return disk.setItem(key, value);
  }
  // Keeps key and text joined as "key=value", so a test can ask for one exact refused text with
  // count(). Being a set, it does not show how often a text was forgotten.
  void forgetUnstored(std::string_view key, std::string_view value) override {
    forgotten.insert(std::string(key) + "=" + std::string(value));
  }

  // Public, so tests can set failReads and failWrites and look at the entries without going
  // through the wrapper.
  MemoryStore disk;
  std::set<std::string> forgotten;
};

// Has no settings entry, unlike kTheirs, and differs from it in stats, care and breed, so a
// mixture of the two equals neither.
const StoredEntries kMine = {.stats = R"({"streak":1,"best":2,"totalSessions":3})",
                             .care = R"({"dailyGoal":3,"sessionLog":{"2026-03-06":1}})",
                             .breed = "snowy"};
const StoredEntries kTheirs = {.stats = R"({"streak":0,"best":40,"totalSessions":400})",
                               .care = R"({"dailyGoal":5,"sessionLog":{"2026-01-01":9}})",
                               .breed = "ginger",
                               .settings = R"({"focusMinutes":30})"};

struct Transfer {
  ForgettingStore store;
  FakeFiles files;
  FixedWallClock wallClock;
  ManualClock clock{CivilDate{2026, 3, 7}, 10};
  RecordingShellLink shell;
  // Declared after the fakes it is given, because members are built in the order of declaration
  // and go in the reverse order. Moving it above them would hand it objects that do not exist yet.
  RecordsTransfer transfer{{.store = store,
                            .files = files,
                            .wallClock = wallClock,
                            .calendar = clock,
                            .shell = shell,
                            .knownBreed = &knownBreed}};
  int changes = 0;

  Transfer() {
    put(kMine);
    // The callback holds the address of this fixture, so a Transfer has to stay where it was
    // built; a copy would go on counting in the first one.
    transfer.setOnChange([this] { ++changes; });
  }
  // An entry set without settings leaves a settings entry already on disk as it is; it does not
  // empty it.
  void put(const StoredEntries& e) {
    store.disk.put("quillby-stats", e.stats);
    store.disk.put("quillby-care", e.care);
    store.disk.put("quillby-breed", e.breed);
    if (e.settings) store.disk.put("quillby-settings", *e.settings);
  }
  StoredEntries stored() const {
    StoredEntries e{.stats = store.disk.peek("quillby-stats").value_or(""),
                    .care = store.disk.peek("quillby-care").value_or(""),
                    .breed = store.disk.peek("quillby-breed").value_or("")};
    // A missing settings entry and an empty one both come back as no settings. Replacing with a
    // file that has none leaves an empty text behind, and this lets the result still compare equal
    // to the entries of that file.
    const std::string settings = store.disk.peek("quillby-settings").value_or("");
    if (!settings.empty()) e.settings = settings;
    return e;
  }
  // Picks a file and has it checked.
  void pick(std::string bytes) {
    // The callback writes to this local, so it has to run before pick() returns. The count also
    // catches a callback that is run twice for one file.
    int after = 0;
    transfer.chooseFile([&after] { ++after; });
    files.pick(std::move(bytes));
    EXPECT_EQ(after, 1);
  }
};

TEST(RecordsTransferTest, ReadEntriesNamesTheEntryThatCouldNotBeRead) {
  Transfer t;
  const auto read = t.transfer.readEntries();
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, kMine);
  // Switched on after a good read of the same entries, so the failure comes from the store and not
  // from what it holds. With the reads refused, the error is the key of the stats entry.
  t.store.disk.failReads = true;
  const auto failed = t.transfer.readEntries();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "quillby-stats");
}

// A good export leaves the line empty, because whether the file was written is only learned later,
// through takeSaveOutcome. Both cases give one change notice, and a failed read offers no file at
// all rather than a partial one.
TEST(RecordsTransferTest, ExportOffersTheDocumentOrSaysWhyNot) {
  const struct {
    const char* name;
    bool failReads;
    std::string line;
  } cases[] = {
      {"read", false, ""},
      {"unreadable", true, "Not exported: the stored records could not be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transfer t;
    t.store.disk.failReads = c.failReads;
    t.transfer.exportRecords();
    EXPECT_EQ(t.transfer.line(), c.line);
    EXPECT_EQ(t.changes, 1);
    if (c.failReads) {
      EXPECT_TRUE(t.files.saved.empty());
      continue;
    }
    ASSERT_EQ(t.files.saved.size(), 1u);
    // The day in the name comes from the calendar clock, set to 7 March 2026, while the time
    // inside the document comes from the wall clock.
    EXPECT_EQ(t.files.saved[0].name, "quillby-records-2026-03-07.json");
    EXPECT_EQ(t.files.saved[0].text, writeRecordsDocument(kMine, t.wallClock.ms));
  }
}

TEST(RecordsTransferTest, SaveOutcomeSetsTheLine) {
  // The folder and the reason each add their own part to the line: "/srv" with "not-allowed" gives
  // both, "disk-full" without a folder gives the reason alone. In the line column "before" is a
  // marker, not a text: the earlier line stays and no notice goes out, as for an unknown outcome
  // or a body that is not JSON. A cancelled save does clear the line.
  const struct {
    const char* body;
    std::string line;
    int changes;
  } cases[] = {
      {R"({"outcome":"saved","path":"/home/a/r.json"})", "Exported to /home/a/r.json.", 1},
      {R"({"outcome":"failed","folder":"/home/a"})", "Not exported: the file could not be written in /home/a.", 1},
      {R"({"outcome":"failed"})", "Not exported: the file could not be written.", 1},
      {R"({"outcome":"failed","folder":"/media/stick","reason":"read-only"})",
       "Not exported: the file could not be written in /media/stick: the disk is read-only.", 1},
      {R"({"outcome":"failed","folder":"/srv","reason":"not-allowed"})",
       "Not exported: the file could not be written in /srv: Quillby may not write in that folder.", 1},
      {R"({"outcome":"failed","folder":"/home/a","reason":"disk-full"})",
       "Not exported: the file could not be written in /home/a: the disk is full.", 1},
      {R"({"outcome":"failed","folder":"/gone","reason":"no-folder"})",
       "Not exported: the file could not be written in /gone: the folder is not there.", 1},
      {R"({"outcome":"failed","folder":"/a/file","reason":"not-a-folder"})",
       "Not exported: the file could not be written in /a/file: it is not a folder.", 1},
      {R"({"outcome":"failed","reason":"disk-full"})", "Not exported: the file could not be written: the disk is full.",
       1},
      // A reason this page does not know adds nothing.
      {R"({"outcome":"failed","folder":"/home/a","reason":"gremlins"})",
       "Not exported: the file could not be written in /home/a.", 1},
      {R"({"outcome":"cancelled"})", "", 1},
      {R"({"outcome":"lost"})", "before", 0},
      {"not json", "before", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Transfer t;
    t.store.disk.failReads = true;
    t.transfer.exportRecords();  // leaves a line to see replaced or kept
    // The refused export above has already given a notice, so the count starts again to hold only
    // what the outcome causes.
    t.changes = 0;
    t.transfer.takeSaveOutcome(c.body);
    EXPECT_EQ(t.transfer.line(), c.line == "before" ? "Not exported: the stored records could not be read." : c.line);
    EXPECT_EQ(t.changes, c.changes);
  }
}

TEST(RecordsTransferTest, ChosenFileWaitsOnlyWhenItPassesEveryCheck) {
  const std::string good = writeRecordsDocument(kTheirs, 0);
  // Stats and care are empty, yet the expected line speaks of the cat, so empty entries are not
  // what gets this file refused.
  const StoredEntries unknownCat = {.stats = "", .care = "", .breed = "tiger"};
  const struct {
    const char* name;
    ChosenFile file;
    std::string line;
  } cases[] = {
      {"good", good, ""},
      {"too large", Failure{ChooseProblem::tooLarge}, "Not imported: the file is larger than 10 MB."},
      {"unreadable", Failure{ChooseProblem::unreadable}, "Not imported: the file could not be read."},
      {"not ours", std::string(R"({"format":"other"})"), "Not imported: this is not a Quillby records file."},
      {"unknown breed", writeRecordsDocument(unknownCat, 0),
       "Not imported: the file's cat is not a breed Quillby knows."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transfer t;
    t.transfer.takeFile(c.file);
    EXPECT_EQ(t.transfer.line(), c.line);
    // An empty expected line marks the file that passes, so the same test tells whether a file and
    // its summary should be there.
    EXPECT_EQ(t.transfer.importing().has_value(), c.line.empty());
    EXPECT_EQ(t.transfer.incomingSummary().has_value(), c.line.empty());
    EXPECT_EQ(t.stored(), kMine) << "a check writes nothing";
  }
}

TEST(RecordsTransferTest, FileThatWouldFillTheStoreIsRefused) {
  Transfer t;
  StoredEntries huge = kTheirs;
  // The padding is 5 * 1024 * 1024 = 5,242,880 characters, well under the 10 MB named by the line
  // for files that are too large. The refusal therefore concerns the room in the store. The text
  // stays valid JSON, so it is not turned away as unreadable.
  huge.stats = R"({"streak":0,"best":0,"totalSessions":0,"pad":")" + std::string(5 * 1024 * 1024, 'x') + "\"}";
  t.pick(writeRecordsDocument(huge, 0));
  EXPECT_FALSE(t.transfer.importing());
  EXPECT_EQ(t.transfer.line(), "Not imported: the file's records would fill the space Quillby may store in.");
}

TEST(RecordsTransferTest, ReplaceStoresTheWaitingFileWhole) {
  Transfer t;
  t.pick(writeRecordsDocument(kTheirs, 0));
  ASSERT_TRUE(t.transfer.importing());
  const auto stored = t.transfer.replace();
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(*stored, kTheirs);
  EXPECT_EQ(t.stored(), kTheirs);
  // The journal entry has to end up empty: text left there would stand for a replace still to be
  // finished.
  EXPECT_EQ(t.store.disk.peek(std::string(kReplacingKey)), "");
  EXPECT_EQ(t.transfer.line(), "Records imported.");
  EXPECT_FALSE(t.transfer.importing());
  // The first replace used up the waiting file, so a second call has nothing to store and says so.
  EXPECT_EQ(t.transfer.replace().error(), ReplaceProblem::nothingWaiting);
}

// The file counts as the whole set of records: the user's 50 minutes are emptied, not kept beside
// the imported entries.
TEST(RecordsTransferTest, FileWithoutSettingsEmptiesTheUsersOwn) {
  Transfer t;
  t.store.disk.put("quillby-settings", R"({"focusMinutes":50})");
  StoredEntries noSettings = kTheirs;
  noSettings.settings.reset();
  t.pick(writeRecordsDocument(noSettings, 0));
  ASSERT_TRUE(t.transfer.replace().ok());
  EXPECT_EQ(t.store.disk.peek("quillby-settings"), "");
}

TEST(RecordsTransferTest, RefusedReplaceChangesNothing) {
  const struct {
    const char* name;
    bool failReads;
    ReplaceProblem problem;
    std::string line;
    // After a failed read the file goes on waiting, so replace() can be tried again without
    // choosing it anew. After a refused write it is dropped.
    bool stillWaiting;
  } cases[] = {
      {"unreadable", true, ReplaceProblem::unreadable,
       "Not imported: the stored records could not be read; nothing was changed.", true},
      {"refused", false, ReplaceProblem::notStored,
       "Not imported: the records could not be stored; nothing was changed.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transfer t;
    t.pick(writeRecordsDocument(kTheirs, 0));
    // Set after pick(), so the file has passed its checks and the failure falls inside replace().
    // Exactly one of the two flags is on in each case.
    t.store.disk.failReads = c.failReads;
    t.store.disk.failWrites = !c.failReads;
    const auto stored = t.transfer.replace();
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error(), c.problem);
    EXPECT_EQ(t.transfer.line(), c.line);
    EXPECT_EQ(t.transfer.importing().has_value(), c.stillWaiting);
    t.store.disk.failReads = false;
    EXPECT_EQ(t.stored(), kMine);
    if (c.problem == ReplaceProblem::notStored) {
      // None of the refused texts may be written again later.
      EXPECT_TRUE(t.store.forgotten.count("quillby-stats=" + kTheirs.stats));
      EXPECT_TRUE(t.store.forgotten.count("quillby-breed=ginger"));
      // The journal holds the new entries too, so its text has to be forgotten along with them;
      // written later, it would bring back the refused import as a whole.
      EXPECT_TRUE(t.store.forgotten.count(std::string(kReplacingKey) + "=" +
                                          replaceJournalText(entryList(kTheirs))));
    }
  }
}

TEST(RecordsTransferTest, CancelDropsTheWaitingFile) {
  Transfer t;
  t.pick(writeRecordsDocument(kTheirs, 0));
  t.changes = 0;
  t.transfer.cancel();
  EXPECT_FALSE(t.transfer.importing());
  EXPECT_EQ(t.transfer.line(), "");
  EXPECT_EQ(t.changes, 1);
  EXPECT_EQ(t.stored(), kMine);
}

// Each condition is tried in turn, and noteChange() is called afresh before every later try. The
// test therefore does not settle whether a change is still pending after a try that sent nothing.
TEST(RecordsTransferTest, BackupGoesOnceADayAfterAChange) {
  Transfer t;
  auto backups = [&t] { return t.shell.sentOfType("records-backup").size(); };
  t.transfer.sendBackupIfDue();
  EXPECT_EQ(backups(), 0u) << "nothing changed";
  t.shell.connected = false;
  t.transfer.noteChange();
  t.transfer.sendBackupIfDue();
  t.shell.connected = true;
  EXPECT_EQ(backups(), 0u) << "no shell listened";
  t.transfer.noteChange();
  t.store.disk.failReads = true;
  t.transfer.sendBackupIfDue();
  t.store.disk.failReads = false;
  EXPECT_EQ(backups(), 0u) << "the records could not be read";
  t.transfer.noteChange();
  t.transfer.sendBackupIfDue();
  ASSERT_EQ(backups(), 1u);
  // The message body is JSON whose "document" member is a string holding the whole records
  // document, the same text an export would offer at that wall clock time.
  const auto body = json::parse(t.shell.sentOfType("records-backup")[0].body);
  ASSERT_TRUE(body && body->find("document"));
  EXPECT_EQ(body->find("document")->asString(), writeRecordsDocument(kMine, t.wallClock.ms));
  t.transfer.noteChange();
  t.transfer.sendBackupIfDue();
  EXPECT_EQ(backups(), 1u) << "one a day";
  // From 10 o'clock on the 7th to 9 o'clock on the 8th is 23 hours, so the limit goes by calendar
  // date and not by 24 hours passed.
  t.clock.setLocalTime(CivilDate{2026, 3, 8}, 9);
  t.transfer.noteChange();
  t.transfer.sendBackupIfDue();
  EXPECT_EQ(backups(), 2u);
}

}  // namespace
}  // namespace quillby
