/*
 * Exercises the day-by-day backup of the records document on a real folder under the system's
 * temporary directory. BackupFolder::writeOnce is called directly to check naming, pruning, a kill
 * half-way and links, while DailyBackups::offer is checked for its queue, its writer thread and
 * its log. A test prepares the folder, writes, then compares a map of file names to contents with
 * what it expects. With DailyBackups, settle() must run before the folder or the captured log is
 * read, because outcomes come back through the GLib main loop.
 */
#include "shell/records/backups.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>

#include "core/records.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// The process id keeps test programs running side by side apart. Within one process the path is
// the same for every instance, so two must not be alive at once: the second would wipe the first
// one's files.
struct TempFolder {
  fs::path root = fs::temp_directory_path() / ("quillby-backups-" + std::to_string(::getpid()));
  TempFolder() {
    // Process ids come round again, so a run that died without its destructor may have left a
    // folder of this name. Removing a path that is not there is no error.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~TempFolder() { fs::remove_all(root); }
};

// The day is padded to two digits, so 7 gives "2026-03-07" and the order of the names is the order
// of the dates. The ten characters and the closing null fit the buffer.
std::string dayKey(int day) {
  char text[16];
  std::snprintf(text, sizeof text, "2026-03-%02d", day);
  return text;
}

// A document as large as years of daily use, so that writing it takes
// several chunks.
std::string documentFor(int day) {
  std::string doc = "{\"day\":" + std::to_string(day) + ",\"pad\":\"";
  // The filler letter depends on the day, 'b' for day 1 and 'p' for day 15, so content mixed up
  // between two days fails the comparison as surely as a cut-off file does.
  doc.append(300 * 1024, static_cast<char>('a' + day % 26));
  return doc + "\"}";
}

// Every file in the folder with its content.
std::map<std::string, std::string> contents(const fs::path& folder) {
  // The iterator throws when the folder does not exist. Links are read through to their target,
  // and a subfolder shows up as an entry with empty text, since nothing can be read from it.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files[entry.path().filename().string()] = text.str();
  }
  return files;
}

TEST(Backups, OneFilePerDayAndTheFifteenthRemovesTheOldest) {
  TempFolder temp;
  // The "backups" folder is not created here, so the first write has to make it.
  BackupFolder folder((temp.root / "backups").string());
  for (int day = 1; day <= 14; ++day) {
    SCOPED_TRACE(day);
    EXPECT_EQ(folder.writeOnce(dayKey(day), documentFor(day)), BackupWritten::written);
    // A later change the same day keeps the day's first backup.
    EXPECT_EQ(folder.writeOnce(dayKey(day), "later"), BackupWritten::alreadyThere);
  }
  auto files = contents(temp.root / "backups");
  ASSERT_EQ(files.size(), 14u);
  // Indexing a map adds an empty entry for a missing name, which then fails the comparison instead
  // of throwing. The number of files is checked before this loop, as such entries would change it.
  for (int day = 1; day <= 14; ++day) EXPECT_EQ(files[BackupFolder::fileName(dayKey(day))], documentFor(day));

  // With fourteen files kept, the fifteenth pushes out day 1, and day 2 becomes the oldest.
  EXPECT_EQ(folder.writeOnce(dayKey(15), documentFor(15)), BackupWritten::written);
  files = contents(temp.root / "backups");
  EXPECT_EQ(files.size(), 14u);
  EXPECT_EQ(files.count("records-2026-03-01.json"), 0u);
  EXPECT_EQ(files["records-2026-03-15.json"], documentFor(15));
  EXPECT_EQ(files["records-2026-03-02.json"], documentFor(2));
}

TEST(Backups, FilesOfOtherNamesAreLeftAlone) {
  TempFolder temp;
  const fs::path path = temp.root / "backups";
  // Keeping two makes pruning start at the third day: of days 1 to 4, days 3 and 4 stay, which
  // with the two foreign files makes the four counted below.
  BackupFolder folder(path.string(), 2);
  fs::create_directories(path);
  std::ofstream(path / "my-notes.json") << "mine";
  // This name has the prefix and ending of a backup but no date between them, so matching on those
  // two alone would wrongly count it.
  std::ofstream(path / "records-old.json") << "mine too";
  for (int day = 1; day <= 4; ++day) EXPECT_TRUE(folder.writeOnce(dayKey(day), documentFor(day)).ok());
  const auto files = contents(path);
  EXPECT_EQ(files.size(), 4u);
  EXPECT_EQ(files.at("my-notes.json"), "mine");
  EXPECT_EQ(files.at("records-old.json"), "mine too");
  EXPECT_EQ(files.count("records-2026-03-04.json"), 1u);
  EXPECT_EQ(files.count("records-2026-03-03.json"), 1u);
}

