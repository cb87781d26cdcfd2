// The file of unsaved records: written into room taken at start, and taken
// back through the store's replace journal.
#include "shell/records/unsaved_records.h"

#include <fcntl.h>
#include <glib.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/records.h"
#include "core/records_journal.h"
#include "shell/base/unique_fd.h"
#include "shell/records/backups.h"
#include "shell/records/sqlite_handles.h"
#include "shell/records/store_check.h"

namespace quillby {

namespace {

// WebKit's table of the page's entries: keys as text, values as UTF-16 bytes.
constexpr const char* kItemTable =
    "CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE PRIMARY KEY NOT NULL ON CONFLICT "
    "FAIL, value BLOB NOT NULL ON CONFLICT FAIL)";
// How long a lock held by another connection is waited for before the take-back fails as busy.
constexpr int kJournalBusyTimeoutMs = 2000;

// The default reads errno at the call; posix_fallocate returns its error instead of setting errno,
// so its code is passed in.
std::string errorOf(const std::string& what, int error = errno) { return what + ": " + std::strerror(error); }

// Writes from offset 0 over what the file holds and goes on after a short write: of 1000 bytes
// with 600 taken, the next pwrite sends the other 400 to offset 600.
Result<void, std::string> writeAt(int fd, const std::string& bytes, const std::string& path) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return Failure{errorOf("unable to write " + path)};
    done += static_cast<std::size_t>(put);
  }
  // Cutting comes after writing, so the document uses blocks the reserve already holds. Without
  // the cut, the rest of the 524288 reserved bytes would follow the document in the file.
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0) {
    return Failure{errorOf("unable to write " + path)};
  }
  return {};
}

// A rename changes the folder, not the file, so the folder needs its own fsync for the new name to
// survive a power cut.
Result<void, std::string> syncFolder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.ok() || ::fsync(fd.get()) != 0) return Failure{errorOf("unable to sync " + folder)};
  return {};
}

// Gives nothing for a symbolic link, a file above kMaxBackupBytes or a failed read; an empty file
// gives an empty string.
std::optional<std::string> readSmallFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!fd.ok() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<std::size_t>(info.st_size) > kMaxBackupBytes) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

bool execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Stores the entries as the page's replace journal, unless a journal of
// the page's own is there; false then.
Result<bool, std::string> storeJournal(const std::string& dataFolder, const std::string& journal) {
  const std::string folder = dataFolder + "/" + kStoreFolderName;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Failure{errorOf("unable to create " + folder)};
  const std::string path = folder + "/" + kStoreFileName;
  sqlite3* raw = nullptr;
  // The result goes unread because SQLite gives a handle even when opening fails, unless memory
  // ran out; the error is then read from that handle.
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  auto failed = [&db, &path](const char* what) {
    return Failure{std::string(what) + " " + path + ": " + (db ? sqlite3_errmsg(db.get()) : "out of memory")};
  };
  if (!db || sqlite3_errcode(db.get()) != SQLITE_OK) return failed("unable to open");
  sqlite3_busy_timeout(db.get(), kJournalBusyTimeoutMs);
  // BEGIN IMMEDIATE takes the write lock before the look-up, so no other connection can store a
  // journal between that check and the insert. An early return after this closes the connection
  // without a commit, and the transaction is rolled back.
  if (!execute(db.get(), "PRAGMA journal_mode=WAL") || !execute(db.get(), kItemTable) || !execute(db.get(), "BEGIN IMMEDIATE")) {
    return failed("unable to write");
  }
  sqlite3_stmt* rawStatement = nullptr;
  sqlite3_prepare_v2(db.get(), "SELECT length(value) FROM ItemTable WHERE key = ?", -1, &rawStatement, nullptr);
  Statement waiting(rawStatement);
  if (!waiting) return failed("unable to read");
  sqlite3_bind_text(waiting.get(), 1, kReplacingKey.data(), static_cast<int>(kReplacingKey.size()), SQLITE_STATIC);
  // An entry with an empty value counts as no journal; the insert below replaces it through the
  // key's conflict clause.
  const bool journalWaits = sqlite3_step(waiting.get()) == SQLITE_ROW && sqlite3_column_int(waiting.get(), 0) > 0;
  waiting.reset();
  if (journalWaits) {
    (void)execute(db.get(), "ROLLBACK");
    return false;
  }
  glong units = 0;
  // Gives null on invalid UTF-8. The count is in 16-bit units, not characters: "é" is one unit and
  // 2 blob bytes, an emoji outside the basic plane two units and 4 bytes.
  g_autofree gunichar2* text = g_utf8_to_utf16(journal.data(), static_cast<glong>(journal.size()), nullptr, &units, nullptr);
  if (!text) return Failure{std::string("the unsaved records are not text")};
  sqlite3_prepare_v2(db.get(), "INSERT INTO ItemTable VALUES (?, ?)", -1, &rawStatement, nullptr);
  Statement insert(rawStatement);
  if (!insert) return failed("unable to write");
  // SQLITE_STATIC makes SQLite use the bytes in place, so they must outlive the statement; text is
  // declared before it and so is freed after it.
  sqlite3_bind_text(insert.get(), 1, kReplacingKey.data(), static_cast<int>(kReplacingKey.size()), SQLITE_STATIC);
  // WebKit keeps each value as its UTF-16 code units, little-endian as on
  // the machines it runs on here.
  sqlite3_bind_blob(insert.get(), 2, text, static_cast<int>(units * 2), SQLITE_STATIC);
  if (sqlite3_step(insert.get()) != SQLITE_DONE) return failed("unable to write");
  insert.reset();
  if (!execute(db.get(), "COMMIT")) return failed("unable to write");
  return true;
}

