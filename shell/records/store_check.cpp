// The start-up check of the page's SQLite store and the copy of it that each
// start keeps.
#include "shell/records/store_check.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "shell/base/unique_fd.h"
#include "shell/records/sqlite_handles.h"

namespace quillby {

namespace {

// Another program may hold the store for a moment, as a backup tool reading
// it does; only a lock that outlasts this counts as the store being in use.
constexpr int kBusyTimeoutMs = 2000;
// The journal's shared-memory index and the first frames of a write.
constexpr std::uint64_t kJournalBytes = 64 * 1024;
constexpr const char* kCopyTempSuffix = ".tmp";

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
// every entry read, and the write lock taken and given back.
StoreCheck probeStore(const std::string& path) {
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
  if (tables > 0 && !run(db.get(), "SELECT key, value FROM ItemTable")) return failureOf(db.get());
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

  // SQLite makes the journal and its index beside the store; what this check
  // made of them goes again when it fails, so that the files are as they were.
  std::vector<std::string> madeHere;
  for (const char* suffix : {"-wal", "-shm"}) {
    if (!exists(path + suffix)) madeHere.push_back(path + suffix);
  }
  const StoreCheck probed = probeStore(path);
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
  StorePrepared prepared{checkStore(dataFolder, space), {}};
  // Taken before WebKit opens the store, so that it holds what the last run
  // left whatever this run does.
  if (prepared.check) prepared.copy = copyStore(dataFolder);
  return prepared;
}

std::string describeStoreFault(StoreFault fault) {
  switch (fault) {
    case StoreFault::diskFull: return "the disk is full";
    case StoreFault::inUse: return "another program is using Quillby's records";
    case StoreFault::notWritable: return "Quillby's records cannot be written";
    case StoreFault::damaged: return "Quillby's records are damaged";
    case StoreFault::unreadable: return "Quillby's records cannot be read";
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
  target.reset();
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
