#include "shell/records/backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/date_key.h"
#include "core/records.h"
#include "shell/base/shell_log.h"
#include "shell/base/test_gate.h"
#include "shell/base/unique_fd.h"

namespace quillby {

namespace {

constexpr std::string_view kPrefix = "records-";
constexpr std::string_view kSuffix = ".json";
constexpr std::string_view kTempPrefix = ".records-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kChunkBytes = 64 * 1024;

bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool startsWith(std::string_view s, std::string_view start) { return s.substr(0, start.size()) == start; }

// records-DATE.json for a real calendar date and nothing else: a file the
// user put here under another name is never counted or removed.
bool isBackupName(std::string_view name) {
  if (!startsWith(name, kPrefix) || !endsWith(name, kSuffix)) return false;
  return parseDateKey(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size())).has_value();
}

// .records-DATE.tmp for a real date: what this program names a backup being
// written.
bool isTempName(std::string_view name) {
  if (!startsWith(name, kTempPrefix) || !endsWith(name, kTempSuffix)) return false;
  return parseDateKey(name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size()))
      .has_value();
}

// Whether the name in the folder is a plain file, not following a link.
bool isPlainFile(int folder, const std::string& name) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// What failed, with the system's reason.
Failure<std::string> failure(const std::string& what, const std::string& path, int error = errno) {
  return Failure{what + " " + path + ": " + std::strerror(error)};
}
Failure<std::string> failure(std::string what) { return Failure{std::move(what)}; }

// The errors below are the system's errno.
Result<void, int> makeFolder(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return Failure{errno};
  }
  struct stat info {};
  // Something else in the folder's place leaves errno at EEXIST, from the
  // mkdir above: what is said is that something is there.
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return Failure{errno};
  return {};
}

Result<void, int> writeAll(int fd, std::string_view bytes, const std::function<void(BackupStep)>& step) {
  while (!bytes.empty()) {
    const std::size_t size = std::min(bytes.size(), kChunkBytes);
    const ssize_t written = ::write(fd, bytes.data(), size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Failure{errno};
    bytes.remove_prefix(static_cast<std::size_t>(written));
    if (step) step(BackupStep::chunkWritten);
  }
  return {};
}

// Writes the whole document and puts it on disk; the file is then closed.
Result<void, int> writeAndSync(UniqueFd& file, std::string_view bytes, const std::function<void(BackupStep)>& step) {
  if (auto written = writeAll(file.get(), bytes, step); !written) return written;
  if (::fsync(file.get()) != 0) return Failure{errno};
  if (file.close() != 0) return Failure{errno};
  return {};
}

}  // namespace

BackupFolder::BackupFolder(std::string path, int kept) : m_path(std::move(path)), m_kept(kept) {}

std::string BackupFolder::fileName(std::string_view dateKey) {
  return std::string(kPrefix) + std::string(dateKey) + std::string(kSuffix);
}

