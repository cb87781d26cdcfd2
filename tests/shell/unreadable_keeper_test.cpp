#include "shell/records/unreadable_keeper.h"

#include "shell/records/backups.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/json.h"
#include "core/records.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path root = fs::temp_directory_path() / ("quillby-unreadable-" + std::to_string(::getpid()));
  TempFolder() {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~TempFolder() { fs::remove_all(root); }
};

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string backupWith(const std::string& care) {
  return writeRecordsDocument({.stats = R"({"streak":1,"best":1,"totalSessions":1})", .care = care, .breed = "snowy"},
                              0);
}

TEST(UnreadableKeeper, TheTextIsKeptWholeOnceForEachDamage) {
  TempFolder temp;
  const fs::path folder = temp.root / "unreadable";
  // Bytes that are no text at all are kept as they are.
  const std::string damaged = std::string("{\"dailyGoal\":3-\"x\":\xFF", 19) + std::string(1, '\0') + "}";
  const auto first = keepUnreadableText(folder, "quillby-care", "2026-03-07T100000", damaged);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(*first, (folder / "quillby-care-2026-03-07T100000.txt").string());
  EXPECT_EQ(read(*first), damaged);
  // The same damage found at a later start leaves the one file.
  EXPECT_EQ(keepUnreadableText(folder, "quillby-care", "2026-03-08T090000", damaged).valueOr(""), *first);
  // Another damage, or the same in the same second, gets a file of its own.
  const auto other = keepUnreadableText(folder, "quillby-care", "2026-03-07T100000", "[]");
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(*other, (folder / "quillby-care-2026-03-07T100000-2.txt").string());
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

  EXPECT_FALSE(keepUnreadableText(folder, "quillby-other", "2026-03-07T100000", "x").ok());
  // A file where the folder should be is named in the reason.
  write(temp.root / "blocked", "");
  const auto blocked = keepUnreadableText((temp.root / "blocked").string(), "quillby-care", "s", "x");
  ASSERT_FALSE(blocked.ok());
  EXPECT_NE(blocked.error().find("blocked"), std::string::npos);
}

TEST(UnreadableKeeper, TheNewestBackupWithAReadableVersionIsFound) {
  TempFolder temp;
  const fs::path backups = temp.root / "backups";
  fs::create_directories(backups);
  const std::string good = R"({"happiness":62,"lastEvaluatedDate":"2026-03-04"})";
  write(backups / "records-2026-03-04.json", backupWith(good));
  write(backups / "records-2026-03-05.json", backupWith(R"({"happiness":7,"lastEvaluatedDate":"2026-03-05"})"));
  // One that reads, but with a goal an import refuses.
  write(backups / "records-2026-03-06.json", backupWith(R"({"dailyGoal":"3"})"));
  // Newer ones whose care record is damaged, empty, or that are no backup.
  write(backups / "records-2026-03-10.json", backupWith("{\"happiness\":62-"));
  write(backups / "records-2026-03-07.json", backupWith(""));
  write(backups / "records-2026-03-08.json", "not json");
  write(backups / "records-2026-02-30.json", backupWith(good));
  fs::create_directory(backups / "records-2026-03-09.json");

  const auto found = newestReadableBackup(backups.string(), "quillby-care");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->date, "2026-03-05");
  EXPECT_EQ(found->document, read(backups / "records-2026-03-05.json"));
  // The settings are in none of them.
  EXPECT_FALSE(newestReadableBackup(backups.string(), "quillby-settings").has_value());
  EXPECT_FALSE(newestReadableBackup((temp.root / "none").string(), "quillby-care").has_value());
}

TEST(UnreadableKeeper, TheAnswerComesBackOnTheMainLoop) {
  TempFolder temp;
  fs::create_directories(temp.root / "backups");
  write(temp.root / "backups" / "records-2026-03-04.json", backupWith(R"({"happiness":62})"));
  std::string answer;
  UnreadableKeeper keeper((temp.root / "unreadable").string(), (temp.root / "backups").string(),
                          [&answer](const std::string& body) { answer = body; });
  keeper.keep("quillby-care", "{broken", "2026-03-07T100000");
  keeper.keep("quillby-nothing", "{broken", "2026-03-07T100000");
  while (answer.empty()) g_main_context_iteration(nullptr, TRUE);
  const auto body = page_messages::unreadable_kept::read(answer);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->key, "quillby-care");
  EXPECT_EQ(read(body->path), "{broken");
  EXPECT_EQ(body->error, "");
  EXPECT_EQ(body->backupDate, "2026-03-04");
  EXPECT_TRUE(checkRecordsDocument(body->backupDocument).ok());
}

// A record the page could not read goes into the day's backup as it was
// stored, beside the others.
TEST(UnreadableKeeper, ABackupCarriesAnEntryThatCouldNotBeReadWhole) {
  TempFolder temp;
  const fs::path path = temp.root / "backups";
  const std::string document = writeRecordsDocument({"{\"streak\":1-", "[", "snowy"}, 0);
  {
    DailyBackups backups{BackupFolder(path.string())};
    backups.offer("2026-03-07", document);
    while (backups.busy()) g_main_context_iteration(nullptr, TRUE);
  }
  EXPECT_EQ(read(path / "records-2026-03-07.json"), document);
}

}  // namespace
}  // namespace quillby
