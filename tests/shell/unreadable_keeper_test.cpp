#include "shell/records/unreadable_keeper.h"

#include "shell/records/backups.h"
#include "shell/records/store_check.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>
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

// A start copy of the store as WebKit writes it: each value as UTF-16
// code units, little-endian; taken at noon of `date`, local time.
void writeCopy(const fs::path& path, const std::string& care, const std::string& date) {
  fs::create_directories(path.parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE PRIMARY KEY NOT NULL, "
                         "value BLOB NOT NULL)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO ItemTable VALUES (?, ?)", -1, &insert, nullptr), SQLITE_OK);
  const std::pair<std::string, std::string> entries[] = {{"quillby-care", care}, {"quillby-breed", "snowy"}};
  for (const auto& [key, value] : entries) {
    std::string units;
    for (const char c : value) units += std::string{c, '\0'};
    sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, units.data(), static_cast<int>(units.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  g_autoptr(GTimeZone) zone = g_time_zone_new_local();
  int y = 0, m = 0, d = 0;
  ASSERT_EQ(std::sscanf(date.c_str(), "%d-%d-%d", &y, &m, &d), 3);
  g_autoptr(GDateTime) noon = g_date_time_new(zone, y, m, d, 12, 0, 0);
  const struct timeval times[2] = {{g_date_time_to_unix(noon), 0}, {g_date_time_to_unix(noon), 0}};
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// The bytes and names of every file in a folder, to see that reading
// changed nothing and left nothing beside the copies.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  std::map<std::string, std::string> out;
  if (!fs::exists(folder)) return out;
  for (const auto& entry : fs::directory_iterator(folder)) out[entry.path().filename().string()] = read(entry.path());
  return out;
}

TEST(UnreadableKeeper, AStoreCopyIsOfferedWhereNoBackupOfItsDayOrLaterHoldsTheRecord) {
  const std::string good = R"({"happiness":62,"lastEvaluatedDate":"2026-03-04"})";
  const std::string older = R"({"happiness":7,"lastEvaluatedDate":"2026-03-02"})";
  const std::string damaged = "{\"happiness\":62-";
  const std::string copyName = kStoreFileName;
  const std::string previous = copyName + kPreviousCopySuffix;
  const std::string earlier = copyName + kEarlierCopySuffix;
  struct Copy {
    std::string name;
    std::string care;
    std::string date;
  };
  struct Backup {
    std::string date;
    std::string care;
  };
  using Source = ReadableVersion::Source;
  struct Case {
    const char* what;
    std::vector<Copy> copies;
    std::vector<Backup> backups;
    // Nothing found where the date is empty.
    Source source;
    std::string date;
    std::string care;
  } cases[] = {
      {"a copy holding it readable", {{copyName, good, "2026-03-05"}}, {}, Source::storeCopy, "2026-03-05", good},
      {"the newest copy holding it damaged: the one before",
       {{copyName, damaged, "2026-03-06"}, {previous, good, "2026-03-05"}, {earlier, older, "2026-03-03"}},
       {},
       Source::storeCopy,
       "2026-03-05",
       good},
      {"every copy holding it damaged", {{copyName, damaged, "2026-03-05"}}, {}, Source::backup, "", ""},
      {"no copy", {}, {}, Source::backup, "", ""},
      {"no copy, a backup", {}, {{"2026-03-01", older}}, Source::backup, "2026-03-01", older},
      {"a newer backup beats an older copy",
       {{copyName, older, "2026-03-02"}},
       {{"2026-03-04", good}},
       Source::backup,
       "2026-03-04",
       good},
      {"a backup of the copy's day beats it", {{copyName, older, "2026-03-04"}}, {{"2026-03-04", good}}, Source::backup,
       "2026-03-04", good},
      {"a newer copy beats an older backup",
       {{copyName, good, "2026-03-05"}},
       {{"2026-03-01", older}},
       Source::storeCopy,
       "2026-03-05",
       good},
      {"a newer copy beats a newer backup holding it damaged",
       {{copyName, good, "2026-03-05"}},
       {{"2026-03-01", older}, {"2026-03-06", damaged}},
       Source::storeCopy,
       "2026-03-05",
       good},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const fs::path copies = temp.root / kStoreCopyFolderName;
    const fs::path backups = temp.root / "backups";
    fs::create_directories(backups);
    for (const Copy& copy : c.copies) writeCopy(copies / copy.name, copy.care, copy.date);
    for (const Backup& backup : c.backups) {
      write(backups / ("records-" + backup.date + ".json"), backupWith(backup.care));
    }
    const auto before = filesIn(copies);

    const auto found = newestReadableVersion(backups.string(), temp.root.string(), "quillby-care");
    EXPECT_EQ(filesIn(copies), before);
    if (c.date.empty()) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->source, c.source);
    EXPECT_EQ(found->date, c.date);
    if (c.source == Source::storeCopy) {
      EXPECT_EQ(found->text, c.care);
    } else {
      const auto document = checkRecordsDocument(found->text);
      ASSERT_TRUE(document.ok());
      EXPECT_EQ(document->care, c.care);
    }
  }
}

TEST(UnreadableKeeper, TheAnswerComesBackOnTheMainLoop) {
  TempFolder temp;
  fs::create_directories(temp.root / "backups");
  write(temp.root / "backups" / "records-2026-03-04.json", backupWith(R"({"happiness":62})"));
  std::string answer;
  UnreadableKeeper keeper((temp.root / "unreadable").string(), (temp.root / "backups").string(), temp.root.string(),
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
