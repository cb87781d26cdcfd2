// The start-up check of the page's SQLite store and the copy of it that each
// start keeps.
#include "shell/records/store_check.h"

#include <fcntl.h>
#include <glib.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "shell/base/unique_fd.h"
#include "shell/records/sqlite_handles.h"
#include "shell/records/store_journal.h"

namespace quillby {

namespace {

// Another program may hold the store for a moment, as a backup tool reading
// it does; only a lock that outlasts this counts as the store being in use.
constexpr int kBusyTimeoutMs = 2000;
// The journal's shared-memory index and the first frames of a write.
constexpr std::uint64_t kJournalBytes = 64 * 1024;
constexpr const char* kCopyTempSuffix = ".tmp";
// An SQLite file is at least one page of 512 bytes: anything shorter holds
// nothing, and SQLite opens it as a new, empty store.
constexpr off_t kSmallestStoreBytes = 512;

std::string join(const std::string& folder, const char* name) { return folder + "/" + name; }

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::string nearestExisting(std::string path) {
  while (!exists(path)) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    path.resize(slash);
  }
  return path;
}

Failure<StoreFailure> failureOf(sqlite3* db) {
  return Failure{StoreFailure{faultFromSqlite(sqlite3_extended_errcode(db), sqlite3_system_errno(db)),
                              sqlite3_errmsg(db)}};
}

Failure<StoreFailure> failureOfErrno(int error) {
  return Failure{StoreFailure{faultFromSqlite(SQLITE_CANTOPEN, error), std::strerror(error)}};
}

Failure<StoreFailure> storeFailure(StoreFault fault, std::string detail) {
  return Failure{StoreFailure{fault, std::move(detail)}};
}

// Runs one statement to its end; counts the rows it gave through `rows`.
bool run(sqlite3* db, const char* sql, int* rows = nullptr) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return false;
  Statement statement(raw);
  int count = 0;
  for (;;) {
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return false;
    // Reading each column makes SQLite read every page the value spans.
    for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
      (void)sqlite3_column_blob(statement.get(), i);
      (void)sqlite3_column_bytes(statement.get(), i);
    }
    ++count;
  }
  if (rows) *rows = count;
  return true;
}

// SQLite's own check of every page, index and row. A plain read of the
// entries never looks at the key index, and WebKit, meeting a damaged index
// on its first write, deletes the store.
StoreCheck integrityCheck(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &raw, nullptr) != SQLITE_OK) return failureOf(db);
  Statement statement(raw);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return failureOf(db);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
  const std::string result = text ? text : "";
  if (result == "ok") return {};
  return storeFailure(StoreFault::damaged, result);
}

Database openStore(const std::string& path) {
  sqlite3* raw = nullptr;
  // Never created here: a store that is not there is WebKit's to make.
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Database db(raw);
  if (db) sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  return db;
}

// The SQLite side of the check: the store opened the way WebKit opens it,
// every entry read, and the write lock taken and given back. `entries`
// counts the records.
StoreCheck probeStore(const std::string& path, int& entries) {
  Database db = openStore(path);
  if (!db) return storeFailure(StoreFault::unreadable, "out of memory");
  if (sqlite3_errcode(db.get()) != SQLITE_OK) return failureOf(db.get());
  // Asking for the journal mode reads the header, and opens the write journal
  // of a store in WAL mode as WebKit leaves it, without changing the file.
  if (!run(db.get(), "PRAGMA journal_mode")) return failureOf(db.get());
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    return storeFailure(StoreFault::notWritable, "the file is read-only");
  }
  int tables = 0;
  if (!run(db.get(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ItemTable'", &tables)) {
    return failureOf(db.get());
  }
  // A store without the table is one WebKit has yet to fill.
  if (tables > 0 && !run(db.get(), "SELECT key, value FROM ItemTable", &entries)) return failureOf(db.get());
  if (StoreCheck integrity = integrityCheck(db.get()); !integrity) return integrity;
  if (!run(db.get(), "BEGIN IMMEDIATE")) return failureOf(db.get());
  if (!run(db.get(), "ROLLBACK")) return failureOf(db.get());
  return {};
}

// Puts the file or folder on disk; the error is the system's errno.
Result<void, int> syncPath(const std::string& path, int flags) {
  UniqueFd fd(open(path.c_str(), flags | O_CLOEXEC));
  if (!fd.ok()) return Failure{errno};
  if (fsync(fd.get()) != 0) return Failure{errno};
  if (fd.close() != 0) return Failure{errno};
  return {};
}

// Gives up a temporary copy. The caller reads the reason before the
// removal, which may set errno of its own.
Failure<std::string> dropTemp(const std::string& temp, const std::string& what, int error) {
  // A temporary file that stays is removed by the next start.
  (void)unlink(temp.c_str());
  return Failure{what + ": " + std::strerror(error)};
}

// A path as an SQLite URI's file name, opened read-only and as a file that
// nobody changes: no lock, no journal, nothing written beside it.
std::string immutableUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789abcdef";
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      uri += kHex[static_cast<unsigned char>(c) & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

Database openCopy(const std::string& path) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(immutableUri(path).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  Database db(raw);
  if (db && sqlite3_errcode(db.get()) != SQLITE_OK) db.reset();
  return db;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Every record of a store in key order; nothing where it cannot be read.
std::optional<Entries> entriesOf(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM ItemTable ORDER BY key", -1, &raw, nullptr) != SQLITE_OK) {
    return std::nullopt;
  }
  Statement statement(raw);
  Entries entries;
  for (;;) {
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) return entries;
    if (rc != SQLITE_ROW) return std::nullopt;
    auto column = [&](int i) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), i));
      return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), i)));
    };
    entries.emplace_back(column(0), column(1));
  }
}