// The writer is killed at every step of a backup in turn, each time in a
// folder holding a full set of older backups: what is left is always every
// older file whole, plus at most the new one, whole, in place of the oldest.
TEST(Backups, AKillAtAnyMomentLeavesEveryOlderFileWhole) {
  TempFolder temp;
  const fs::path path = temp.root / "backups";
  bool finished = false;
  // The child dies at its killAt-th step. Once killAt is larger than the number of steps, the
  // child runs to its end and the loop stops; with five steps, runs 1 to 5 would be killed and run
  // 6 would finish.
  for (int killAt = 1; !finished; ++killAt) {
    SCOPED_TRACE(killAt);
    // Bounds the loop in case no child ever gets to its normal exit.
    ASSERT_LT(killAt, 100) << "the write never finished";
    // The run before may have added the new file, dropped the oldest or left a temporary one, so
    // each run starts from a fresh set.
    fs::remove_all(path);
    fs::create_directories(path);
    for (int day = 1; day <= 14; ++day) std::ofstream(path / BackupFolder::fileName(dayKey(day))) << documentFor(day);
    BackupFolder folder(path.string());
    // A stale temporary file from an earlier crash.
    std::ofstream(path / ".records-2026-03-14.tmp") << "torn";

    // A separate process is needed because the kill must end the writer as a crash would, without
    // destructors or clean-up, while the test lives on to look at the folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has to leave through _exit: returning from here would run TempFolder's destructor
    // and delete the folder the parent is about to read, and would carry on with the tests in a
    // second process.
    if (child == 0) {
      int steps = 0;
      // What the write left is read from the folder, killed or not.
      (void)folder.writeOnce(dayKey(15), documentFor(15), [&](BackupStep) {
        // SIGKILL cannot be caught or put off, so nothing after this step runs in the child.
        if (++steps == killAt) ::kill(::getpid(), SIGKILL);
      });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that was killed has not exited in this sense, so this turns true just for the run in
    // which no step was hit. The assertion below rejects death by another signal, such as a crash
    // of the writer itself.
    finished = WIFEXITED(status);
    if (!finished) {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    const auto files = contents(path);
    const bool newThere = files.count("records-2026-03-15.json") == 1;
    for (int day = 1; day <= 15; ++day) {
      const std::string name = BackupFolder::fileName(dayKey(day));
      auto file = files.find(name);
      if (file != files.end()) {
        EXPECT_EQ(file->second, documentFor(day)) << name << " is torn";
      } else if (day != 15) {
        // Only the oldest may go, and only once the new file is in place.
        EXPECT_TRUE(day == 1 && newThere) << name << " is missing";
      }
    }
    // A write that ran through must leave days 2 to 15 and nothing else, fourteen files. The stale
    // temporary file planted for day 14 would make a fifteenth, so it has to be gone too. After a
    // kill, a leftover temporary file is accepted.
    if (finished) {
      EXPECT_TRUE(newThere);
      EXPECT_EQ(files.size(), 14u) << "a temporary file was left behind";
    }
  }
}

// A records document as the page sends it.
std::string recordsFor(int day) {
  // The number ends up as totalSessions, which makes the documents differ and shows which offer
  // was written; it need not match the date of the offer.
  return writeRecordsDocument({R"({"streak":0,"best":1,"totalSessions":)" + std::to_string(day) + "}", "", "snowy"},
                              0);
}

// Runs the main loop until the backups have taken every outcome.
void settle(DailyBackups& backups) {
  while (backups.busy()) g_main_context_iteration(nullptr, TRUE);
}

TEST(Backups, AnUnwritableFolderLogsOneLineAndGoesOn) {
  TempFolder temp;
  // A file where the folder should be: no write can succeed, even as root.
  std::ofstream(temp.root / "data") << "not a folder";
  DailyBackups backups(BackupFolder((temp.root / "data" / "backups").string()));
  // Capturing starts before the first offer and ends after the second has settled, so the count
  // below covers both attempts.
  testing::internal::CaptureStderr();
  backups.offer("2026-03-07", recordsFor(7));
  settle(backups);
  // The same day is offered again after its write has failed; it must not add a second line to the
  // log.
  backups.offer("2026-03-07", recordsFor(7));
  settle(backups);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("backup"), std::string::npos) << log;
}

TEST(Backups, DailyBackupsWriteTheFirstOfferOfEachDay) {
  TempFolder temp;
  const fs::path path = temp.root / "backups";
  DailyBackups backups{BackupFolder(path.string())};
  // The three offers are made without running the loop in between. The second one bears a date
  // already offered, so document 1 stands for the 7th and document 3 for the 8th.
  backups.offer("2026-03-07", recordsFor(1));
  backups.offer("2026-03-07", recordsFor(2));
  backups.offer("2026-03-08", recordsFor(3));
  settle(backups);
  const auto files = contents(path);
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("records-2026-03-07.json"), recordsFor(1));
  EXPECT_EQ(files.at("records-2026-03-08.json"), recordsFor(3));
}

