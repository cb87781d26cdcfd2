/*
 * Exercises three layers that decide whether a page's writes have reached its SQLite store.
 * WriteWatch is driven by hand with a fake probe, so its states and delays are checked without
 * waiting. SqliteStoreProbe is run against a real WAL database in a temporary folder, with locks
 * and open transactions made through SQLite itself. StoreWriteWatcher is run with a probe of
 * atomics, because its reads happen off the main loop while its messages arrive on it. The flow
 * checked throughout is the same: a mark is announced with written(), then the store is looked at
 * until that mark is found, a failure is told or the wait ends.
 */
#include "shell/records/store_watch.h"

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillby {
namespace {

// Answers from plain fields that the test sets between looks. It has no locking, so it suits only
// tests that call WriteWatch directly on one thread.
class FakeProbe final : public StoreProbe {
 public:
  MarkState readMark(const std::string& mark) override {
    // Kept so that a test can check which mark was asked for, not just what came back.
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

// One row of a scripted run: the first three fields are fed to the probe before a look, and the
// last two are what that look must return. An empty againMs means no further look is wanted.
struct Look {
  MarkState state;
  bool locked;
  std::optional<std::uint64_t> free;
  std::optional<std::string> tell;
  std::optional<int> againMs;
};

// 1 GiB counts as room and 4096 bytes as a full disk; the two lie far apart, so the cases don't
// depend on the exact limit between them.
constexpr std::optional<std::uint64_t> kRoom = std::uint64_t{1} << 30;
constexpr std::optional<std::uint64_t> kFull = std::uint64_t{4096};
const std::optional<std::string> kQuiet;
// Messages are compared as whole strings, so a change in key order or spacing fails the tests too.
const std::string kLocked = R"({"failing":true,"cause":"locked"})";
const std::string kDiskFull = R"({"failing":true,"cause":"disk-full"})";
const std::string kUnknown = R"({"failing":true,"cause":"unknown"})";
const std::string kCleared = R"({"failing":false})";

// Looks run in order on one watch, so each row depends on those before it. A visible cause is told
// on the second look in a row, after 1500 + 1000 = 2500 ms of asked-for delay. With no cause to
// see, the delay doubles from 3000 to 24000 and "unknown" is told on the fifth look, after 1500 +
// 3000 + 6000 + 12000 + 24000 = 46500 ms. Once failing, looks come every 5000 ms, and a repeated
// cause stays quiet while a changed one is told at once.
TEST(WriteWatch, TellsAFailureOnlyOnceItLastsAndItsEndOnce) {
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
    FakeProbe probe;
    WriteWatch watch;
    // The return value is the delay in milliseconds before the first look; a watch that isn't
    // failing gives 1500.
    EXPECT_EQ(watch.written("1765929600000"), 1500);
    for (std::size_t i = 0; i < c.looks.size(); ++i) {
      SCOPED_TRACE(i);
      const Look& look = c.looks[i];
      probe.state = look.state;
      probe.locked = look.locked;
      probe.free = look.free;
      const WriteWatch::Step step = watch.look(probe);
      EXPECT_EQ(step.tell, look.tell);
      EXPECT_EQ(step.againMs, look.againMs);
      EXPECT_EQ(probe.lastMark, "1765929600000");
    }
  }
}

// A new mark replaces the old one without resetting the failure, so the end of the failure is
// still told, and on the strength of the new mark.
TEST(WriteWatch, AMarkWrittenWhileFailingIsTheOneLookedFor) {
  FakeProbe probe;
  WriteWatch watch;
  (void)watch.written("1");
  probe.state = MarkState::busy;
  (void)watch.look(probe);
  // The second busy look is the one that turns the suspicion into a told failure; the first is
  // quiet.
  ASSERT_EQ(watch.look(probe).tell, kLocked);
  // While failing, a new mark keeps the slower 5000 ms pace instead of the usual 1500.
  EXPECT_EQ(watch.written("2"), 5000);
  probe.state = MarkState::stored;
  EXPECT_EQ(watch.look(probe).tell, kCleared);
  EXPECT_EQ(probe.lastMark, "2");
  EXPECT_EQ(watch.failure(), WriteFailure::none);
}

// settled() needs both conditions: a stored mark isn't enough while the probe reports a
// transaction open.
TEST(WriteWatch, SettlesOnceTheLatestMarkIsOnDiskAndNoTransactionIsOpen) {
  FakeProbe probe;
  WriteWatch watch;
  EXPECT_TRUE(watch.settled(probe)) << "nothing written";
  (void)watch.written("1");
  probe.state = MarkState::missing;
  EXPECT_FALSE(watch.settled(probe));
  probe.state = MarkState::stored;
  probe.writing = true;
  EXPECT_FALSE(watch.settled(probe)) << "a transaction still open";
  probe.writing = false;
  EXPECT_TRUE(watch.settled(probe));
  // While writes fail, waiting would not bring them to the disk.
  (void)watch.written("2");
  probe.state = MarkState::busy;
  (void)watch.look(probe);
  (void)watch.look(probe);
  // Two busy looks have made the failure official, so settled() is true even though mark "2" was
  // never found.
  ASSERT_EQ(watch.failure(), WriteFailure::locked);
  EXPECT_TRUE(watch.settled(probe));
}

// A store laid out as WebKit lays it out, in a fresh folder.
struct StoreFile {
  std::string folder;
  std::string path;
  sqlite3* db = nullptr;

  StoreFile() {
    // Must be a writable array, since g_mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/store-watch-XXXXXX";
    folder = g_mkdtemp(pattern);
    path = folder + "/quillby_app_0.localstorage";
    sqlite3_open(path.c_str(), &db);
    // In WAL mode a reader sees the last commit while a writer has a transaction open; the
    // uncommitted-write checks rest on this.
    exec("PRAGMA journal_mode=WAL");
    // The conflict clause lets putMark insert the same key again: the new row replaces the old, so
    // one mark is held at a time.
    exec("CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL)");
  }
  ~StoreFile() {
    // Closed before the files are removed. SQLite may already have deleted the -wal and -shm
    // files, so failed removals are ignored; the folder can go only once it is empty.
    sqlite3_close_v2(db);
    for (const char* suffix : {"", "-wal", "-shm"}) (void)g_remove((path + suffix).c_str());
    (void)g_rmdir(folder.c_str());
  }
  // A failed ASSERT leaves only this function, so the caller carries on after the failure is
  // recorded.
  void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
  void putMark(const std::u16string& mark) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ItemTable VALUES ('quillby-write-mark', ?1)", -1, &statement, nullptr);
    // The value is the raw UTF-16 bytes without a terminator, two per character here: "7" takes 2
    // bytes and a 13-digit mark takes 26.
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
  EXPECT_EQ(probe.readMark("1765929600002"), MarkState::missing);
  EXPECT_FALSE(probe.lockedElsewhere()) << "a lock of this program's own is no other program's";
  EXPECT_TRUE(probe.freeBytes().has_value());
  // A write not yet committed is not on disk.
  store.exec("BEGIN IMMEDIATE");
  store.putMark(u"1765929600002");
  EXPECT_EQ(probe.readMark("1765929600002"), MarkState::missing);
  // The open transaction has already replaced this row, but the probe still reads the committed
  // one.
  EXPECT_EQ(probe.readMark("1765929600001"), MarkState::stored);
  store.exec("COMMIT");
  EXPECT_EQ(probe.readMark("1765929600002"), MarkState::stored);
}

TEST(SqliteStoreProbe, AStoreHeldShutReadsAsBusy) {
  StoreFile store;
  store.putMark(u"7");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(store.path.c_str(), &holder), SQLITE_OK);
  sqlite3_close_v2(store.db);
  // The fixture takes over the new connection, so exec() works on it and the destructor closes it.
  store.db = holder;
  // BEGIN EXCLUSIVE alone wouldn't keep readers out in WAL mode; exclusive locking mode does.
  store.exec("PRAGMA locking_mode=EXCLUSIVE");
  store.exec("BEGIN EXCLUSIVE");
  store.exec("SELECT count(*) FROM ItemTable");
  SqliteStoreProbe probe(store.path);
  EXPECT_EQ(probe.readMark("7"), MarkState::busy);
  store.exec("COMMIT");
}

// A probe read from the watcher's worker while the test changes it on the
// main loop; it notes the threads it was read on.
class SharedProbe final : public StoreProbe {
 public:
  MarkState readMark(const std::string&) override {
    noteThread();
    return state.load();
  }
  bool lockedElsewhere() override { return locked.load(); }
  bool writingHere() override {
    // Counted apart from reads, so a test can see that settling asked about transactions without
    // reading the mark.
    ++locksAsked;
    return writing.load();
  }
  std::optional<std::uint64_t> freeBytes() override { return kRoom; }

  std::atomic<MarkState> state{MarkState::stored};
  std::atomic<bool> locked{false};
  std::atomic<bool> writing{false};
  std::atomic<int> reads{0};
  std::atomic<int> locksAsked{0};
  std::atomic<bool> readOnMainThread{false};

 private:
  void noteThread() {
    ++reads;
    // True for the thread that holds the default context, as the main thread does while it turns
    // the loop. The flag is never cleared, so one such read is enough to show up at the end.
    if (g_main_context_is_owner(g_main_context_default())) readOnMainThread = true;
  }
};

// Runs `step` on the main loop `ms` from now.
void later(int ms, std::function<void()>* step) {
  // Only the pointer is handed over, so the function must outlive the timeout. G_SOURCE_REMOVE
  // makes it run once.
  g_timeout_add(static_cast<guint>(ms), [](gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
  }, step);
}

// Turns the main loop until `done`, for at most a minute.
void turnUntil(const std::function<bool()>& done) {
  const gint64 deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) {
    // The iteration doesn't block, so the condition and deadline are checked again even when no
    // event comes; the 1 ms sleep avoids a busy spin. Running out of time isn't reported, so
    // callers must check the result themselves.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

TEST(StoreWriteWatcher, ReadsTheStoreOffTheMainLoopAndTellsTheFailureOnIt) {
  auto owned = std::make_unique<SharedProbe>();
  // Taken before ownership moves to the watcher, so the test can still steer and inspect the
  // probe.
  SharedProbe& probe = *owned;
  probe.state = MarkState::busy;
  std::vector<std::string> told;
  bool toldOnMainThread = true;
  StoreWriteWatcher watcher(std::move(owned), [&](const std::string& body) {
    told.push_back(body);
    toldOnMainThread = toldOnMainThread && g_main_context_is_owner(g_main_context_default());
  });
  watcher.written("1");
  turnUntil([&] { return !told.empty(); });
  // Checks for exactly one message, and also fails if turnUntil gave up with none.
  ASSERT_EQ(told, std::vector<std::string>{kLocked});
  EXPECT_TRUE(toldOnMainThread);
  EXPECT_GE(probe.reads.load(), 2) << "seen once, then confirmed";
  EXPECT_FALSE(probe.readOnMainThread.load());
}

// At the end of the program the watcher waits for the page's latest mark,
// while the main loop goes on: here the loop itself brings the mark.
TEST(StoreWriteWatcher, SettlingWaitsForTheMarkWhileTheLoopTurns) {
  const struct {
    const char* name;
    bool written;
    bool writing;  // a transaction stays open until the mark comes
  } cases[] = {
      {"a mark on its way", true, false},
      {"a mark on its way, its transaction open", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto owned = std::make_unique<SharedProbe>();
    SharedProbe& probe = *owned;
    StoreWriteWatcher watcher(std::move(owned), [](const std::string&) {});
    probe.state = MarkState::missing;
    probe.writing = c.writing;
    if (c.written) watcher.written("1");
    bool committed = false;
    std::function<void()> commit = [&] {
      probe.state = MarkState::stored;
      probe.writing = false;
      committed = true;
    };
    // Fires only if settle() turns the main loop; a settle() that blocked it would run to its
    // limit with the mark still missing.
    later(100, &commit);
    // The 60 s limit is far beyond the 100 ms timer, so an early return points to the mark and not
    // to the time running out.
    watcher.settle(60 * 1000);
    EXPECT_TRUE(committed) << "settle returned before the mark came";
    EXPECT_FALSE(probe.readOnMainThread.load());
  }
}

// The first row can settle at once; the other two can't settle by themselves, so they return only
// because the 300 ms limit ends the wait.
TEST(StoreWriteWatcher, SettlingEndsOnceSettledOrByItsTime) {
  const struct {
    const char* name;
    bool written;
    MarkState state;
    bool writing;
    bool markRead;  // a store nothing was written to is never opened
  } cases[] = {
      {"nothing written", false, MarkState::missing, false, false},
      {"a mark that never comes", true, MarkState::missing, false, true},
      {"a transaction that stays open", false, MarkState::stored, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto owned = std::make_unique<SharedProbe>();
    SharedProbe& probe = *owned;
    StoreWriteWatcher watcher(std::move(owned), [](const std::string&) {});
    probe.state = c.state;
    probe.writing = c.writing;
    if (c.written) watcher.written("1");
    watcher.settle(300);
    EXPECT_EQ(probe.reads.load() > 0, c.markRead);
    // Shows that the probe was consulted in every row: where the mark isn't read, the count must
    // come from writingHere().
    EXPECT_GE(probe.locksAsked.load() + probe.reads.load(), 1);
  }
}

}  // namespace
}  // namespace quillby
