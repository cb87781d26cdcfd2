#include "shell/backups.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace quillby {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path root = fs::temp_directory_path() / ("quillby-backups-" + std::to_string(::getpid()));
  TempFolder() {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~TempFolder() { fs::remove_all(root); }
};

std::string dayKey(int day) {
  char text[16];
  std::snprintf(text, sizeof text, "2026-03-%02d", day);
  return text;
}

// A document as large as years of daily use, so that writing it takes
// several chunks.
std::string documentFor(int day) {
  std::string doc = "{\"day\":" + std::to_string(day) + ",\"pad\":\"";
  doc.append(300 * 1024, static_cast<char>('a' + day % 26));
  return doc + "\"}";
}

// Every file in the folder with its content.
std::map<std::string, std::string> contents(const fs::path& folder) {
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
  BackupFolder folder((temp.root / "backups").string());
  for (int day = 1; day <= 14; ++day) {
    SCOPED_TRACE(day);
    EXPECT_EQ(folder.writeOnce(dayKey(day), documentFor(day)).kind, BackupOutcome::Kind::written);
    // A later change the same day keeps the day's first backup.
    EXPECT_EQ(folder.writeOnce(dayKey(day), "later").kind, BackupOutcome::Kind::alreadyThere);
  }
  auto files = contents(temp.root / "backups");
  ASSERT_EQ(files.size(), 14u);
  for (int day = 1; day <= 14; ++day) EXPECT_EQ(files[BackupFolder::fileName(dayKey(day))], documentFor(day));

  EXPECT_EQ(folder.writeOnce(dayKey(15), documentFor(15)).kind, BackupOutcome::Kind::written);
  files = contents(temp.root / "backups");
  EXPECT_EQ(files.size(), 14u);
  EXPECT_EQ(files.count("records-2026-03-01.json"), 0u);
  EXPECT_EQ(files["records-2026-03-15.json"], documentFor(15));
  EXPECT_EQ(files["records-2026-03-02.json"], documentFor(2));
}

TEST(Backups, FilesOfOtherNamesAreLeftAlone) {
  TempFolder temp;
  const fs::path path = temp.root / "backups";
  BackupFolder folder(path.string(), 2);
  fs::create_directories(path);
  std::ofstream(path / "my-notes.json") << "mine";
  std::ofstream(path / "records-old.json") << "mine too";
  for (int day = 1; day <= 4; ++day) folder.writeOnce(dayKey(day), documentFor(day));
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
  for (int killAt = 1; !finished; ++killAt) {
    SCOPED_TRACE(killAt);
    ASSERT_LT(killAt, 100) << "the write never finished";
    fs::remove_all(path);
    fs::create_directories(path);
    for (int day = 1; day <= 14; ++day) std::ofstream(path / BackupFolder::fileName(dayKey(day))) << documentFor(day);
    BackupFolder folder(path.string());
    // A stale temporary file from an earlier crash.
    std::ofstream(path / ".records-2026-03-14.tmp") << "torn";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int steps = 0;
      folder.writeOnce(dayKey(15), documentFor(15), [&](BackupStep) {
        if (++steps == killAt) ::kill(::getpid(), SIGKILL);
      });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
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
    if (finished) {
      EXPECT_TRUE(newThere);
      EXPECT_EQ(files.size(), 14u) << "a temporary file was left behind";
    }
  }
}

TEST(Backups, AnUnwritableFolderLogsOneLineAndGoesOn) {
  TempFolder temp;
  // A file where the folder should be: no write can succeed, even as root.
  std::ofstream(temp.root / "data") << "not a folder";
  DailyBackups backups(BackupFolder((temp.root / "data" / "backups").string()));
  testing::internal::CaptureStderr();
  backups.offer("2026-03-07", documentFor(7));
  backups.offer("2026-03-07", documentFor(7));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("backup"), std::string::npos) << log;
}

TEST(Backups, DailyBackupsWriteTheFirstOfferOfEachDay) {
  TempFolder temp;
  const fs::path path = temp.root / "backups";
  DailyBackups backups{BackupFolder(path.string())};
  backups.offer("2026-03-07", "first");
  backups.offer("2026-03-07", "second");
  backups.offer("2026-03-08", "next day");
  const auto files = contents(path);
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("records-2026-03-07.json"), "first");
  EXPECT_EQ(files.at("records-2026-03-08.json"), "next day");
}

}  // namespace
}  // namespace quillby
