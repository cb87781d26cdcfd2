/*
 * Checks how WriteWatch follows a write until it is on disk, and how SqliteStoreProbe reads the
 * state of a store. The WriteWatch tests put a settable FakeProbe under the watch: written() names
 * the mark to look for and returns the wait before the first look, then look() asks the probe and
 * returns what to tell and when to look again. No time passes in these tests, since the waits are
 * only returned numbers. The probe tests run against a real SQLite file in WAL mode.
 */
#include "shell/records/store_watch.h"

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace quillby {
namespace {

// Answers from plain fields, so a test can change the store's state between two looks. lastMark
// keeps the mark last asked for, which shows which write the watch is following.
class FakeProbe final : public StoreProbe {
 public:
  MarkState readMark(const std::string& mark) override {
    lastMark = mark;
    return state;
  }
  bool lockedElsewhere() override { return locked; }
  bool writingHere() override { return writing; }
  std::optional<std::uint64_t> freeBytes() override { return free; }

  MarkState state = MarkState::stored;
  bool locked = false;
  bool writing = false;
  std::optional<std::uint64_t> free = std::uint64_t{1} << 30;
  std::string lastMark;
};

// One turn of a case: the first three fields are set on the probe before the look, the last two
// are the step expected back. An empty tell means that nothing is reported, an empty againMs that
// no further look is wanted.
struct Look {
  MarkState state;
  bool locked;
  std::optional<std::uint64_t> free;
  std::optional<std::string> tell;
  std::optional<int> againMs;
};

constexpr std::optional<std::uint64_t> kRoom = std::uint64_t{1} << 30;
// Some bytes are left here: the watch has to take 4096 free bytes as a full disk already.
constexpr std::optional<std::uint64_t> kFull = std::uint64_t{4096};
const std::optional<std::string> kQuiet;
const std::string kLocked = R"({"failing":true,"cause":"locked"})";
const std::string kDiskFull = R"({"failing":true,"cause":"disk-full"})";
const std::string kUnknown = R"({"failing":true,"cause":"unknown"})";
const std::string kCleared = R"({"failing":false})";

TEST(WriteWatch, TellsAFailureOnlyOnceItLastsAndItsEndOnce) {
  // Without a visible cause the waits double, 3000, 6000, 12000, 24000, and only the fifth look
  // tells a failure, as unknown. With a cause the first look stays quiet and asks for another
  // after 1000, and the second tells it. From then on the wait is 5000 and a cause is told again
  // only when it changes, as from disk-full to locked, where the busy store wins over the full
  // disk.
  const struct {
    const char* name;
    std::vector<Look> looks;
  } cases[] = {
      {"the mark on disk", {{MarkState::stored, false, kRoom, kQuiet, std::nullopt}}},
      {"a commit late on a loaded machine",
       {{MarkState::missing, false, kRoom, kQuiet, 3000},
        {MarkState::missing, false, kRoom, kQuiet, 6000},
        {MarkState::stored, false, kRoom, kQuiet, std::nullopt}}},
      {"a store busy for a moment",
       {{MarkState::busy, false, kRoom, kQuiet, 1000}, {MarkState::stored, false, kRoom, kQuiet, std::nullopt}}},
      {"a store held shut, then let go",
       {{MarkState::busy, false, kRoom, kQuiet, 1000},
        {MarkState::busy, false, kRoom, kLocked, 5000},
        {MarkState::busy, false, kRoom, kQuiet, 5000},
        {MarkState::missing, false, kRoom, kCleared, std::nullopt}}},
      {"the write lock held by another program",
       {{MarkState::missing, true, kRoom, kQuiet, 1000},
        {MarkState::missing, true, kRoom, kLocked, 5000},
        {MarkState::missing, false, kRoom, kCleared, std::nullopt}}},
      {"a full disk, then room",
       {{MarkState::missing, false, kFull, kQuiet, 1000},
        {MarkState::missing, false, kFull, kDiskFull, 5000},
        {MarkState::missing, false, kFull, kQuiet, 5000},
        {MarkState::missing, false, kRoom, kCleared, std::nullopt}}},
      {"a full disk, then a lock too",
       {{MarkState::missing, false, kFull, kQuiet, 1000},
        {MarkState::missing, false, kFull, kDiskFull, 5000},
        {MarkState::busy, false, kFull, kLocked, 5000},
        {MarkState::missing, false, kRoom, kCleared, std::nullopt}}},
      {"a mark that never comes, with no cause to see",
       {{MarkState::missing, false, kRoom, kQuiet, 3000},
        {MarkState::missing, false, kRoom, kQuiet, 6000},
        {MarkState::missing, false, kRoom, kQuiet, 12000},
        {MarkState::missing, false, kRoom, kQuiet, 24000},
        {MarkState::missing, false, kRoom, kUnknown, 5000},
        // The page is told to write everything again.
        {MarkState::missing, false, kRoom, kCleared, std::nullopt}}},
      {"free space unknown",
       {{MarkState::missing, false, std::nullopt, kQuiet, 3000},
        {MarkState::stored, false, std::nullopt, kQuiet, std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are fresh for each case, because a watch carries its failure and its progress from one
    // look to the next.
    FakeProbe probe;
    WriteWatch watch;
    EXPECT_EQ(watch.written("1765929600000"), 1500);
    for (std::size_t i = 0; i < c.looks.size(); ++i) {
      SCOPED_TRACE(i);
      const Look& look = c.looks[i];
      probe.state = look.state;
      probe.locked = look.locked;
      probe.free = look.free;
      const WriteWatch::Step step = watch.look(probe);
      // After a told failure, a look that finds no cause clears it even while the mark is still
      // missing, so the cleared message does not prove that this mark was stored.
      EXPECT_EQ(step.tell, look.tell);
      EXPECT_EQ(step.againMs, look.againMs);
      EXPECT_EQ(probe.lastMark, "1765929600000");
    }
  }
}

TEST(WriteWatch, AMarkWrittenWhileFailingIsTheOneLookedFor) {
  FakeProbe probe;
  WriteWatch watch;
  (void)watch.written("1");
  probe.state = MarkState::busy;
  (void)watch.look(probe);
  // The first busy look is quiet, so it takes this second one to bring the watch into the failing
  // state that the rest of the test needs.
  ASSERT_EQ(watch.look(probe).tell, kLocked);
  // A write made while failing keeps the failing pace of 5000 instead of the usual first wait of
  // 1500.
  EXPECT_EQ(watch.written("2"), 5000);
  probe.state = MarkState::stored;
  EXPECT_EQ(watch.look(probe).tell, kCleared);
  EXPECT_EQ(probe.lastMark, "2");
  EXPECT_EQ(watch.failure(), WriteFailure::none);
}

TEST(WriteWatch, SettlesOnceTheLatestMarkIsOnDiskAndNoTransactionIsOpen) {
  FakeProbe probe;
  WriteWatch watch;
  EXPECT_TRUE(watch.settled(probe)) << "nothing written";
  (void)watch.written("1");
  probe.state = MarkState::missing;
  EXPECT_FALSE(watch.settled(probe));
  probe.state = MarkState::stored;
  // The mark alone is not enough: it can read as stored while a later write is still open, so both
  // answers count.
  probe.writing = true;
  EXPECT_FALSE(watch.settled(probe)) << "a transaction still open";
  probe.writing = false;
  EXPECT_TRUE(watch.settled(probe));
  // While writes fail, waiting would not bring them to the disk.
  (void)watch.written("2");
  probe.state = MarkState::busy;
  (void)watch.look(probe);
  (void)watch.look(probe);
  ASSERT_EQ(watch.failure(), WriteFailure::locked);
  EXPECT_TRUE(watch.settled(probe));
}

// A store laid out as WebKit lays it out, in a fresh folder.
struct StoreFile {
  std::string folder;
  std::string path;
  sqlite3* db = nullptr;

  StoreFile() {
    // g_mkdtemp fills in the X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/store-watch-XXXXXX";
    folder = g_mkdtemp(pattern);
    path = folder + "/quillby_app_0.localstorage";
    sqlite3_open(path.c_str(), &db);
    // WAL lets another connection go on reading the last committed state while a write is open,
    // which the check of an uncommitted mark relies on.
    exec("PRAGMA journal_mode=WAL");
    // REPLACE on the unique key lets putMark() use a plain INSERT: a second mark takes the place
    // of the first.
    exec("CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL)");
  }
  ~StoreFile() {
    sqlite3_close_v2(db);
    // The connection is closed before its files go. SQLite may already have removed the -wal and
    // -shm files by then, so a failed removal is ignored.
    for (const char* suffix : {"", "-wal", "-shm"}) (void)g_remove((path + suffix).c_str());
    (void)g_rmdir(folder.c_str());
  }
  void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
  void putMark(const std::u16string& mark) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ItemTable VALUES ('quillby-write-mark', ?1)", -1, &statement, nullptr);
    // The value is the raw UTF-16 of the mark, two bytes for each unit: "7" takes 2 bytes and a
    // mark of thirteen digits 26. SQLITE_TRANSIENT makes SQLite take its own copy.
    sqlite3_bind_blob(statement, 1, mark.data(), static_cast<int>(mark.size() * 2), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
  }
};

TEST(SqliteStoreProbe, ReadsTheMarkAsWebKitStoresIt) {
  StoreFile store;
  SqliteStoreProbe probe(store.path);
  EXPECT_EQ(probe.readMark("1765929600001"), MarkState::missing);
  store.putMark(u"1765929600001");
  EXPECT_EQ(probe.readMark("1765929600001"), MarkState::stored);
  // The row exists but holds another mark, which counts as missing just as an absent row does.
  EXPECT_EQ(probe.readMark("1765929600002"), MarkState::missing);
  EXPECT_FALSE(probe.lockedElsewhere()) << "a lock of this program's own is no other program's";
  EXPECT_TRUE(probe.freeBytes().has_value());
  // A write not yet committed is not on disk.
  store.exec("BEGIN IMMEDIATE");
  store.putMark(u"1765929600002");
  EXPECT_EQ(probe.readMark("1765929600002"), MarkState::missing);
  EXPECT_EQ(probe.readMark("1765929600001"), MarkState::stored);
  store.exec("COMMIT");
  EXPECT_EQ(probe.readMark("1765929600002"), MarkState::stored);
}

TEST(SqliteStoreProbe, AStoreHeldShutReadsAsBusy) {
  StoreFile store;
  store.putMark(u"7");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(store.path.c_str(), &holder), SQLITE_OK);
  // The first connection has to go before the exclusive lock is asked for, since a WAL connection
  // in use keeps a shared lock on the file. The holder takes its place in store.db, so the
  // destructor closes it.
  sqlite3_close_v2(store.db);
  store.db = holder;
  // Set before the holder first reads the store, this mode makes the connection keep the file to
  // itself. Readers are then shut out too, which WAL would otherwise let in.
  store.exec("PRAGMA locking_mode=EXCLUSIVE");
  store.exec("BEGIN EXCLUSIVE");
  store.exec("SELECT count(*) FROM ItemTable");
  SqliteStoreProbe probe(store.path);
  EXPECT_EQ(probe.readMark("7"), MarkState::busy);
  store.exec("COMMIT");
}

}  // namespace
}  // namespace quillby