// A stored value as UTF-8 text: WebKit keeps each as its UTF-16 code units,
// little-endian. None where the bytes are no such text.
std::optional<std::string> textOfValue(const std::string& value) {
  if (value.size() % 2 != 0) return std::nullopt;
  std::vector<gunichar2> units(value.size() / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<gunichar2>(static_cast<unsigned char>(value[2 * i]) |
                                      (static_cast<unsigned char>(value[2 * i + 1]) << 8));
  }
  glong written = 0;
  g_autofree gchar* text = g_utf16_to_utf8(units.data(), static_cast<glong>(units.size()), nullptr, &written, nullptr);
  if (!text) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(written));
}

// The copies from the newest to the oldest.
std::vector<std::string> copyPaths(const std::string& dataFolder) {
  const std::string copy = join(join(dataFolder, kStoreCopyFolderName), kStoreFileName);
  return {copy, copy + kPreviousCopySuffix, copy + kEarlierCopySuffix};
}

Result<void, std::string> moveInto(const std::string& from, const std::string& folder, const std::string& name) {
  if (!exists(from)) return {};
  const std::string to = folder + "/" + name;
  if (rename(from.c_str(), to.c_str()) != 0) return Failure{"unable to move " + from + " to " + to + ": " + std::strerror(errno)};
  return {};
}

// A new folder under set-aside/ named for this moment.
Result<std::string, std::string> makeSetAsideFolder(const std::string& dataFolder) {
  const std::string parent = join(dataFolder, kSetAsideFolderName);
  if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
    return Failure{"unable to create " + parent + ": " + std::strerror(errno)};
  }
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  for (int n = 0; n < 100; ++n) {
    std::string folder = parent + "/" + stamp + (n ? "-" + std::to_string(n) : "");
    if (mkdir(folder.c_str(), 0700) == 0) return folder;
    if (errno != EEXIST) return Failure{"unable to create " + folder + ": " + std::strerror(errno)};
  }
  return Failure{"unable to create a folder in " + parent};
}

// Copies a file's bytes to a new file, and puts them on disk.
Result<void, std::string> copyBytes(const std::string& from, const std::string& to) {
  UniqueFd in(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in.ok()) return Failure{"unable to open " + from + ": " + std::strerror(errno)};
  UniqueFd out(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.ok()) return Failure{"unable to create " + to + ": " + std::strerror(errno)};
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = read(in.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failure{"unable to read " + from + ": " + std::strerror(errno)};
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(out.get(), chunk + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return Failure{"unable to write " + to + ": " + std::strerror(errno)};
      done += put;
    }
  }
  if (fsync(out.get()) != 0 || out.close() != 0) return Failure{"unable to write " + to + ": " + std::strerror(errno)};
  return {};
}

}  // namespace

