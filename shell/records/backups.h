// The daily backups of the records document: one file per day, written so
// that a crash at any moment leaves every older file whole, the newest
// fourteen kept.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "shell/base/worker_job.h"

#include "core/page_messages.h"

namespace quillby {

inline constexpr int kBackupsKept = 14;
inline constexpr const char* kBackupsFolderName = "backups";
// The page's link message that carries the records document.
inline constexpr const char* kBackupMessage = page_messages::backup::kName;
// Read only by the automation build: a named pipe at which each backup waits,
// its temporary file open, until something opens the pipe for writing and
// closes it again. A window test sees the program while a write is under way.
inline constexpr const char* kBackupGateVariable = "QUILLBY_TEST_BACKUP_GATE";
// Larger than any records file the page accepts back.
inline constexpr std::size_t kMaxBackupBytes = 10 * 1024 * 1024;

// Moments inside a backup write, for tests that stop the writer at each one.
enum class BackupStep { tempOpened, chunkWritten, tempSynced, renamed, folderSynced, oldRemoved };

// What a write that did not fail did.
enum class BackupWritten { written, alreadyThere };

class BackupFolder {
 public:
  explicit BackupFolder(std::string path, int kept = kBackupsKept);

  const std::string& path() const { return m_path; }

  // Writes records-DATE.json, unless that day's file is already there, then
  // removes the oldest files beyond the ones kept. The file appears under its
  // name only once it is whole and on disk. The error says what failed, for
  // the log.
  Result<BackupWritten, std::string> writeOnce(std::string_view dateKey, std::string_view document,
                                               const std::function<void(BackupStep)>& step = {});

  // records-DATE.json for a DateKey.
  static std::string fileName(std::string_view dateKey);

 private:
  std::string m_path;
  int m_kept;
};

// A step hook that holds the write at the temporary file's opening until the
// named pipe at `path` has been opened for writing and closed.
std::function<void(BackupStep)> holdAtPipe(std::string path);

// The backups of one run of the program: at most one attempt a day, and a
// failure written to the log once and otherwise kept from the user. Each
// write runs on a thread of its own, so the main loop never waits for the
// disk; its outcome comes back on the main loop.
class DailyBackups {
 public:
  using Step = std::function<void(BackupStep)>;

  // `step` runs on the writing thread at each step of a write.
  explicit DailyBackups(BackupFolder folder, Step step = {});
  DailyBackups(const DailyBackups&) = delete;
  DailyBackups& operator=(const DailyBackups&) = delete;
  // Waits for a write under way, so that the day's backup is not cut short
  // by the window closing.
  ~DailyBackups();

  // The first document offered on a given day is written; later ones that
  // day are ignored. One offered while a write is under way waits for it.
  void offer(std::string_view dateKey, std::string_view document);

  // Whether a write is under way or waits for its outcome to be taken.
  bool busy() const { return m_job != nullptr; }

 private:
  // Why an attempt on the writing thread came to no backup: the document
  // was not taken as records, which leaves the day's slot free, or the
  // write failed.
  struct NoBackup {
    enum class Cause { refused, failed } cause = Cause::failed;
    std::string why;
  };
  using Attempt = Result<BackupWritten, NoBackup>;

  void start(std::string dateKey, std::string document);
  void finished(const std::string& dateKey, const Attempt& attempt);

  BackupFolder m_folder;
  Step m_step;
  std::string m_triedOn;
  // The newest offer made while a write was under way.
  std::optional<std::pair<std::string, std::string>> m_waiting;
  std::unique_ptr<WorkerJob<Attempt>> m_job;
};

}  // namespace quillby
