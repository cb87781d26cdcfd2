/*
 * Exercises the file that carries records a run could not save over to the next start, against a
 * real SQLite store in a temporary folder. Each case prepares the store, reserves room, keeps a
 * document and takes it back, in that order; the result is then read from the store's journal
 * entry and from the files left in the data folder. storeEntry and storedEntry reach the store
 * directly, so what they see does not depend on the code under test.
 */
#include "shell/records/unsaved_records.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/records.h"
#include "core/records_journal.h"
#include "shell/records/store_check.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// The process id keeps test programs running side by side apart; the folder is emptied first in
// case an earlier run left one behind.
struct TempFolder {
  fs::path root = fs::temp_directory_path() / ("quillby-unsaved-" + std::to_string(::getpid()));
  TempFolder() {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~TempFolder() { fs::remove_all(root); }
};

// Stores an entry as WebKit does: the key as text, the value as UTF-16.
void storeEntry(const fs::path& store, const std::string& key, const std::string& value) {
  // SQLite creates a missing database file but not its folder.
  fs::create_directories(store.parent_path());
  sqlite3* db = nullptr;
  sqlite3_open(store.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE PRIMARY KEY NOT NULL ON "
               "CONFLICT FAIL, value BLOB NOT NULL ON CONFLICT FAIL)",
               nullptr, nullptr, nullptr);
  // Counts UTF-16 units, not bytes, hence the doubling at the bind: "snowy" is 5 units and 10
  // bytes.
  glong units = 0;
  g_autofree gunichar2* text = g_utf8_to_utf16(value.c_str(), -1, nullptr, &units, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO ItemTable VALUES (?, ?)", -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_blob(statement, 2, text, static_cast<int>(units * 2), SQLITE_TRANSIENT);
  sqlite3_step(statement);
  // The statement must go first: sqlite3_close refuses a connection that still has one.
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

// Gives an empty string when the key or the whole table is absent, which is how the set-aside case
// finds no journal.
std::string storedEntry(const fs::path& store, const std::string& key) {
  sqlite3* db = nullptr;
  sqlite3_open(store.c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM ItemTable WHERE key = ?", -1, &statement, nullptr);
  sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  std::string text;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* units = static_cast<const gunichar2*>(sqlite3_column_blob(statement, 0));
    // The blob belongs to the statement, so it is converted before the finalize below.
    g_autofree char* utf8 = g_utf16_to_utf8(units, sqlite3_column_bytes(statement, 0) / 2, nullptr, nullptr, nullptr);
    text = utf8 ? utf8 : "";
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return text;
}

const StoredEntries kUnsaved{R"({"streak":1,"best":3,"totalSessions":12})", "", "tabby"};

// The records a run could not save, kept at its end and taken back at the
// next start through the replace journal, which the page finishes before it
// reads anything.
TEST(UnsavedRecords, KeptAtTheEndAndTakenBackThroughTheJournal) {
  const struct {
    const char* name;
    // What the store holds before the start.
    std::function<void(const fs::path& store)> setUp;
    std::string document;
    UnsavedTakeBack expected;
    // The journal the store holds after it.
    std::string journal;
    bool fileStays;
  } cases[] = {
      {"a store with records", [](const fs::path& s) { storeEntry(s, "quillby-breed", "snowy"); },
       writeRecordsDocument(kUnsaved, 0), UnsavedTakeBack::takenBack, replaceJournalText(entryList(kUnsaved)), false},
      {"no store yet", [](const fs::path&) {}, writeRecordsDocument(kUnsaved, 0), UnsavedTakeBack::takenBack,
       replaceJournalText(entryList(kUnsaved)), false},
      {"a replace of the page's own waits",
       [](const fs::path& s) { storeEntry(s, std::string(kReplacingKey), "[\"theirs\"]"); },
       writeRecordsDocument(kUnsaved, 0), UnsavedTakeBack::waits, "[\"theirs\"]", true},
      {"no records document", [](const fs::path& s) { storeEntry(s, "quillby-breed", "snowy"); }, "{\"half\":",
       UnsavedTakeBack::setAside, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const std::string data = temp.root.string();
    const fs::path store = temp.root / kStoreFolderName / kStoreFileName;
    c.setUp(store);
    ASSERT_TRUE(reserveUnsavedRoom(data).ok());
    ASSERT_TRUE(keepUnsavedRecords(data, c.document).ok());
    EXPECT_FALSE(fs::exists(temp.root / kUnsavedReserveFileName)) << "its room was used";
    const Result<UnsavedTakeBack, std::string> taken = takeBackUnsavedRecords(data);
    ASSERT_TRUE(taken.ok()) << taken.error();
    EXPECT_EQ(*taken, c.expected);
    EXPECT_EQ(storedEntry(store, std::string(kReplacingKey)), c.journal);
    EXPECT_EQ(fs::exists(temp.root / kUnsavedRecordsFileName), c.fileStays);
    if (!c.fileStays) {
      // The iterator below throws on a missing folder, so the test stops here first. Its first
      // entry is enough, since the folder is new for each case.
      ASSERT_TRUE(fs::exists(temp.root / kSetAsideFolderName));
      const auto aside = fs::directory_iterator(temp.root / kSetAsideFolderName)->path() / kUnsavedRecordsFileName;
      std::ifstream in(aside);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.document) << "kept aside whole";
    }
    // A second start finds nothing once the file has moved, but waits again while the page's own
    // journal is still there. An error is turned into setAside, which no row expects here, so it
    // fails the check.
    EXPECT_EQ(takeBackUnsavedRecords(data).valueOr(UnsavedTakeBack::setAside),
              c.fileStays ? UnsavedTakeBack::waits : UnsavedTakeBack::none);
  }
}

}  // namespace
}  // namespace quillby