// Moves the file into a set-aside folder of its own.
Result<std::string, std::string> setAside(const std::string& dataFolder, const std::string& path) {
  Result<std::string, std::string> folder = newSetAsideFolder(dataFolder);
  if (!folder) return folder;
  const std::string to = *folder + "/" + kUnsavedRecordsFileName;
  if (::rename(path.c_str(), to.c_str()) != 0) return Failure{errorOf("unable to move " + path + " to " + to)};
  if (auto synced = syncFolder(dataFolder); !synced) return Failure{synced.error()};
  return to;
}

}  // namespace

Result<void, std::string> reserveUnsavedRoom(const std::string& dataFolder) {
  const std::string path = dataFolder + "/" + kUnsavedReserveFileName;
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.ok()) return Failure{errorOf("unable to create " + path)};
  struct stat info {};
  // st_blocks counts 512-byte units, so the full reserve needs at least 1024 of them. Size alone
  // would also accept a sparse file, which has the length but no disk space behind it.
  if (::fstat(fd.get(), &info) == 0 && static_cast<std::size_t>(info.st_size) >= kUnsavedReserveBytes &&
      static_cast<std::size_t>(info.st_blocks) * 512 >= kUnsavedReserveBytes) {
    return {};
  }
  if (const int error = ::posix_fallocate(fd.get(), 0, kUnsavedReserveBytes); error != 0) {
    return Failure{errorOf("unable to take room for " + path, error)};
  }
  if (::fsync(fd.get()) != 0) return Failure{errorOf("unable to write " + path)};
  return {};
}

// The rename turns the reserve itself into the records file, so there is no reserve afterwards
// until reserveUnsavedRoom makes one. A document larger than the reserve still needs free disk
// space for the excess.
Result<void, std::string> keepUnsavedRecords(const std::string& dataFolder, const std::string& document) {
  const std::string path = dataFolder + "/" + kUnsavedRecordsFileName;
  const std::string reserve = dataFolder + "/" + kUnsavedReserveFileName;
  std::string written = reserve;
  UniqueFd fd(::open(reserve.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.ok()) {
    // A leftover of this name is removed first, since O_EXCL refuses one that exists.
    written = path + ".tmp";
    (void)::unlink(written.c_str());
    fd = UniqueFd(::open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.ok()) return Failure{errorOf("unable to create " + written)};
  }
  if (auto put = writeAt(fd.get(), document, written); !put) return put;
  // Some file systems report a failed write at close, so it is checked before the rename replaces
  // an earlier records file.
  if (fd.close() != 0) return Failure{errorOf("unable to write " + written)};
  if (::rename(written.c_str(), path.c_str()) != 0) return Failure{errorOf("unable to name " + path)};
  return syncFolder(dataFolder);
}

Result<UnsavedTakeBack, std::string> takeBackUnsavedRecords(const std::string& dataFolder) {
  const std::string path = dataFolder + "/" + kUnsavedRecordsFileName;
  struct stat info {};
  // lstat sees a symbolic link itself; readSmallFile then refuses it and the link is set aside.
  if (::lstat(path.c_str(), &info) != 0) return UnsavedTakeBack::none;
  const std::optional<std::string> document = readSmallFile(path);
  // An unreadable file becomes a failed check, so it goes the same way as a document that does not
  // pass.
  const RecordsCheck check = document ? checkRecordsDocument(*document) : RecordsCheck(Failure{RecordsFailure{}});
  if (!check) {
    if (auto moved = setAside(dataFolder, path); !moved) return Failure{moved.error()};
    return UnsavedTakeBack::setAside;
  }
  // The journal is committed before the file moves: a stop between the two leaves the entries in
  // both places, not in neither.
  Result<bool, std::string> stored = storeJournal(dataFolder, replaceJournalText(entryList(*check)));
  if (!stored) return Failure{stored.error()};
  if (!*stored) return UnsavedTakeBack::waits;
  if (auto moved = setAside(dataFolder, path); !moved) return Failure{moved.error()};
  return UnsavedTakeBack::takenBack;
}

}  // namespace quillby
