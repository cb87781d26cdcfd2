/*
 * Keeps dated copies of a document in one folder, at most one file per day. DailyBackups::offer
 * drops repeated days and oversized documents, then hands the rest to BackupFolder::writeOnce,
 * which does the disk work. That writes and syncs a temporary file, renames it to its dated name,
 * syncs the folder and only then prunes old files. The order carries the crash guarantee, so a
 * step must not move ahead of the one before it. Errors travel back as text in a BackupOutcome,
 * and offer prints them to standard error.
 */
#include "shell/backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quillby {

namespace {

constexpr std::string_view kPrefix = "records-";
constexpr std::string_view kSuffix = ".json";
constexpr std::string_view kTempPrefix = ".records-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kChunkBytes = 64 * 1024;

// Owns one file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const { return m_fd; }
  bool ok() const { return m_fd >= 0; }
  // Sets m_fd to -1 even when the close fails, so the destructor cannot close a number that may
  // since have been given to another file. A second call returns 0.
  int close() {
    if (m_fd < 0) return 0;
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
  }

 private:
  int m_fd = -1;
};

bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool startsWith(std::string_view s, std::string_view start) { return s.substr(0, start.size()) == start; }

// records-YYYY-MM-DD.json and nothing else: a file the user put here under
// another name is never removed.
bool isBackupName(std::string_view name) {
  if (!startsWith(name, kPrefix) || !endsWith(name, kSuffix)) return false;
  // The prefix and suffix cannot overlap in a name that passed both tests, so the subtraction
  // never wraps. For records-2024-05-09.json it is 23 - 8 - 5 = 10 characters.
  const std::string_view date = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  // Only the shape is checked: 2024-99-99 passes too. Fixed width and digits are what the sorting
  // by name in writeOnce relies on.
  for (std::size_t i = 0; i < date.size(); ++i) {
    if (i != 4 && i != 7 && (date[i] < '0' || date[i] > '9')) return false;
  }
  return true;
}

// Reads errno, so it has to run before any other system call, such as the unlink that cleans up,
// can overwrite it.
std::string failure(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool makeFolder(const std::string& path) {
  // Makes each parent in turn: for /a/b it calls mkdir on /a, then on /a/b. Starting at 1 keeps a
  // leading slash from yielding an empty part.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so the final path is checked
  // to be a directory.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Handles short writes by dropping just the bytes the system took. A document of 150 KiB takes
// three rounds when no write is short: 64, 64 and 22 KiB. An empty document succeeds without a
// write.
bool writeAll(int fd, std::string_view bytes, const std::function<void(BackupStep)>& step) {
  while (!bytes.empty()) {
    const std::size_t size = std::min(bytes.size(), kChunkBytes);
    const ssize_t written = ::write(fd, bytes.data(), size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    if (step) step(BackupStep::chunkWritten);
  }
  return true;
}

}  // namespace

BackupFolder::BackupFolder(std::string path, int kept) : m_path(std::move(path)), m_kept(kept) {}

std::string BackupFolder::fileName(std::string_view dateKey) {
  return std::string(kPrefix) + std::string(dateKey) + std::string(kSuffix);
}

BackupOutcome BackupFolder::writeOnce(std::string_view dateKey, std::string_view document,
                                      const std::function<void(BackupStep)>& step) {
  using Kind = BackupOutcome::Kind;
  const std::string name = fileName(dateKey);
  // Checked before any path is built, so a date key holding a slash or other text never reaches
  // the disk.
  if (!isBackupName(name)) return {Kind::failed, "not a date: " + std::string(dateKey)};
  if (!makeFolder(m_path)) return {Kind::failed, failure("unable to create the folder", m_path)};
  const std::string target = m_path + "/" + name;
  if (::access(target.c_str(), F_OK) == 0) return {Kind::alreadyThere, {}};

  // Opened before the temporary file is made, so a failure here leaves nothing to clean up. The
  // descriptor is needed later to sync the folder's entries.
  Fd folder(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.ok()) return {Kind::failed, failure("unable to open the folder", m_path)};

  // A write cut short by a crash leaves only a temporary file, which never
  // counts as a backup and is removed by the next write.
  const std::string temp = m_path + "/" + std::string(kTempPrefix) + std::string(dateKey) + std::string(kTempSuffix);
  {
    Fd file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file.ok()) return {Kind::failed, failure("unable to create", temp)};
    if (step) step(BackupStep::tempOpened);
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file. Closing explicitly lets a close error count as a failed write.
    if (!writeAll(file.get(), document, step) || ::fsync(file.get()) != 0 || file.close() != 0) {
      const std::string error = failure("unable to write", temp);
      ::unlink(temp.c_str());
      return {Kind::failed, error};
    }
    if (step) step(BackupStep::tempSynced);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const std::string error = failure("unable to rename to", target);
    ::unlink(temp.c_str());
    return {Kind::failed, error};
  }
  if (step) step(BackupStep::renamed);
  if (::fsync(folder.get()) != 0) return {Kind::failed, failure("unable to sync the folder", m_path)};
  if (step) step(BackupStep::folderSynced);

  // The new file is on disk before any old one goes.
  std::vector<std::string> backups;
  if (DIR* dir = ::opendir(m_path.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view entryName = entry->d_name;
      if (isBackupName(entryName)) {
        backups.emplace_back(entryName);
      } else if (startsWith(entryName, kTempPrefix) && endsWith(entryName, kTempSuffix)) {
        ::unlink((m_path + "/" + std::string(entryName)).c_str());
      }
    }
    ::closedir(dir);
  }
  // Year, month and day are zero-padded and in that order, so sorting by name puts the oldest
  // first.
  std::sort(backups.begin(), backups.end());
  const std::size_t kept = static_cast<std::size_t>(std::max(m_kept, 1));
  // With 16 backups and 14 kept, indexes 0 and 1 go. Adding kept to i, instead of subtracting it
  // from the size, avoids unsigned wrap when there are fewer files than that.
  for (std::size_t i = 0; i + kept < backups.size(); ++i) {
    ::unlink((m_path + "/" + backups[i]).c_str());
    if (step) step(BackupStep::oldRemoved);
  }
  (void)::fsync(folder.get());
  return {Kind::written, {}};
}

void DailyBackups::offer(std::string_view dateKey, std::string_view document) {
  if (dateKey == m_triedOn) return;
  // Noted before the attempt, so a failed or oversized document also uses up the day and the log
  // gets one line, not one per offer.
  m_triedOn = std::string(dateKey);
  const BackupOutcome outcome = document.size() > kMaxBackupBytes
                                    ? BackupOutcome{BackupOutcome::Kind::failed, "the records are too large"}
                                    : m_folder.writeOnce(dateKey, document);
  if (outcome.kind == BackupOutcome::Kind::failed) {
    std::fprintf(stderr, "quillby: no backup of the records today: %s\n", outcome.error.c_str());
  }
}

}  // namespace quillby
