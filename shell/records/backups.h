// The daily backups of the records document: one file per day, written again
// as the day goes on, so that a crash at any moment leaves every older file
// whole, the newest fourteen kept; and a backup of its own before each
// REPLACE.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "shell/base/glib_ptr.h"
#include "shell/base/worker_job.h"

#include "core/page_messages.h"

namespace quillby {

inline constexpr int kBackupsKept = 14;
inline constexpr const char* kBackupsFolderName = "backups";
// Read only by the automation build: a named pipe at which each backup waits,
// its temporary file open, until something opens the pipe for writing and
// closes it again. A window test sees the program while a write is under way.
inline constexpr const char* kBackupGateVariable = "QUILLBY_TEST_BACKUP_GATE";
// Larger than any records file the page accepts back.
inline constexpr std::size_t kMaxBackupBytes = 10 * 1024 * 1024;
// How often the day's file is written again while the records change.
inline constexpr int kBackupAgainSeconds = 300;

// Moments inside a backup write, for tests that stop the writer at each one.
enum class BackupStep { tempOpened, chunkWritten, tempSynced, renamed, folderSynced, oldRemoved };

// What a write that did not fail did. `kept`: the day's file holds more
// sessions than the document, and stays as it was.
enum class BackupWritten { written, alreadyThere, kept };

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
  // Writes records-DATE.json in place of the day's file where there is one,
  // then removes the oldest files as writeOnce does.
  Result<BackupWritten, std::string> writeAgain(std::string_view dateKey, std::string_view document,
                                                const std::function<void(BackupStep)>& step = {});
  // Writes a file of its own name beside the backups, never counted among
  // them nor removed; `stamp` names the moment: 2026-03-07-142501.
  Result<BackupWritten, std::string> writeBeforeReplace(std::string_view stamp, std::string_view document,
                                                        const std::function<void(BackupStep)>& step = {});
  // The day's file as it is, where it is a plain file of at most
  // kMaxBackupBytes.
  std::optional<std::string> read(std::string_view dateKey) const;

  // records-DATE.json for a DateKey.
  static std::string fileName(std::string_view dateKey);
  // before-replace-STAMP.json.
  static std::string beforeReplaceName(std::string_view stamp);

 private:
  enum class Existing { keep, replace };
  Result<BackupWritten, std::string> put(const std::string& name, const std::string& temp, std::string_view document,
                                         Existing existing, const std::function<void(BackupStep)>& step);
  void removeOldest(int folder, const std::string& name, const std::function<void(BackupStep)>& step);

  std::string m_path;
  int m_kept;
};

// A step hook that holds the write at the temporary file's opening until the
// named pipe at `path` has been opened for writing and closed.
std::function<void(BackupStep)> holdAtPipe(std::string path);

// The backups of one run of the program. The first document of a day is
// written at once; later ones that day write the day's file again, at most
// every `againAfterSeconds`, and the last one waiting is written when the
// owner goes. A failure is written to the log once and handed to
// `onOutcome`, which hears again once a backup is written after it. Each
// write runs on a thread of its own, so the main loop never waits for the
// disk; its outcome comes back on the main loop.
class DailyBackups {
 public:
  using Step = std::function<void(BackupStep)>;
  // The failure in words, or the empty text once a backup was written
  // after one.
  using OnOutcome = std::function<void(const std::string& failure)>;

  // `step` runs on the writing thread at each step of a write.
  explicit DailyBackups(BackupFolder folder, Step step = {}, int againAfterSeconds = kBackupAgainSeconds);
  DailyBackups(const DailyBackups&) = delete;
  DailyBackups& operator=(const DailyBackups&) = delete;
  // Waits for a write under way, then writes the document still waiting,
  // so that the day's backup holds the day's last change.
  ~DailyBackups();

  void setOnOutcome(OnOutcome onOutcome) { m_onOutcome = std::move(onOutcome); }

  // A document of the records as they are on a day. One offered while a
  // write is under way, or too soon after the last, waits; a newer offer
  // takes its place.
  void offer(std::string_view dateKey, std::string_view document);
  // The records that a REPLACE is about to replace, kept under a name of
  // their own; written before any waiting daily backup.
  void offerBeforeReplace(std::string_view stamp, std::string_view document);

  // Whether a write is under way, waits for its outcome to be taken, or
  // waits for its time.
  bool busy() const { return m_job != nullptr || m_daily || !m_beforeReplace.empty(); }
  // Whether a write is under way or waits for its outcome to be taken.
  bool writing() const { return m_job != nullptr; }

 private:
  // Why an attempt on the writing thread came to no backup: the document
  // was not taken as records, which leaves the day's slot free, or the
  // write failed.
  struct NoBackup {
    enum class Cause { refused, failed } cause = Cause::failed;
    std::string why;
  };
  using Attempt = Result<BackupWritten, NoBackup>;
  // One write: a day's backup, or the one before a REPLACE.
  struct Offer {
    enum class Kind { daily, beforeReplace } kind = Kind::daily;
    // The DateKey of a daily backup, the stamp of the other.
    std::string name;
    std::string document;
  };

  static Attempt attempt(BackupFolder folder, const Step& step, const Offer& offer);
  static gboolean onDue(gpointer self);
  // Starts the next write that may go now, or waits for its time.
  void pump();
  void start(Offer offer);
  void finished(const Offer& offer, const Attempt& attempt);

  BackupFolder m_folder;
  Step m_step;
  gint64 m_againAfterUs;
  // The day of the last daily write that took the day's slot, and when it
  // started.
  std::string m_writtenOn;
  gint64 m_writtenAtUs = 0;
  // What waits to be written.
  std::optional<Offer> m_daily;
  std::vector<Offer> m_beforeReplace;
  std::string m_lastFailure;
  OnOutcome m_onOutcome;
  SourceHandle m_due;
  std::unique_ptr<WorkerJob<Attempt>> m_job;
};

}  // namespace quillby
