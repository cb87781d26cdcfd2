/*
 * Runs the check, copy and repair of the records against real SQLite files in a temporary folder.
 * Helpers write a store as WebKit would, then damage it, lock it or leave it with a journal, and
 * each test compares the reported fault with the expected one. Where a check must change nothing,
 * a snapshot of the files is taken after the setup and compared after the check. The order
 * matters, because opening a store through SQLite, as entriesOf does, can itself fold in or remove
 * a journal, so entries are read after the snapshots are compared. States that only a killed
 * writer leaves are made in a forked child.
 */
#include "shell/records/store_check.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillby {
namespace {

namespace fs = std::filesystem;

// Serves as both user and group id for the files and the child process that must not act as the
// superuser.
constexpr uid_t kNobody = 65534;

// Answers with one set figure whatever the path, so a full disk can be tested without filling one.
// nullopt passes on that there is no figure.
class FixedSpace final : public DiskSpace {
 public:
  explicit FixedSpace(std::optional<std::uint64_t> bytes) : m_bytes(bytes) {}
  std::optional<std::uint64_t> freeBytes(const std::string&) override { return m_bytes; }

 private:
  std::optional<std::uint64_t> m_bytes;
};

struct Closer {
  // Closing the last connection to a WAL store folds its journal into the store and deletes it. So
  // wherever a Connection ends here, the store is left as a single whole file, and a leftover
  // journal has to be made another way, as leaveJournal does.
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

// Creates the file when it is missing. A failed open is not reported here and shows up at the
// first statement instead.
Connection connect(const fs::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  return Connection(db);
}

void exec(sqlite3* db, const std::string& sql) {
  // A failed ASSERT leaves this helper but not the test that called it, so later steps still run
  // and may fail as a consequence. Read the first failure first.
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
}

// Every entry of a store, as key=value lines in key order.
std::string entriesOf(const fs::path& path) {
  // Opens for writing, so a journal beside the store may be applied and folded in. Call it on a
  // path that exists, since a missing one could be created.
  Connection db = connect(path);
  std::string out;
  // The result code is not looked at: a store that has no table, or cannot be read, gives an empty
  // string, just as one without entries does.
  sqlite3_exec(
      db.get(), "SELECT key || '=' || CAST(value AS TEXT) FROM ItemTable ORDER BY key",
      [](void* text, int, char** values, char**) {
        *static_cast<std::string*>(text) += std::string(values[0]) + "\n";
        // Anything but 0 would stop the query after this row.
        return 0;
      },
      &out, nullptr);
  return out;
}

// A store as WebKit leaves it: WAL mode, its table and a few entries.
void writeStore(const fs::path& path, const std::string& stats) {
  fs::create_directories(path.parent_path());
  Connection db = connect(path);
  // The mode is recorded in the file, so each later connection to this store uses a WAL journal
  // without asking for it.
  exec(db.get(), "PRAGMA journal_mode=WAL");
  exec(db.get(),
       "CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE PRIMARY KEY NOT NULL ON CONFLICT "
       "FAIL, value BLOB NOT NULL ON CONFLICT FAIL)");
  // stats is pasted into the statement as it is, so it must hold no single quote. The key replaces
  // on conflict, which is why later tests can change the streak with a plain INSERT.
  exec(db.get(), "INSERT INTO ItemTable VALUES ('quillby-stats', '" + stats + "'), ('quillby-breed', 'snowy')");
}

// Overwrites the page of the store's key index with noise, as a bad sector
// or a stray write would: the entries themselves still read.
void damageKeyIndex(const fs::path& path) {
  int page = 0;
  int pageSize = 0;
  {
    Connection db = connect(path);
    // Moves all pages into the store file and empties the journal. A copy of the index page left
    // in the journal would be read in place of the damaged one and hide the noise.
    exec(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    // SQLite gives this name to the index it makes for the table's unique key. Its root page is
    // the one to spoil.
    sqlite3_exec(
        db.get(), "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_ItemTable_1'",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = std::stoi(values[0]);
          return 0;
        },
        &page, nullptr);
    sqlite3_exec(
        db.get(), "PRAGMA page_size",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = std::stoi(values[0]);
          return 0;
        },
        &pageSize, nullptr);
  }
  // page is still 0 if the index was not found, and page 1 holds the file header, whose loss would
  // make another kind of damage than the one wanted here.
  ASSERT_GT(page, 1);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  // Pages count from 1, so page 3 of a store with 4096-byte pages begins at byte 8192.
  file.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
  std::string noise(static_cast<std::size_t>(pageSize), '\0');
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  unsigned state = 12345;
  for (char& c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

// How much of the journal a checkpoint copied into the store before the kill.
enum class Copied { nothing, all, cutShort };

// What a store's last writer leaves when it is killed: its statements
// committed into the journal, which nobody folded into the store. With
// Copied::all, a checkpoint copied them into the store first, leaving the
// journal as it was; with Copied::cutShort, the checkpoint stopped where
// the store had to grow, as on a full disk.
void leaveJournal(const fs::path& path, const std::vector<std::string>& statements, Copied copied) {
  // The writer has to be a process of its own, because it must go without closing its connection.
  // A close in this process would fold the journal in and delete it.
  const pid_t child = fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Keeps SQLite from copying the journal into the store by itself once it grows, so that
    // `copied` alone decides how much gets there.
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    for (const std::string& sql : statements) {
      // The child reports through its exit status, which the parent asserts on. _exit keeps it
      // from running the clean-up of the test program it was forked from.
      if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(1);
    }
    if (copied == Copied::cutShort) {
      // No file may grow past the store's size: the store's own pages are
      // written over, the first one beyond them fails.
      struct stat st {};
      if (stat(path.c_str(), &st) != 0) _exit(1);
      // The signal's default action would kill the child at the first write past the limit.
      // Ignored, that write fails with an error, which SQLite handles as it would a full disk.
      signal(SIGXFSZ, SIG_IGN);
      // The limit holds for each file the process writes, the journal included, so it is set after
      // the statements are committed.
      const struct rlimit limit {static_cast<rlim_t>(st.st_size), static_cast<rlim_t>(st.st_size)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(1);
    }
    if (copied != Copied::nothing) {
      const bool done = sqlite3_exec(db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr) == SQLITE_OK;
      // Copied::all needs the checkpoint to succeed and cutShort needs it to fail. A cutShort that
      // went through would leave the same files as all, and its cases would test nothing new.
      if (done != (copied == Copied::all)) _exit(1);
    }
    // Ends without closing the connection, which leaves the -wal and -shm files behind. The system
    // drops the locks with the process.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(path.string() + "-wal"));
}

// Enough records to spread over several pages of the store.
std::vector<std::string> manyRecords(const std::string& tag) {
  std::vector<std::string> statements;
  // 40 values of 300 letters are 12,000 bytes, more than two pages of 4096, so the store has to
  // grow to take them in. That growth is what Copied::cutShort relies on to fail.
  for (int i = 0; i < 40; ++i) {
    statements.push_back("INSERT INTO ItemTable VALUES ('" + tag + std::to_string(i) + "', '" +
                         std::string(300, static_cast<char>('a' + i % 26)) + "')");
  }
  return statements;
}

std::string bytesOf(const fs::path& path) {
  // A file that is missing reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before the
  // next step looks at it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets a file's modification time `seconds` after another's.
void modifiedAfter(const fs::path& path, const fs::path& other, int seconds) {
  struct stat st {};
  ASSERT_EQ(stat(other.c_str(), &st), 0);
  // The first entry is the access time, the second the modification time. Both are whole seconds,
  // so the fraction of the other file's time is lost: 10 seconds after 12.7 gives 22, a gap of 9.3
  // and not 10.
  const struct timeval times[2] = {{st.st_mtim.tv_sec + seconds, 0}, {st.st_mtim.tv_sec + seconds, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// A good copy of records, as an earlier start left it.
void keepGoodCopy(const fs::path& data) {
  writeStore(data / kStoreCopyFolderName / kStoreFileName, R"({"streak":5})");
  Connection db = connect(data / kStoreCopyFolderName / kStoreFileName);
  // Leaving WAL mode folds the journal in and removes it, so the copy is a single file with
  // nothing beside it.
  exec(db.get(), "PRAGMA journal_mode=DELETE");
}

// Every file under a folder with its bytes and mode.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // A missing folder gives an empty map, so a check that created the folder would show as a
  // difference.
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The mode goes before the bytes, so a changed permission counts as a change even with equal
    // content. Folders are recorded by their mode alone. Times are not recorded.
    std::string content = std::to_string(static_cast<int>(entry.status().permissions())) + ":";
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      content += std::string(std::istreambuf_iterator<char>(in), {});
    }
    files[entry.path().string()] = content;
  }
  return files;
}

// Runs the check as an ordinary user: the superuser may write anywhere, so
// a folder without write permission only stops someone else.
std::optional<StoreFault> faultOf(const StoreCheck& check) {
  // A check that reads as true found nothing wrong, and error() is looked at only when it is
  // false.
  if (check) return std::nullopt;
  return check.error().fault;
}

// What the check found, in the user's words.
std::string said(std::optional<StoreFault> fault) { return fault ? describeStoreFault(*fault) : "nothing is wrong"; }

std::optional<StoreFault> checkAsOrdinaryUser(const std::string& dataFolder, DiskSpace& space) {
  if (geteuid() != 0) return faultOf(checkStore(dataFolder, space));
  // Giving up the superuser's rights cannot be undone, so a child does it, and the test process
  // keeps the rights it needs for the cases that follow and for TearDown.
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: once the user id is given up, the process may no longer change its
    // group.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    const std::optional<StoreFault> fault = faultOf(checkStore(dataFolder, space));
    // The exit status carries the answer: 0 for no fault, otherwise the fault's number plus 1, so
    // that the first fault, number 0, is not taken for none. The fault numbered 2 leaves as 3 and
    // is turned back into 2 below.
    _exit(fault ? 1 + static_cast<int>(*fault) : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const int code = WEXITSTATUS(status);
  if (code == 0) return std::nullopt;
  return static_cast<StoreFault>(code - 1);
}

class StoreCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so it needs an array it may change, not a
    // literal. The folder starts out open to its owner alone.
    char pattern[] = "/tmp/quillby-store-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    // Others may pass through, for the checks run as an ordinary user.
    fs::permissions(m_root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                fs::perms::group_read | fs::perms::others_read);
  }
  void TearDown() override {
    // Some cases leave folders without write permission, and an ordinary user could not delete
    // what is in them. Owner rights are added back before the removal.
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(m_root);
  }

  fs::path m_root;
};

TEST_F(StoreCheckTest, FindsWhatWouldKeepWebKitFromTheRecordsAndChangesNothing) {
  const struct {
    const char* name;
    // Prepares the data folder; what it returns lives through the check.
    std::function<std::shared_ptr<void>(const fs::path& data, const fs::path& store)> setUp;
    std::optional<std::uint64_t> freeBytes;
    bool asOrdinaryUser;
    std::optional<StoreFault> expected;
  } cases[] = {
      {"missing data folder is fine", [](const fs::path&, const fs::path&) { return nullptr; }, std::nullopt, false,
       std::nullopt},
      {"missing store is fine",
       [](const fs::path& data, const fs::path&) {
         // The folder alone, without a store in it, is what a start before the first record looks
         // like.
         fs::create_directories(data / kStoreFolderName);
         return nullptr;
       },
       1u << 20, false, std::nullopt},
      {"a store with records",
       [](const fs::path&, const fs::path& store) {
         writeStore(store, R"({"streak":2})");
         return nullptr;
       },
       1u << 20, false, std::nullopt},
      {"an empty file WebKit has yet to fill",
       [](const fs::path&, const fs::path& store) {
         // With no copy holding records, a file of 0 bytes counts as new. The next case has the
         // same empty file beside a good copy, and there it counts as a loss.
         fs::create_directories(store.parent_path());
         std::ofstream(store).flush();
         return nullptr;
       },
       1u << 20, false, std::nullopt},
      {"a store cut to 0 bytes while a copy holds records",
       [](const fs::path& data, const fs::path& store) {
         keepGoodCopy(data);
         writeBytes(store, "");
         return nullptr;
       },
       1u << 20, false, StoreFault::emptied},
      {"a store cut to 1 byte while a copy holds records",
       [](const fs::path& data, const fs::path& store) {
         keepGoodCopy(data);
         writeBytes(store, "S");
         return nullptr;
       },
       1u << 20, false, StoreFault::emptied},
      {"a store with no records while a copy holds them",
       [](const fs::path& data, const fs::path& store) {
         keepGoodCopy(data);
         writeStore(store, "{}");
         // The unnamed connection lives until the end of this statement and then closes, which
         // folds the deletion into the store file.
         exec(connect(store).get(), "DELETE FROM ItemTable");
         return nullptr;
       },
       1u << 20, false, StoreFault::emptied},
      {"a store with no records, and copies with none either",
       [](const fs::path& data, const fs::path& store) {
         writeStore(data / kStoreCopyFolderName / kStoreFileName, "{}");
         // Copies without entries have nothing to give back, so the empty store is no loss and
         // passes.
         exec(connect(data / kStoreCopyFolderName / kStoreFileName).get(), "DELETE FROM ItemTable");
         writeStore(store, "{}");
         exec(connect(store).get(), "DELETE FROM ItemTable");
         return nullptr;
       },
       1u << 20, false, std::nullopt},
      {"a damaged copy is no copy to go back to",
       [](const fs::path& data, const fs::path& store) {
         keepGoodCopy(data);
         // The entries of this copy can still be read, but a copy that is damaged does not count
         // as good. The 0-byte store then has nothing to be measured against and passes as new.
         damageKeyIndex(data / kStoreCopyFolderName / kStoreFileName);
         writeBytes(store, "");
         return nullptr;
       },
       1u << 20, false, std::nullopt},
      {"a file where the store's folder belongs",
       [](const fs::path& data, const fs::path&) {
         writeBytes(data / kStoreFolderName, "not a folder");
         return nullptr;
       },
       1u << 20, false, StoreFault::misplaced},
      {"exclusive lock held by another program",
       [](const fs::path&, const fs::path& store) -> std::shared_ptr<void> {
         writeStore(store, "{}");
         // Two connections in one process hinder each other just as two programs do, because
         // SQLite keeps track of its locks within the process as well. No second process is
         // needed.
         auto holder = std::make_shared<Connection>(connect(store));
         // In WAL mode BEGIN EXCLUSIVE alone would still let others read. The exclusive locking
         // mode shuts them out, and the lock then stays until this connection closes.
         exec(holder->get(), "PRAGMA locking_mode=EXCLUSIVE");
         exec(holder->get(), "BEGIN EXCLUSIVE");
         exec(holder->get(), "SELECT count(*) FROM ItemTable");
         return holder;
       },
       1u << 20, false, StoreFault::inUse},
      {"write lock held by another program",
       [](const fs::path&, const fs::path& store) -> std::shared_ptr<void> {
         writeStore(store, "{}");
         auto holder = std::make_shared<Connection>(connect(store));
         // Takes the write lock and leaves reading open, so a check that merely read the store
         // would miss it.
         exec(holder->get(), "BEGIN IMMEDIATE");
         return holder;
       },
       1u << 20, false, StoreFault::inUse},
      {"corrupt file",
       [](const fs::path&, const fs::path& store) {
         fs::create_directories(store.parent_path());
         // Lacks the header that each SQLite file begins with, so it is refused as no store at
         // all.
         std::ofstream(store) << std::string(8192, 'x');
         return nullptr;
       },
       1u << 20, false, StoreFault::damaged},
      {"a damaged key index",
       [](const fs::path&, const fs::path& store) {
         writeStore(store, R"({"streak":2})");
         // A plain reading of the entries would still succeed. The fault shows when the index is
         // checked too.
         damageKeyIndex(store);
         return nullptr;
       },
       1u << 20, false, StoreFault::damaged},
      {"a link that leads nowhere",
       [](const fs::path& data, const fs::path& store) {
         fs::create_directories(store.parent_path());
         fs::create_symlink(data.parent_path() / "nowhere", store);
         return nullptr;
       },
       1u << 20, false, StoreFault::damaged},
      {"a link to a store elsewhere",
       [](const fs::path& data, const fs::path& store) {
         // The store at the other end is sound, and the link is refused all the same. The target
         // lies within the case's own folder, so the snapshot would show a change to it.
         writeStore(data.parent_path() / "elsewhere", "{}");
         fs::create_directories(store.parent_path());
         fs::create_symlink(data.parent_path() / "elsewhere", store);
         return nullptr;
       },
       1u << 20, false, StoreFault::damaged},
      {"a folder where the store belongs",
       [](const fs::path&, const fs::path& store) {
         fs::create_directories(store);
         return nullptr;
       },
       1u << 20, false, StoreFault::damaged},
      {"disk full",
       [](const fs::path&, const fs::path& store) {
         // The store itself is sound. What fails is the 4096 bytes of free space, too few to work
         // with.
         writeStore(store, "{}");
         return nullptr;
       },
       4096, false, StoreFault::diskFull},
      {"no room for a new store",
       [](const fs::path& data, const fs::path&) {
         // This case and the next stand on either side of the limit: bytesNeededFor(0) is just
         // enough for a new store, and one byte less is not.
         fs::create_directories(data);
         return nullptr;
       },
       bytesNeededFor(0) - 1, false, StoreFault::diskFull},
      {"room for a new store",
       [](const fs::path& data, const fs::path&) {
         fs::create_directories(data);
         return nullptr;
       },
       bytesNeededFor(0), false, std::nullopt},
      {"read-only folder",
       [](const fs::path&, const fs::path& store) {
         writeStore(store, "{}");
         // The user owns the store but may not add its journal beside it.
         if (geteuid() == 0 && chown(store.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown";
         fs::permissions(store.parent_path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                   fs::perms::group_exec | fs::perms::others_read |
                                                   fs::perms::others_exec);
         return nullptr;
       },
       1u << 20, true, StoreFault::notWritable},
      {"read-only store",
       [](const fs::path&, const fs::path& store) {
         writeStore(store, "{}");
         // The ordinary user gets the folder, so a journal could be made in it. The mode of the
         // store file is then the only thing in the way.
         if (geteuid() == 0 && chown(store.parent_path().c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown";
         fs::permissions(store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return nullptr;
       },
       1u << 20, true, StoreFault::notWritable},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a numbered folder of its own, so nothing one case leaves behind can reach the
    // next. The data folder is one level further down, which leaves room beside it for the targets
    // of links.
    const fs::path data = m_root / std::to_string(n++) / "quillby";
    const fs::path store = data / kStoreFolderName / kStoreFileName;
    fs::create_directories(data.parent_path());
    // Opened to all, so that the ordinary user can reach the data folder, and could create it,
    // whoever runs the tests.
    fs::permissions(data.parent_path(), fs::perms::all);
    const std::shared_ptr<void> held = c.setUp(data, store);
    // Taken after the setup, with any lock already held, so the journal files of the holder are
    // part of both snapshots.
    const auto before = snapshot(data.parent_path());
    FixedSpace space(c.freeBytes);
    const std::optional<StoreFault> fault =
        c.asOrdinaryUser ? checkAsOrdinaryUser(data, space) : faultOf(checkStore(data, space));
    // Compared as words, so that a failure prints the fault as a sentence and not as a number.
    EXPECT_EQ(said(fault), said(c.expected));
    EXPECT_EQ(snapshot(data.parent_path()), before);
  }
}

// A folder of records on a file system mounted read-only: SQLite falls back
// to reading the store, then fails on the journal it may not make.
TEST_F(StoreCheckTest, RecordsOnAReadOnlyFileSystemCannotBeWritten) {
  const fs::path data = m_root / "quillby";
  const fs::path folder = data / kStoreFolderName;
  writeStore(folder / kStoreFileName, "{}");
  // Binding the folder onto itself gives it a mount of its own, which can be made read-only
  // without touching the rest of the disk. That takes rights an ordinary user lacks, hence the
  // skip.
  if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "bind mounts are not allowed here: " << std::strerror(errno);
  }
  // Undoes the mount even when an ASSERT leaves the test early. It runs before TearDown, which
  // could not delete from a read-only mount.
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{folder.string()};
  // A second call is needed because the first one, with MS_BIND, does not take up the read-only
  // flag.
  ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  const auto before = snapshot(data);
  FixedSpace space(1u << 20);
  const StoreCheck check = checkStore(data.string(), space);
  ASSERT_FALSE(check.ok());
  EXPECT_EQ(describeStoreFault(check.error().fault), "Quillby's records cannot be written") << check.error().detail;
  EXPECT_EQ(snapshot(data), before);
}

// The write journal SQLite would apply to the store, where it was written
// for another file: refused before SQLite reads it, every file left as it
// was. A journal of the store's own, as a kill leaves it, is taken.
TEST_F(StoreCheckTest, AJournalThatIsNotTheStoresOwnIsRefused) {
  const struct {
    const char* name;
    std::function<void(const fs::path& store, const fs::path& other)> setUp;
    std::optional<StoreFault> expected;
  } cases[] = {
      {"its own journal, left by a kill",
       [](const fs::path& store, const fs::path&) {
         writeStore(store, R"({"streak":1})");
         leaveJournal(store, manyRecords("mine"), Copied::nothing);
       },
       std::nullopt},
      {"its own journal, copied into it before a kill",
       [](const fs::path& store, const fs::path&) {
         writeStore(store, R"({"streak":1})");
         // The same pages are now in the store and in the journal. That is no contradiction, so
         // the journal still counts as the store's own.
         leaveJournal(store, manyRecords("mine"), Copied::all);
       },
       std::nullopt},
      {"its own journal, whose copy into it a full disk cut short before a kill, a while after the last write",
       [](const fs::path& store, const fs::path&) {
         writeStore(store, R"({"streak":1})");
         leaveJournal(store, manyRecords("mine"), Copied::cutShort);
         // Makes the store 10 seconds newer than its own journal, as a late checkpoint would. The
         // time alone must not condemn a journal.
         modifiedAfter(store, store.string() + "-wal", 10);
       },
       std::nullopt},
      {"a newer journal beside an older copy put back, after a copy a full disk cut short",
       [](const fs::path& store, const fs::path&) {
         writeStore(store, R"({"streak":1})");
         // writeStore has closed its connection by now, so these bytes are the whole store with
         // streak 1 and need no journal.
         const std::string older = bytesOf(store);
         leaveJournal(store, manyRecords("later"), Copied::cutShort);
         writeBytes(store, older);
         // The times are the same as in the case before and the answer is the opposite. What
         // differs is the store's content, which no longer holds the pages the cut-short
         // checkpoint wrote.
         modifiedAfter(store, store.string() + "-wal", 10);
       },
       StoreFault::foreignJournal},
      {"another store's journal, partly copied into that one",
       [](const fs::path& store, const fs::path& other) {
         writeStore(store, R"({"streak":1})");
         writeStore(other, R"({"streak":999})");
         leaveJournal(other, manyRecords("theirs"), Copied::all);
         writeBytes(store.string() + "-wal", bytesOf(other.string() + "-wal"));
         // The -shm file is SQLite's index of the journal and records how much of it was copied.
         // It comes along so that the stray set is consistent in itself.
         writeBytes(store.string() + "-shm", bytesOf(other.string() + "-shm"));
       },
       StoreFault::foreignJournal},
      {"a journal of pages of another size",
       [](const fs::path& store, const fs::path& other) {
         writeStore(store, R"({"streak":1})");
         {
           fs::create_directories(other.parent_path());
           Connection db = connect(other);
           // The page size has to be chosen before the store is made, since a store in WAL mode
           // cannot change it. writeStore then adds its table to this file and keeps the 1024
           // bytes.
           exec(db.get(), "PRAGMA page_size=1024");
           exec(db.get(), "PRAGMA journal_mode=WAL");
         }
         writeStore(other, R"({"streak":999})");
         leaveJournal(other, manyRecords("theirs"), Copied::nothing);
         writeBytes(store.string() + "-wal", bytesOf(other.string() + "-wal"));
       },
       StoreFault::foreignJournal},
      {"a journal beside an empty store",
       [](const fs::path& store, const fs::path& other) {
         writeStore(other, R"({"streak":999})");
         leaveJournal(other, manyRecords("theirs"), Copied::nothing);
         // No copy with records exists here, so the empty store alone would pass. It is the
         // journal beside it that is refused.
         writeBytes(store, "");
         writeBytes(store.string() + "-wal", bytesOf(other.string() + "-wal"));
       },
       StoreFault::foreignJournal},
      {"a newer journal beside an older copy put back, partly copied",
       [](const fs::path& store, const fs::path&) {
         writeStore(store, R"({"streak":1})");
         const std::string older = bytesOf(store);
         leaveJournal(store, manyRecords("later"), Copied::all);
         // The journal and its index still say that the pages were copied, while the store put
         // back does not have them.
         writeBytes(store, older);
       },
       StoreFault::foreignJournal},
      {"a newer journal beside an older copy put back, not yet copied",
       [](const fs::path& store, const fs::path&) {
         writeStore(store, R"({"streak":1})");
         const std::string older = bytesOf(store);
         leaveJournal(store, manyRecords("later"), Copied::nothing);
         writeBytes(store, older);
         // Nothing was copied, so the bytes put back are the very ones the store already had. The
         // later time is all that sets this case apart from the first, whose journal is accepted.
         modifiedAfter(store, store.string() + "-wal", 10);
       },
       StoreFault::foreignJournal},
      {"a journal SQLite would not read",
       [](const fs::path& store, const fs::path&) {
         writeStore(store, R"({"streak":1})");
         // Does not begin as a journal does, so SQLite would ignore it. It can do the store no
         // harm and is no reason to refuse it.
         writeBytes(store.string() + "-wal", std::string(4096, 'w'));
       },
       std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = m_root / std::to_string(n++) / "quillby";
    const fs::path store = data / kStoreFolderName / kStoreFileName;
    // The other store lies outside the data folder, so the snapshots below cover the store under
    // test and not its neighbour.
    c.setUp(store, data.parent_path() / "other" / kStoreFileName);
    const auto before = snapshot(data);
    FixedSpace space(1u << 20);
    const StoreCheck check = checkStore(data, space);
    EXPECT_EQ(said(faultOf(check)), said(c.expected)) << (check ? "" : check.error().detail);
    if (c.expected) {
      // Compared inside EXPECT_TRUE, because EXPECT_EQ would print the bytes of whole stores on a
      // failure.
      EXPECT_TRUE(snapshot(data) == before) << "every file is as it was";
    } else {
      // A store that passed must also open and give its entries. This comes last, since opening it
      // may take in the journal.
      EXPECT_NE(entriesOf(store), "");
    }
  }
}

// A run of starts over records that are damaged in the ways a crash or a
// stray copy leaves them: no start pushes the good copy out, and the user's
// choice puts it back, with what it replaced kept aside.
TEST_F(StoreCheckTest, DamagedStartsNeverRotateTheLastGoodCopyOut) {
  const fs::path data = m_root / "quillby";
  const fs::path store = data / kStoreFolderName / kStoreFileName;
  const fs::path copy = data / kStoreCopyFolderName / kStoreFileName;
  const std::string good = "quillby-breed=snowy\nquillby-stats={\"streak\":2}\n";
  FixedSpace space(1u << 20);
  // Lists the three generations of copies, newest first. "-" marks one that is missing, which
  // keeps it apart from a copy that exists without entries, and the existence test keeps entriesOf
  // from creating a file.
  auto copies = [&] {
    std::vector<std::string> held;
    for (const char* suffix : {"", kPreviousCopySuffix, kEarlierCopySuffix}) {
      const fs::path path = copy.string() + suffix;
      held.push_back(fs::exists(path) ? entriesOf(path) : "-");
    }
    return held;
  };

  writeStore(store, R"({"streak":1})");
  ASSERT_TRUE(prepareStore(data, space).check.ok());
  // Replaces the entry with streak 1. The second start then keeps a copy with streak 2 and moves
  // the first one back to previous, which gives the two generations checked below.
  exec(connect(store).get(), R"(INSERT INTO ItemTable VALUES ('quillby-stats', '{"streak":2}'))");
  ASSERT_TRUE(prepareStore(data, space).check.ok());
  const std::vector<std::string> kept = copies();
  ASSERT_EQ(kept[0], good);
  ASSERT_EQ(kept[1], "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");

  // The starts follow one another on the same files, so a row without damage of its own meets what
  // the row before left. "Started again" finds the store still at 0 bytes.
  const struct {
    const char* name;
    std::function<void()> damage;
    std::optional<StoreFault> expected;
  } starts[] = {
      {"nothing changed since the last start", [] {}, std::nullopt},
      {"nothing changed, again", [] {}, std::nullopt},
      {"cut to 0 bytes", [&] { writeBytes(store, ""); }, StoreFault::emptied},
      {"cut to 0 bytes, started again", [] {}, StoreFault::emptied},
      {"cut to 1 byte", [&] { writeBytes(store, "S"); }, StoreFault::emptied},
      {"a new store with no records",
       [&] {
         fs::remove(store);
         writeStore(store, "{}");
         exec(connect(store).get(), "DELETE FROM ItemTable");
       },
       StoreFault::emptied},
      {"a damaged key index",
       [&] {
         fs::remove(store);
         writeStore(store, R"({"streak":9})");
         damageKeyIndex(store);
       },
       StoreFault::damaged},
      {"the folder replaced by a file",
       [&] {
         fs::remove_all(store.parent_path());
         writeBytes(store.parent_path(), "x");
       },
       StoreFault::misplaced},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    start.damage();
    const StorePrepared prepared = prepareStore(data, space);
    EXPECT_EQ(said(faultOf(prepared.check)), said(start.expected));
    // The heart of the test: after each start, good or bad, the three generations are what they
    // were before the first damage.
    EXPECT_EQ(copies(), kept);
    if (start.expected) {
      ASSERT_TRUE(prepared.goodCopy.has_value());
      EXPECT_EQ(prepared.goodCopy->path, copy.string());
      // The two entries are the breed and the stats that writeStore puts into each store.
      EXPECT_EQ(prepared.goodCopy->entries, 2);
    }
  }

  // Gives back the folder where the replaced files went. The last damage put a file in the place
  // of the store's folder, so that file, with its "x", is what should be found there.
  const Result<std::string, std::string> repaired = repairStore(data, StoreRepair::restoreCopy, copy.string());
  ASSERT_TRUE(repaired.ok()) << repaired.error();
  EXPECT_EQ(bytesOf(fs::path(*repaired) / kStoreFolderName), "x") << "what was replaced is kept aside";
  EXPECT_TRUE(prepareStore(data, space).check.ok());
  EXPECT_EQ(entriesOf(store), good);
  // The restored store equals the newest copy, so the start after the repair had nothing new to
  // keep and moved no generation on.
  EXPECT_EQ(copies(), kept);
}

// Opening the records without a journal that is not theirs keeps the store
// and sets the journal aside whole.
TEST_F(StoreCheckTest, AForeignJournalCanBeSetAside) {
  const fs::path data = m_root / "quillby";
  const fs::path store = data / kStoreFolderName / kStoreFileName;
  writeStore(store, R"({"streak":1})");
  const std::string older = bytesOf(store);
  leaveJournal(store, manyRecords("later"), Copied::all);
  writeBytes(store, older);
  // Read before the check and the repair, to prove that the journal is set aside byte for byte.
  const std::string journal = bytesOf(store.string() + "-wal");
  FixedSpace space(1u << 20);
  // Makes sure the journal is refused to begin with. Otherwise the repair would have nothing to
  // show.
  ASSERT_FALSE(checkStore(data, space).ok());

  const Result<std::string, std::string> repaired = repairStore(data, StoreRepair::setJournalAside);
  ASSERT_TRUE(repaired.ok()) << repaired.error();
  EXPECT_EQ(bytesOf(fs::path(*repaired) / (std::string(kStoreFileName) + "-wal")), journal);
  EXPECT_FALSE(fs::exists(store.string() + "-wal"));
  EXPECT_TRUE(checkStore(data, space).ok());
  // Streak 1 and none of the "later" records: nothing from the journal found its way into the
  // store.
  EXPECT_EQ(entriesOf(store), "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");
}

// Where SQLite reports an input or output error, the system's error number decides: ENOSPC means a
// full disk, EROFS a place that cannot be written, EIO one that cannot be read. With 0 for the
// number, SQLite's code has to be enough, and the extended SQLITE_BUSY_RECOVERY must read like
// plain SQLITE_BUSY.
TEST(StoreFaultTest, SqliteFailuresReadAsTheUserWouldSayThem) {
  const struct {
    int code;
    int error;
    StoreFault expected;
  } cases[] = {
      {SQLITE_IOERR_SHMSIZE, ENOSPC, StoreFault::diskFull},
      {SQLITE_IOERR_WRITE, EDQUOT, StoreFault::diskFull},
      {SQLITE_FULL, 0, StoreFault::diskFull},
      {SQLITE_BUSY, 0, StoreFault::inUse},
      {SQLITE_BUSY_RECOVERY, 0, StoreFault::inUse},
      {SQLITE_LOCKED, 0, StoreFault::inUse},
      {SQLITE_CANTOPEN, EACCES, StoreFault::notWritable},
      {SQLITE_IOERR_SHMOPEN, EROFS, StoreFault::notWritable},
      {SQLITE_READONLY_DIRECTORY, 0, StoreFault::notWritable},
      {SQLITE_NOTADB, 0, StoreFault::damaged},
      {SQLITE_CORRUPT, 0, StoreFault::damaged},
      {SQLITE_IOERR_READ, EIO, StoreFault::unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " / " + std::to_string(c.error));
    EXPECT_EQ(describeStoreFault(faultFromSqlite(c.code, c.error)), describeStoreFault(c.expected));
  }
}

TEST(StoreFaultTest, TheAdviceNamesTheFolder) {
  for (StoreFault fault : {StoreFault::diskFull, StoreFault::inUse, StoreFault::notWritable, StoreFault::damaged,
                           StoreFault::unreadable, StoreFault::emptied, StoreFault::foreignJournal,
                           StoreFault::misplaced}) {
    SCOPED_TRACE(describeStoreFault(fault));
    // The user has to act on the folder by hand, so whichever fault it is, the advice must carry
    // the full path it was given.
    EXPECT_NE(storeFaultAdvice(fault, "/home/me/.local/share/quillby").find("/home/me/.local/share/quillby"),
              std::string::npos);
  }
  EXPECT_EQ(describeStoreFault(StoreFault::diskFull), "the disk is full");
  EXPECT_EQ(describeStoreFault(StoreFault::inUse), "another program is using Quillby's records");
}

TEST_F(StoreCheckTest, AStoreThatFailsTheCheckNeverReplacesAGoodCopy) {
  const fs::path data = m_root / "quillby";
  const fs::path store = data / kStoreFolderName / kStoreFileName;
  const fs::path copy = data / kStoreCopyFolderName / kStoreFileName;
  writeStore(store, R"({"streak":1})");
  ASSERT_TRUE(copyStore(data).ok());
  damageKeyIndex(store);
  // Four starts are one more than the three generations kept, so if each pushed a copy along, the
  // good one would be gone by the end.
  for (int start = 0; start < 4; ++start) {
    SCOPED_TRACE(start);
    EXPECT_FALSE(copyStore(data).ok());
    EXPECT_EQ(entriesOf(copy), "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");
    // The failed copy is cleared away and not left half made beside the good one.
    EXPECT_FALSE(fs::exists(copy.string() + ".tmp"));
  }
}

TEST_F(StoreCheckTest, EachStartKeepsACopyAndThePreviousOne) {
  const fs::path data = m_root / "quillby";
  const fs::path store = data / kStoreFolderName / kStoreFileName;
  const fs::path copy = data / kStoreCopyFolderName / kStoreFileName;
  const fs::path previous = copy.string() + kPreviousCopySuffix;

  // Having nothing to copy is a success and not an error, as on the first start of all.
  EXPECT_TRUE(copyStore(data).ok());
  EXPECT_FALSE(fs::exists(copy)) << "no store, no copy";

  writeStore(store, R"({"streak":1})");
  EXPECT_TRUE(copyStore(data).ok());
  EXPECT_EQ(entriesOf(copy), "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");
  EXPECT_FALSE(fs::exists(previous));

  {
    // A write WebKit finished but has not yet moved out of its journal.
    Connection writer = connect(store);
    // Keeps the new entry in the journal while writer is open. A copy made from the bytes of the
    // store file alone would still show streak 1.
    exec(writer.get(), "PRAGMA wal_autocheckpoint=0");
    exec(writer.get(), R"(INSERT INTO ItemTable VALUES ('quillby-stats', '{"streak":2}'))");
    EXPECT_TRUE(copyStore(data).ok());
  }
  EXPECT_EQ(entriesOf(copy), "quillby-breed=snowy\nquillby-stats={\"streak\":2}\n");
  EXPECT_EQ(entriesOf(previous), "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");

  // A start that changed nothing pushes no copy out.
  EXPECT_TRUE(copyStore(data).ok());
  EXPECT_EQ(entriesOf(previous), "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");
  EXPECT_FALSE(fs::exists(copy.string() + kEarlierCopySuffix));

  // A temporary file left by a start cut short does not stop the next copy.
  std::ofstream(copy.string() + ".tmp") << "half a copy";
  // A changed entry makes this copy count as new, so the generations move on: 3 becomes the copy,
  // 2 the previous and 1 the earlier.
  exec(connect(store).get(), R"(INSERT INTO ItemTable VALUES ('quillby-stats', '{"streak":3}'))");
  EXPECT_TRUE(copyStore(data).ok());
  EXPECT_FALSE(fs::exists(copy.string() + ".tmp"));
  EXPECT_EQ(entriesOf(previous), "quillby-breed=snowy\nquillby-stats={\"streak\":2}\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(copy.parent_path())) names.push_back(entry.path().filename());
  // A folder is listed in no set order, so the names are sorted to match the list below, which
  // also proves that no journal or temporary file stayed behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{kStoreFileName, std::string(kStoreFileName) + kEarlierCopySuffix,
                                             std::string(kStoreFileName) + kPreviousCopySuffix}));
  EXPECT_EQ(entriesOf(copy.string() + kEarlierCopySuffix), "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");
}

}  // namespace
}  // namespace quillby