std::optional<std::uint64_t> FileSystemSpace::freeBytes(const std::string& folder) {
  struct statvfs fs {};
  if (statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

std::uint64_t bytesNeededFor(std::uint64_t storeBytes) { return 2 * storeBytes + kJournalBytes; }

StoreFault faultFromSqlite(int extendedCode, int systemErrno) {
  switch (systemErrno) {
    case ENOSPC:
    case EDQUOT:
      return StoreFault::diskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return StoreFault::notWritable;
    default:
      break;
  }
  switch (extendedCode & 0xff) {
    case SQLITE_FULL:
      return StoreFault::diskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return StoreFault::inUse;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return StoreFault::notWritable;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return StoreFault::damaged;
    default:
      return StoreFault::unreadable;
  }
}

StoreCheck checkStore(const std::string& dataFolder, DiskSpace& space) {
  const std::string folder = join(dataFolder, kStoreFolderName);
  const std::string path = join(folder, kStoreFileName);
  struct stat st {};
  // WebKit cannot make its store in a file's place, and the page would run
  // with no storage at all.
  if (stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    return storeFailure(StoreFault::misplaced, folder + " is not a folder");
  }
  // WebKit follows a link at the store's path, and one that leads nowhere
  // has it make a new, empty store outside the data folder.
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    return storeFailure(StoreFault::damaged, "the store is a link");
  }
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return failureOfErrno(errno);
    // WebKit makes the store, and the folders on its way, with the first
    // write.
    const std::string parent = nearestExisting(folder);
    if (access(parent.c_str(), W_OK) != 0) return failureOfErrno(errno);
    const auto free = space.freeBytes(parent);
    if (free && *free < bytesNeededFor(0)) return storeFailure(StoreFault::diskFull, "no room for a new store");
    return {};
  }
  if (!S_ISREG(st.st_mode)) return storeFailure(StoreFault::damaged, "not a file");
  const auto free = space.freeBytes(folder);
  if (free && *free < bytesNeededFor(static_cast<std::uint64_t>(st.st_size))) {
    return storeFailure(StoreFault::diskFull, std::to_string(*free) + " bytes free");
  }
  // A store cut short opens as a new one with no records, and its first
  // write would be copied over the last good copy.
  if (st.st_size < kSmallestStoreBytes && newestGoodCopy(dataFolder)) {
    return storeFailure(StoreFault::emptied, std::to_string(st.st_size) + " bytes, while a copy holds records");
  }
  // Looked at before SQLite opens the store, which would apply the journal.
  if (std::optional<std::string> foreign = foreignJournal(path)) {
    return storeFailure(StoreFault::foreignJournal, *foreign);
  }

  // SQLite makes the journal and its index beside the store; what this check
  // made of them goes again when it fails, so that the files are as they were.
  std::vector<std::string> madeHere;
  for (const char* suffix : {"-wal", "-shm"}) {
    if (!exists(path + suffix)) madeHere.push_back(path + suffix);
  }
  int entries = 0;
  StoreCheck probed = probeStore(path, entries);
  if (probed && entries == 0 && newestGoodCopy(dataFolder)) {
    probed = storeFailure(StoreFault::emptied, "no records, while a copy holds them");
  }
  if (probed) return {};
  // A sidecar that stays is SQLite's to use or to remove; the store is
  // whole either way.
  for (const std::string& sidecar : madeHere) (void)unlink(sidecar.c_str());
  // On a read-only file system SQLite opens the store for reading instead,
  // and then fails on the journal it may not make; the user's cause is the
  // folder that cannot be written, not records that cannot be read.
  if (probed.error().fault == StoreFault::unreadable && access(folder.c_str(), W_OK) != 0 &&
      faultFromSqlite(SQLITE_CANTOPEN, errno) == StoreFault::notWritable) {
    return storeFailure(StoreFault::notWritable, probed.error().detail);
  }
  return probed;
}

StorePrepared prepareStore(const std::string& dataFolder, DiskSpace& space) {
  StorePrepared prepared{checkStore(dataFolder, space), {}, std::nullopt, {}, UnsavedTakeBack::none};
  // Taken before WebKit opens the store, so that it holds what the last run
  // left whatever this run does.
  if (prepared.check) {
    prepared.copy = copyStore(dataFolder);
    prepared.reserve = reserveUnsavedRoom(dataFolder);
    prepared.unsaved = takeBackUnsavedRecords(dataFolder);
  } else {
    prepared.goodCopy = newestGoodCopy(dataFolder);
  }
  return prepared;
}

std::string describeStoreFault(StoreFault fault) {
  switch (fault) {
    case StoreFault::diskFull: return "the disk is full";
    case StoreFault::inUse: return "another program is using Quillby's records";
    case StoreFault::notWritable: return "Quillby's records cannot be written";
    case StoreFault::damaged: return "Quillby's records are damaged";
    case StoreFault::unreadable: return "Quillby's records cannot be read";
    case StoreFault::emptied: return "Quillby's records are empty, but a copy of them is kept";
    case StoreFault::foreignJournal: return "Quillby's records have a journal beside them that is not theirs";
    case StoreFault::misplaced: return "something that is not a folder is where Quillby keeps its records";
  }
  return "Quillby's records cannot be read";
}