// The caller's loop goes on while the file is written: the write is held
// half-way until the test lets it go, and offers made meanwhile wait for it.
TEST(Backups, TheWriteRunsOffTheCallersThreadAndItsOutcomeComesBackOnItsLoop) {
  // Each case lists the offers made while the first write is held, and the whole content of the
  // folder once everything has been written.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> offersWhileHeld;
    std::map<std::string, std::string> written;
  } cases[] = {
      {"a later offer the same day is ignored",
       {{"2026-03-07", recordsFor(2)}},
       {{"records-2026-03-07.json", recordsFor(1)}}},
      {"the next day's offer is written after it",
       {{"2026-03-07", recordsFor(2)}, {"2026-03-08", recordsFor(3)}},
       {{"records-2026-03-07.json", recordsFor(1)}, {"records-2026-03-08.json", recordsFor(3)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const fs::path path = temp.root / "backups";
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::thread::id> writer;
    bool held = false;
    // The hook refers to the promises and the flag above, so they are declared first and outlive
    // the object that calls it.
    DailyBackups backups{BackupFolder(path.string()), [&, released](BackupStep step) {
                           // Just the first temporary file is held. A next day's write comes
                           // through here again and must pass, since setting the writer promise a
                           // second time would throw.
                           if (step != BackupStep::tempOpened || held) return;
                           held = true;
                           writer.set_value(std::this_thread::get_id());
                           released.wait();
                         }};
    backups.offer("2026-03-07", recordsFor(1));
    // Waits until the writer has opened its temporary file, so the checks below run while the
    // write is under way. If the write ran on this thread, the test would hang here or in the
    // offer rather than fail.
    const std::thread::id writerThread = writer.get_future().get();
    EXPECT_NE(writerThread, std::this_thread::get_id());
    EXPECT_TRUE(backups.busy());
    for (const auto& [date, document] : c.offersWhileHeld) backups.offer(date, document);
    // The temporary file is open at this point, but the day's own name must not be visible before
    // the content is complete.
    EXPECT_FALSE(fs::exists(path / "records-2026-03-07.json"));
    // The release has to come before settle(), which would otherwise wait for a writer that is
    // itself waiting.
    release.set_value();
    settle(backups);
    // Comparing the whole folder also shows that no temporary file stayed behind.
    EXPECT_EQ(contents(path), c.written);
  }
}

TEST(Backups, OnlyARecordsDocumentTakesTheDaysSlot) {
  // The four documents fail in different ways: no JSON, JSON without the records format, a real
  // document cut after 40 characters, and a text one byte over the size limit.
  const struct {
    const char* name;
    std::string document;
  } cases[] = {
      {"any text", "hello"},
      {"JSON of another kind", R"({"format":"other"})"},
      {"cut short", recordsFor(1).substr(0, 40)},
      {"too large", std::string(kMaxBackupBytes + 1, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const fs::path path = temp.root / "backups";
    DailyBackups backups{BackupFolder(path.string())};
    testing::internal::CaptureStderr();
    backups.offer("2026-03-07", c.document);
    settle(backups);
    const std::string log = testing::internal::GetCapturedStderr();
    // A refused document is reported with a single line, not dropped in silence.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_FALSE(fs::exists(path / "records-2026-03-07.json"));
    // The same date is offered again, now with a proper document. It can be written just because
    // the refused one did not use up the day.
    backups.offer("2026-03-07", recordsFor(7));
    settle(backups);
    EXPECT_EQ(contents(path).at("records-2026-03-07.json"), recordsFor(7));
  }
}

// Names and kinds of file the folder may hold besides the program's own
// backups, and what a day's write leaves of them.
TEST(Backups, OnlyTheProgramsOwnFilesAreCountedOrRemoved) {
  TempFolder temp;
  const fs::path path = temp.root / "backups";
  const fs::path outside = temp.root / "outside";
  fs::create_directories(path);
  fs::create_directories(outside);
  std::ofstream(outside / "precious") << "keep";
  // The two impossible dates sort after and before every real one. If they were counted, the first
  // would hold one of the two places and the second would be the first to be removed.
  std::ofstream(path / "records-9999-99-99.json") << "not a date";
  std::ofstream(path / "records-0000-00-00.json") << "not a date either";
  // A temporary file without a date in its name belongs to the user, so the clearing of stale
  // temporary files has to pass it by.
  std::ofstream(path / ".records-mine.tmp") << "mine";
  // This folder and the link after it carry proper dates older than the March files. Pruning by
  // name alone would pick them first.
  fs::create_directory(path / "records-2026-01-01.json");
  fs::create_symlink(outside / "precious", path / "records-2026-01-02.json");
  for (int day = 1; day <= 3; ++day) std::ofstream(path / BackupFolder::fileName(dayKey(day))) << day;
  BackupFolder folder(path.string(), 2);
  // Of the plain dated files 1, 2, 3 and 7, the limit of two keeps 3 and 7.
  EXPECT_EQ(folder.writeOnce(dayKey(7), "seventh"), BackupWritten::written);
  const std::map<std::string, std::string> left = {
      {".records-mine.tmp", "mine"},
      {"records-0000-00-00.json", "not a date either"},
      {"records-9999-99-99.json", "not a date"},
      {"records-2026-01-02.json", "keep"},
      {"records-2026-03-03.json", "3"},
      {"records-2026-03-07.json", "seventh"},
  };
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(path)) {
    // Here contents() would list the subfolder as an empty file, so folders are skipped and
    // checked on their own below. symlink_status looks at the entry itself and not at what a link
    // points to.
    if (fs::is_directory(fs::symlink_status(entry.path()))) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    found[entry.path().filename().string()] = text.str();
  }
  EXPECT_EQ(found, left);
  EXPECT_TRUE(fs::is_directory(path / "records-2026-01-01.json"));
  EXPECT_EQ(contents(outside).at("precious"), "keep");
}

TEST(Backups, TheDaysBackupStaysWhateverDatesTheOthersBear) {
  TempFolder temp;
  const fs::path path = temp.root / "backups";
  fs::create_directories(path);
  // A clock set wrong once wrote backups dated after today.
  for (int month = 4; month <= 12; ++month) {
    // Months 4 to 9 need the leading zero, as in "records-2026-04-01.json"; without it the name
    // would hold no proper date.
    std::ofstream(path / ("records-2026-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "-01.json"))
        << month;
  }
  BackupFolder folder(path.string(), 3);
  // Today's file is the oldest of ten by date, so removing the oldest without exception would
  // delete what was just written. It has to stay, next to the two latest others, November and
  // December.
  EXPECT_EQ(folder.writeOnce(dayKey(7), "today"), BackupWritten::written);
  const auto files = contents(path);
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(files.at("records-2026-03-07.json"), "today");
  EXPECT_EQ(files.count("records-2026-12-01.json"), 1u);
  EXPECT_EQ(files.count("records-2026-11-01.json"), 1u);
}

TEST(Backups, NothingIsWrittenOrRemovedThroughALink) {
  const struct {
    const char* name;
    // Plants the link; `outside` is a folder outside the data folder.
    void (*plant)(const fs::path& backups, const fs::path& outside);
  } cases[] = {
      {"the folder is a link",
       [](const fs::path& backups, const fs::path& outside) {
         // Just the parent is made, because the link itself has to take the name of the backup
         // folder.
         fs::create_directories(backups.parent_path());
         fs::create_directory_symlink(outside, backups);
       }},
      {"the temporary file is a link",
       [](const fs::path& backups, const fs::path& outside) {
         fs::create_directories(backups);
         // Opening the temporary name in the ordinary way would follow this link and overwrite the
         // target outside.
         fs::create_symlink(outside / "target", backups / ".records-2026-03-07.tmp");
       }},
      {"the day's name is a dangling link",
       [](const fs::path& backups, const fs::path& outside) {
         fs::create_directories(backups);
         // The target does not exist, so a check that follows links reports the day's name as
         // free, and a write through it would create a file outside.
         fs::create_symlink(outside / "absent", backups / "records-2026-03-07.json");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const fs::path backups = temp.root / "data" / "backups";
    const fs::path outside = temp.root / "elsewhere";
    fs::create_directories(outside);
    std::ofstream(outside / "target") << "theirs";
    // The outside folder is filled with names like the program's own, dated files and a dated
    // temporary file among them. With one backup to keep, pruning or clearing through a linked
    // folder would delete some of them.
    std::ofstream(outside / ".records-mine.tmp") << "mine";
    std::ofstream(outside / ".records-2026-03-01.tmp") << "also mine";
    for (int day = 1; day <= 3; ++day) std::ofstream(outside / BackupFolder::fileName(dayKey(day))) << day;
    const auto before = contents(outside);
    c.plant(backups, outside);
    BackupFolder folder(backups.string(), 1);
    (void)folder.writeOnce(dayKey(7), "written");
    // The outcome of the write is left open. What counts is that the outside folder has no file
    // added, changed or removed.
    EXPECT_EQ(contents(outside), before);
  }
}

}  // namespace
}  // namespace quillby