Result<BackupWritten, std::string> BackupFolder::writeOnce(std::string_view dateKey, std::string_view document,
                                                           const std::function<void(BackupStep)>& step) {
  const std::string name = fileName(dateKey);
  if (!isBackupName(name)) return failure("not a date: " + std::string(dateKey));
  if (const auto made = makeFolder(m_path); !made) {
    return failure("unable to create the folder", m_path, made.error());
  }

  // Every step works inside the folder opened here, so that nothing swapped
  // in along its path later can send a write or a removal elsewhere; a link
  // in the folder's own place is refused.
  UniqueFd folder(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.ok()) return failure("unable to open the folder (a link is refused)", m_path);
  struct stat there {};
  if (::fstatat(folder.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return BackupWritten::alreadyThere;

  // A write cut short by a crash leaves only a temporary file, which never
  // counts as a backup and is removed by the next write; so is one that a
  // failed removal below leaves.
  const std::string temp = std::string(kTempPrefix) + std::string(dateKey) + std::string(kTempSuffix);
  if (isPlainFile(folder.get(), temp)) (void)::unlinkat(folder.get(), temp.c_str(), 0);
  {
    UniqueFd file(::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.ok()) return failure("unable to create", m_path + "/" + temp);
    if (step) step(BackupStep::tempOpened);
    if (const auto written = writeAndSync(file, document, step); !written) {
      (void)::unlinkat(folder.get(), temp.c_str(), 0);
      return failure("unable to write", m_path + "/" + temp, written.error());
    }
    if (step) step(BackupStep::tempSynced);
  }
  if (::renameat2(folder.get(), temp.c_str(), folder.get(), name.c_str(), RENAME_NOREPLACE) != 0) {
    const bool already = errno == EEXIST;
    auto error = failure("unable to rename to", m_path + "/" + name);
    (void)::unlinkat(folder.get(), temp.c_str(), 0);
    if (already) return BackupWritten::alreadyThere;
    return error;
  }
  if (step) step(BackupStep::renamed);
  if (::fsync(folder.get()) != 0) return failure("unable to sync the folder", m_path);
  if (step) step(BackupStep::folderSynced);

  // The new file is on disk before any old one goes. Only plain files under
  // the names this program writes count; the day's own backup always stays,
  // and the others are kept newest first by their dates.
  std::vector<std::string> older;
  // The listing gets a descriptor of its own, which closedir closes.
  UniqueFd listing(::dup(folder.get()));
  DIR* dir = listing.ok() ? ::fdopendir(listing.get()) : nullptr;
  if (dir) {
    listing.release();
    while (const dirent* entry = ::readdir(dir)) {
      const std::string entryName = entry->d_name;
      if (entryName == name || !isPlainFile(folder.get(), entryName)) continue;
      if (isBackupName(entryName)) {
        older.push_back(entryName);
      } else if (isTempName(entryName)) {
        (void)::unlinkat(folder.get(), entryName.c_str(), 0);
      }
    }
    ::closedir(dir);
  }
  // Real dates as keys sort as text in date order.
  std::sort(older.begin(), older.end());
  const std::size_t othersKept = static_cast<std::size_t>(std::max(m_kept, 1) - 1);
  for (std::size_t i = 0; i + othersKept < older.size(); ++i) {
    (void)::unlinkat(folder.get(), older[i].c_str(), 0);
    if (step) step(BackupStep::oldRemoved);
  }
  // An old file whose removal did not reach the disk, or failed, is removed
  // again by the next day's write: neither is a failure of today's backup.
  (void)::fsync(folder.get());
  return BackupWritten::written;
}

std::function<void(BackupStep)> holdAtPipe(std::string path) {
  return [path = std::move(path)](BackupStep step) {
    if (step == BackupStep::tempOpened) waitAtGate(path);
  };
}

DailyBackups::DailyBackups(BackupFolder folder, Step step) : m_folder(std::move(folder)), m_step(std::move(step)) {}

DailyBackups::~DailyBackups() = default;

void DailyBackups::offer(std::string_view dateKey, std::string_view document) {
  if (dateKey == m_triedOn) return;
  if (m_job) {
    m_waiting.emplace(std::string(dateKey), std::string(document));
    return;
  }
  start(std::string(dateKey), std::string(document));
}

void DailyBackups::start(std::string dateKey, std::string document) {
  // The work gets copies of all it needs: it shares nothing with the main
  // loop while it runs.
  auto work = [folder = m_folder, step = m_step, dateKey, document = std::move(document)]() mutable {
    // Only a records document this program can read back takes the day's
    // slot; anything else is logged, and the day's backup still waits.
    // A record the page could not read is carried as stored: the backup
    // keeps it whole beside the others.
    const RecordsCheck check = checkRecordsDocument(document, EntryReading::asStored);
    if (!check) {
      return Attempt(Failure{NoBackup{NoBackup::Cause::refused,
                                      recordsProblemMessage(check.error().problem, check.error().detail)}});
    }
    Result<BackupWritten, std::string> written = folder.writeOnce(dateKey, document, step);
    if (!written) return Attempt(Failure{NoBackup{NoBackup::Cause::failed, written.error()}});
    return Attempt(*written);
  };
  m_job = std::make_unique<WorkerJob<Attempt>>(
      std::move(work), [this, dateKey](Attempt attempt) { finished(dateKey, attempt); });
}

void DailyBackups::finished(const std::string& dateKey, const Attempt& attempt) {
  m_job.reset();
  if (!attempt && attempt.error().cause == NoBackup::Cause::refused) {
    logLine("quillby: a backup of the records was refused: %s", attempt.error().why.c_str());
  } else {
    m_triedOn = dateKey;
    if (!attempt) logLine("quillby: no backup of the records today: %s", attempt.error().why.c_str());
  }
  if (m_waiting) {
    auto [waitingDate, waitingDocument] = std::move(*m_waiting);
    m_waiting.reset();
    offer(waitingDate, waitingDocument);
  }
}

}  // namespace quillby