std::string storeFaultAdvice(StoreFault fault, const std::string& dataFolder) {
  const std::string where = "Quillby keeps its records in " + dataFolder + ". Nothing there was changed.";
  switch (fault) {
    case StoreFault::diskFull:
      return where + "\nMake some room on that disk, then start Quillby again.";
    case StoreFault::inUse:
      return where + "\nClose the program that has them open, then start Quillby again.";
    case StoreFault::notWritable:
      return where + "\nMake that folder writable for you, then start Quillby again.";
    case StoreFault::damaged:
      return where + "\nA copy from each of the last three starts is kept in " + join(dataFolder, kStoreCopyFolderName) +
             "; put one back as " + join(join(dataFolder, kStoreFolderName), kStoreFileName) +
             ", or move the damaged file away to start with new records.";
    case StoreFault::emptied:
      return where + "\nThe file of your records holds none, but a copy from an earlier start in " +
             join(dataFolder, kStoreCopyFolderName) + " does.";
    case StoreFault::misplaced:
      return where + "\n" + join(dataFolder, kStoreFolderName) +
             " should be the folder of your records. Move it away to start with new records.";
    case StoreFault::foreignJournal:
      return where + "\nThe journal " + join(join(dataFolder, kStoreFolderName), kStoreFileName) +
             "-wal beside your records was written for another file, and would change them into other records. "
             "Quillby can open your records without it; the journal is moved to " +
             join(dataFolder, kSetAsideFolderName) + ", not deleted.";
    case StoreFault::unreadable:
      break;
  }
  return where + "\nStart Quillby again once the folder can be read.";
}

Result<void, std::string> copyStore(const std::string& dataFolder) {
  const std::string path = join(join(dataFolder, kStoreFolderName), kStoreFileName);
  if (!exists(path)) return {};
  const std::string copyFolder = join(dataFolder, kStoreCopyFolderName);
  if (mkdir(copyFolder.c_str(), 0700) != 0 && errno != EEXIST) {
    return Failure{"unable to create " + copyFolder + ": " + std::strerror(errno)};
  }
  const std::string copy = join(copyFolder, kStoreFileName);
  const std::string temp = copy + kCopyTempSuffix;
  // A temporary file left by a start that was cut short is no copy; where
  // it cannot go, the copy's own writes fail and say why.
  (void)unlink(temp.c_str());
  (void)unlink((temp + "-journal").c_str());

  Database source = openStore(path);
  if (!source || sqlite3_errcode(source.get()) != SQLITE_OK) {
    return Failure{"unable to open " + path + (source ? std::string(": ") + sqlite3_errmsg(source.get()) : "")};
  }
  sqlite3* rawTarget = nullptr;
  sqlite3_open_v2(temp.c_str(), &rawTarget, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database target(rawTarget);
  if (!target || sqlite3_errcode(target.get()) != SQLITE_OK) {
    (void)unlink(temp.c_str());
    return Failure{"unable to create " + temp};
  }
  // The backup reads through the write journal, so the copy holds every
  // write WebKit finished, also one not yet moved into the store itself.
  sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source.get(), "main");
  const int stepped = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
  const int finished = backup ? sqlite3_backup_finish(backup) : SQLITE_ERROR;
  std::string error = sqlite3_errmsg(target.get());
  // A store that fails the check never takes the place of a good copy.
  StoreCheck integrity;
  if (stepped == SQLITE_DONE && finished == SQLITE_OK) integrity = integrityCheck(target.get());
  // A copy with no records, or with the records of the newest copy, would
  // only push an older copy out.
  bool worthKeeping = true;
  if (integrity) {
    const std::optional<Entries> copied = entriesOf(target.get());
    Database newest = openCopy(copy);
    const std::optional<Entries> kept = newest ? entriesOf(newest.get()) : std::nullopt;
    worthKeeping = !copied || (!copied->empty() && copied != kept);
  }
  target.reset();
  if (integrity && !worthKeeping) {
    (void)unlink(temp.c_str());
    return {};
  }
  // A temporary file that stays is removed by the next start.
  if (!integrity) {
    (void)unlink(temp.c_str());
    return Failure{"not copied, " + path + " failed its check: " + integrity.error().detail};
  }
  source.reset();
  if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
    (void)unlink(temp.c_str());
    return Failure{"unable to copy " + path + ": " + error};
  }
  if (const auto synced = syncPath(temp, O_RDONLY); !synced) {
    return dropTemp(temp, "unable to write " + temp, synced.error());
  }
  const std::string previous = copy + kPreviousCopySuffix;
  if (exists(previous) && rename(previous.c_str(), (copy + kEarlierCopySuffix).c_str()) != 0) {
    return dropTemp(temp, "unable to keep " + previous, errno);
  }
  if (exists(copy) && rename(copy.c_str(), previous.c_str()) != 0) {
    return dropTemp(temp, "unable to keep " + copy, errno);
  }
  if (rename(temp.c_str(), copy.c_str()) != 0) return dropTemp(temp, "unable to write " + copy, errno);
  if (const auto synced = syncPath(copyFolder, O_RDONLY | O_DIRECTORY); !synced) {
    return Failure{"copied, but " + copyFolder + " was not synced, so a power cut may lose the copy: " +
                   std::strerror(synced.error())};
  }
  return {};
}

}  // namespace quillby

