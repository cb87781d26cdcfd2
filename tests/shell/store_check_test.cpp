/*
 * Real SQLite stores are built in a temporary folder, spoiled in one way each, and given to
 * checkStore, which must name the fault and leave the files as they were. Free space comes from a
 * fake, and permission faults are checked without superuser rights, in a child process where
 * needed. Other tests map SQLite and system errors to faults and follow copyStore as it keeps and
 * shifts its copies. Each fixture test has its own root folder, and whatever holds a lock or a
 * mount must live until the check is over.
 */
#include "shell/records/store_check.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Serves as both user and group id, for the child that gives up its rights and for the files it
// should own.
constexpr uid_t kNobody = 65534;

// Reports the same free space for any folder, so a full disk can be tested without filling one. An
// empty optional means that no figure is to be had.
class FixedSpace final : public DiskSpace {
 public:
  explicit FixedSpace(std::optional<std::uint64_t> bytes) : m_bytes(bytes) {}
  std::optional<std::uint64_t> freeBytes(const std::string&) override { return m_bytes; }

 private:
  std::optional<std::uint64_t> m_bytes;
};

struct Closer {
  // Closing a null handle does nothing, and the v2 call waits for statements still open instead of
  // failing.
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

// Creates the file if it is missing. SQLite usually hands back a handle even when opening fails,
// so it is taken over and closed either way.
Connection connect(const fs::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  return Connection(db);
}

void exec(sqlite3* db, const std::string& sql) {
  // The function returns void because a fatal assertion needs that. A failure leaves this helper
  // only, and the caller carries on.
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
}

// Every entry of a store, as key=value lines in key order.
std::string entriesOf(const fs::path& path) {
  Connection db = connect(path);
  std::string out;
  // Values are stored as blobs, hence the cast to text. The callback captures nothing, as a C
  // function pointer requires, and gets the string through the untyped argument.
  sqlite3_exec(
      db.get(), "SELECT key || '=' || CAST(value AS TEXT) FROM ItemTable ORDER BY key",
      [](void* text, int, char** values, char**) {
        *static_cast<std::string*>(text) += std::string(values[0]) + "\n";
        // Any result but 0 would stop the query after this row.
        return 0;
      },
      &out, nullptr);
  return out;
}

// A store as WebKit leaves it: WAL mode, its table and a few entries.
void writeStore(const fs::path& path, const std::string& stats) {
  fs::create_directories(path.parent_path());
  Connection db = connect(path);
  // The journal mode is recorded in the file, so later connections to this store use WAL too. When
  // this connection closes as the last one, its journal is folded into the store.
  exec(db.get(), "PRAGMA journal_mode=WAL");
  exec(db.get(),
       "CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE PRIMARY KEY NOT NULL ON CONFLICT "
       "FAIL, value BLOB NOT NULL ON CONFLICT FAIL)");
  // The text goes into the statement as it stands, so it must not contain a single quote. On a
  // second call for the same path the table's REPLACE rule overwrites the old entries.
  exec(db.get(), "INSERT INTO ItemTable VALUES ('quillby-stats', '" + stats + "'), ('quillby-breed', 'snowy')");
}

// Overwrites the page of the store's key index with noise, as a bad sector
// or a stray write would: the entries themselves still read.
void damageKeyIndex(const fs::path& path) {
  // Both stay 0 if their query yields nothing, and the assertion on the page number below then
  // stops the damage.
  int page = 0;
  int pageSize = 0;
  {
    Connection db = connect(path);
    // Moves what the journal holds into the store file and empties it. A newer copy of the page
    // left in the journal would be read in place of the noise. The block then closes the
    // connection before the file is changed underneath it.
    exec(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    // This is the name SQLite gives the index it makes for the table's first unique or primary
    // key. With so few entries the index fits on its root page, so one page of noise covers all of
    // it.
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
  // Page 1 holds the file header and the schema; noise there would make the whole file unreadable,
  // which is another case.
  ASSERT_GT(page, 1);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  // Pages are numbered from 1, so page 3 of a store with 4096-byte pages starts at byte 8192.
  file.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
  std::string noise(static_cast<std::size_t>(pageSize), '\0');
  unsigned state = 12345;
  for (char& c : noise) {
    // The fixed starting value gives the same noise on every run. Unsigned arithmetic wraps by
    // definition, and the byte is taken from the higher bits because the low bits of such a
    // generator repeat quickly.
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

// Every file under a folder with its bytes and mode.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // A missing folder counts as empty, so the comparison also works where nothing was set up, and
  // shows if the check created the folder.
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The mode goes in front of the bytes, so a changed permission counts as a change. Folders
    // have only their mode recorded.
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
  // A passed check becomes an empty optional. The error's detail text is dropped, because only the
  // fault itself fits into a child's exit status.
  if (check) return std::nullopt;
  return check.error().fault;
}

// What the check found, in the user's words.
std::string said(std::optional<StoreFault> fault) { return fault ? describeStoreFault(*fault) : "nothing is wrong"; }

// An ordinary user runs the check directly. For the superuser a child does it, so that the test
// process keeps the rights it needs for later cases and for clearing up.
std::optional<StoreFault> checkAsOrdinaryUser(const std::string& dataFolder, DiskSpace& space) {
  if (geteuid() != 0) return faultOf(checkStore(dataFolder, space));
  const pid_t child = fork();
  if (child == 0) {
    // The group has to change first, since a process that has given up the superuser's id may no
    // longer change its group.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    const std::optional<StoreFault> fault = faultOf(checkStore(dataFolder, space));
    // Faults are shifted up by one so that the first of them is not taken for 0, which means no
    // fault: a fault numbered 2 leaves as 3 and is turned back below. _exit ends the child without
    // running the test program's own exit handlers a second time.
    _exit(fault ? 1 + static_cast<int>(*fault) : 0);
  }
  int status = 0;
  // Waits for the child to finish and collects it, so that its files are settled before the caller
  // compares them.
  waitpid(child, &status, 0);
  const int code = WEXITSTATUS(status);
  if (code == 0) return std::nullopt;
  return static_cast<StoreFault>(code - 1);
}

class StoreCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name into this array, so it has to be a modifiable copy and not a
    // pointer to the literal.
    char pattern[] = "/tmp/quillby-store-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    // Others may pass through, for the checks run as an ordinary user.
    fs::permissions(m_root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                fs::perms::group_read | fs::perms::others_read);
  }
  void TearDown() override {
    // A case may have taken write permission from a folder, and its owner could not then delete
    // what is inside. Permission is given back on the way down, before anything is removed.
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(m_root);
  }

  fs::path m_root;
};

TEST_F(StoreCheckTest, FindsWhatWouldKeepWebKitFromTheRecordsAndChangesNothing) {
  // Each row prepares a folder, states the free space and names the fault expected, or none.
  const struct {
    const char* name;
    // Prepares the data folder; what it returns lives through the check.
    std::function<std::shared_ptr<void>(const fs::path& data, const fs::path& store)> setUp;
    // Most rows allow a megabyte, so that space cannot be what is found wrong with them.
    std::optional<std::uint64_t> freeBytes;
    // Set where the fault lies in permissions, which do not hold the superuser back.
    bool asOrdinaryUser;
    std::optional<StoreFault> expected;
  } cases[] = {
      {"missing data folder is fine", [](const fs::path&, const fs::path&) { return nullptr; }, std::nullopt, false,
       std::nullopt},
      {"missing store is fine",
       [](const fs::path& data, const fs::path&) {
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
         fs::create_directories(store.parent_path());
         // Opening the stream creates a file of zero bytes, which SQLite takes for a new, empty
         // database.
         std::ofstream(store).flush();
         return nullptr;
       },
       1u << 20, false, std::nullopt},
      {"exclusive lock held by another program",
       [](const fs::path&, const fs::path& store) -> std::shared_ptr<void> {
         writeStore(store, "{}");
         // The shared pointer to void still closes the connection when it goes, and the lock lasts
         // until then.
         auto holder = std::make_shared<Connection>(connect(store));
         // In WAL mode BEGIN EXCLUSIVE alone would still let readers in. This setting, made before
         // the store is first used, keeps them out as well.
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
         // Takes the write lock without writing anything. Readers still get through in WAL mode,
         // so a check that only read the store would find nothing wrong.
         exec(holder->get(), "BEGIN IMMEDIATE");
         return holder;
       },
       1u << 20, false, StoreFault::inUse},
      {"corrupt file",
       [](const fs::path&, const fs::path& store) {
         fs::create_directories(store.parent_path());
         // The file is long enough for a database but does not begin with SQLite's header.
         std::ofstream(store) << std::string(8192, 'x');
         return nullptr;
       },
       1u << 20, false, StoreFault::damaged},
      {"a damaged key index",
       [](const fs::path&, const fs::path& store) {
         writeStore(store, R"({"streak":2})");
         // The entries can still be read after this, so reading them is not enough to find the
         // fault; the index has to be checked as well.
         damageKeyIndex(store);
         return nullptr;
       },
       1u << 20, false, StoreFault::damaged},
      {"a link that leads nowhere",
       [](const fs::path& data, const fs::path& store) {
         fs::create_directories(store.parent_path());
         // The target lies beside the data folder, inside the part that is compared afterwards, so
         // a file created by following the link would show.
         fs::create_symlink(data.parent_path() / "nowhere", store);
         return nullptr;
       },
       1u << 20, false, StoreFault::damaged},
      {"a link to a store elsewhere",
       [](const fs::path& data, const fs::path& store) {
         // The store behind the link is a good one, so the fault can only be the link itself.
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
         // The store is sound, so the small figure for free space is the only thing left to find.
         writeStore(store, "{}");
         return nullptr;
       },
       4096, false, StoreFault::diskFull},
      {"no room for a new store",
       [](const fs::path& data, const fs::path&) {
         // One byte less than a new store needs is refused, and the next row shows that exactly
         // enough is accepted.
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
         // The reverse of the row above: the folder can take a journal, but the store itself may
         // only be read.
         if (geteuid() == 0 && chown(store.parent_path().c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown";
         fs::permissions(store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return nullptr;
       },
       1u << 20, true, StoreFault::notWritable},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a numbered folder of its own, such as 0/quillby, so nothing left by one case
    // reaches the next.
    const fs::path data = m_root / std::to_string(n++) / "quillby";
    const fs::path store = data / kStoreFolderName / kStoreFileName;
    fs::create_directories(data.parent_path());
    fs::permissions(data.parent_path(), fs::perms::all);
    // The result needs a name that lasts to the end of the loop body. If it were dropped here, the
    // lock would be gone before the check began.
    const std::shared_ptr<void> held = c.setUp(data, store);
    // Taken after the setup and one level above the data folder, so that files made beside it are
    // noticed too.
    const auto before = snapshot(data.parent_path());
    FixedSpace space(c.freeBytes);
    const std::optional<StoreFault> fault =
        c.asOrdinaryUser ? checkAsOrdinaryUser(data, space) : faultOf(checkStore(data, space));
    // Descriptions are compared instead of the values, so a failure prints words and not numbers.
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
  // Mounting the folder onto itself makes it a mount of its own, which can turn read-only without
  // touching the rest of the disk. This needs rights that many test machines withhold, hence the
  // skip.
  if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "bind mounts are not allowed here: " << std::strerror(errno);
  }
  // Undoes the mount however the test ends, a failed assertion included, and before TearDown
  // deletes the folder. MNT_DETACH works even while files there are still open.
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{folder.string()};
  // Linux ignores the read-only flag when a bind mount is first made, so it takes this second
  // call.
  ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  const auto before = snapshot(data);
  FixedSpace space(1u << 20);
  const StoreCheck check = checkStore(data.string(), space);
  ASSERT_FALSE(check.ok());
  EXPECT_EQ(describeStoreFault(check.error().fault), "Quillby's records cannot be written") << check.error().detail;
  EXPECT_EQ(snapshot(data), before);
}

// The system's error number can decide where SQLite's code is too general: I/O errors appear here
// as a full disk, as a store that cannot be written and as one that cannot be read. Where the
// number is 0, the code decides alone.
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
  // The faults are listed by hand, so a new one has to be added here to be covered.
  for (StoreFault fault : {StoreFault::diskFull, StoreFault::inUse, StoreFault::notWritable, StoreFault::damaged,
                           StoreFault::unreadable}) {
    SCOPED_TRACE(describeStoreFault(fault));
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
  // The damage comes after one good copy has been made, and that copy is what must survive.
  damageKeyIndex(store);
  // Copies move along one place at each start, and three are kept in all. Four failing starts
  // would be enough to push the good one out if a failed copy still moved the others.
  for (int start = 0; start < 4; ++start) {
    SCOPED_TRACE(start);
    EXPECT_FALSE(copyStore(data).ok());
    EXPECT_EQ(entriesOf(copy), "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");
    // A refused copy must take its temporary file away with it.
    EXPECT_FALSE(fs::exists(copy.string() + ".tmp"));
  }
}

TEST_F(StoreCheckTest, EachStartKeepsACopyAndThePreviousOne) {
  const fs::path data = m_root / "quillby";
  const fs::path store = data / kStoreFolderName / kStoreFileName;
  const fs::path copy = data / kStoreCopyFolderName / kStoreFileName;
  const fs::path previous = copy.string() + kPreviousCopySuffix;

  // Having nothing to copy yet, as on a first start, counts as success.
  EXPECT_TRUE(copyStore(data).ok());
  EXPECT_FALSE(fs::exists(copy)) << "no store, no copy";

  writeStore(store, R"({"streak":1})");
  EXPECT_TRUE(copyStore(data).ok());
  EXPECT_EQ(entriesOf(copy), "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");
  // The first copy finds no older one to move aside.
  EXPECT_FALSE(fs::exists(previous));

  {
    // A write WebKit finished but has not yet moved out of its journal.
    Connection writer = connect(store);
    // Automatic checkpoints are off and the writer stays open during the copy, because closing the
    // last connection would move the entry into the store file.
    exec(writer.get(), "PRAGMA wal_autocheckpoint=0");
    exec(writer.get(), R"(INSERT INTO ItemTable VALUES ('quillby-stats', '{"streak":2}'))");
    // Copying the bytes of the store file alone would miss that entry and give a streak of 1.
    EXPECT_TRUE(copyStore(data).ok());
  }
  EXPECT_EQ(entriesOf(copy), "quillby-breed=snowy\nquillby-stats={\"streak\":2}\n");
  EXPECT_EQ(entriesOf(previous), "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");

  // A temporary file left by a start cut short does not stop the next copy.
  std::ofstream(copy.string() + ".tmp") << "half a copy";
  EXPECT_TRUE(copyStore(data).ok());
  EXPECT_FALSE(fs::exists(copy.string() + ".tmp"));
  // The store has not changed since the last copy but is copied again all the same. Streak 2
  // therefore moves to the previous place and streak 1 to the earlier one, as the last line
  // checks.
  EXPECT_EQ(entriesOf(previous), "quillby-breed=snowy\nquillby-stats={\"streak\":2}\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(copy.parent_path())) names.push_back(entry.path().filename());
  // A folder is listed in no particular order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // Comparing the whole list also shows that no fourth copy, journal or temporary file is left in
  // the folder.
  EXPECT_EQ(names, (std::vector<std::string>{kStoreFileName, std::string(kStoreFileName) + kEarlierCopySuffix,
                                             std::string(kStoreFileName) + kPreviousCopySuffix}));
  EXPECT_EQ(entriesOf(copy.string() + kEarlierCopySuffix), "quillby-breed=snowy\nquillby-stats={\"streak\":1}\n");
}

}  // namespace
}  // namespace quillby