namespace quillby {

Result<std::string, std::string> newSetAsideFolder(const std::string& dataFolder) {
  return makeSetAsideFolder(dataFolder);
}

std::optional<StoreCopy> newestGoodCopy(const std::string& dataFolder) {
  for (const std::string& path : copyPaths(dataFolder)) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    Database db = openCopy(path);
    if (!db || !integrityCheck(db.get())) continue;
    const std::optional<Entries> entries = entriesOf(db.get());
    if (!entries || entries->empty()) continue;
    return StoreCopy{path, static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<int>(entries->size())};
  }
  return std::nullopt;
}

std::optional<CopiedRecord> newestCopyHolding(const std::string& dataFolder, std::string_view key,
                                              const CopiedTextReadable& readable) {
  struct Found {
    std::string path;
    std::int64_t takenAt;
  };
  std::vector<Found> copies;
  for (const std::string& path : copyPaths(dataFolder)) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    copies.push_back({path, static_cast<std::int64_t>(st.st_mtim.tv_sec)});
  }
  // A copy put back by hand may be newer than its name says.
  std::stable_sort(copies.begin(), copies.end(), [](const Found& a, const Found& b) { return a.takenAt > b.takenAt; });
  for (const Found& copy : copies) {
    Database db = openCopy(copy.path);
    if (!db || !integrityCheck(db.get())) continue;
    const std::optional<Entries> entries = entriesOf(db.get());
    if (!entries) continue;
    for (const auto& [name, value] : *entries) {
      if (name != key) continue;
      const std::optional<std::string> text = textOfValue(value);
      if (!text || text->empty() || !readable(*text, copy.takenAt)) continue;
      return CopiedRecord{copy.path, copy.takenAt, *text};
    }
  }
  return std::nullopt;
}

Result<std::string, std::string> repairStore(const std::string& dataFolder, StoreRepair repair,
                                             const std::string& copyPath) {
  const std::string folder = join(dataFolder, kStoreFolderName);
  const std::string path = join(folder, kStoreFileName);
  if (repair == StoreRepair::restoreCopy) {
    struct stat st {};
    if (lstat(copyPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Failure{copyPath + " is no longer there"};
  }
  Result<std::string, std::string> setAside = makeSetAsideFolder(dataFolder);
  if (!setAside) return setAside;
  struct stat st {};
  const bool folderMisplaced = lstat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  if (folderMisplaced) {
    if (auto moved = moveInto(folder, *setAside, kStoreFolderName); !moved) return Failure{moved.error()};
  } else {
    std::vector<const char*> suffixes{"-wal", "-shm"};
    if (repair == StoreRepair::restoreCopy) suffixes = {"", "-wal", "-shm", "-journal"};
    for (const char* suffix : suffixes) {
      if (auto moved = moveInto(path + suffix, *setAside, std::string(kStoreFileName) + suffix); !moved) {
        return Failure{moved.error()};
      }
    }
  }
  if (const auto synced = syncPath(*setAside, O_RDONLY | O_DIRECTORY); !synced) {
    return Failure{"unable to sync " + *setAside + ": " + std::strerror(synced.error())};
  }
  if (repair == StoreRepair::restoreCopy) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return Failure{"unable to create " + folder + ": " + std::strerror(errno)};
    }
    const std::string temp = path + kCopyTempSuffix;
    (void)unlink(temp.c_str());
    if (auto copied = copyBytes(copyPath, temp); !copied) {
      (void)unlink(temp.c_str());
      return Failure{copied.error()};
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
      const int error = errno;
      (void)unlink(temp.c_str());
      return Failure{"unable to put the copy in place as " + path + ": " + std::strerror(error)};
    }
  }
  if (const auto synced = syncPath(folder, O_RDONLY | O_DIRECTORY); !synced) {
    return Failure{"unable to sync " + folder + ": " + std::strerror(synced.error())};
  }
  return setAside;
}

}  // namespace quillby
