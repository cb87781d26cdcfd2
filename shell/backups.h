// The daily backups of the records document: one file per day, written so
// that a crash at any moment leaves every older file whole, the newest
// fourteen kept.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/page_messages.h"

namespace quillby {

inline constexpr int kBackupsKept = 14;
inline constexpr const char* kBackupsFolderName = "backups";
// The page's link message that carries the records document.
inline constexpr const char* kBackupMessage = page_messages::backup::kName;
// Larger than any records file the page accepts back.
inline constexpr std::size_t kMaxBackupBytes = 10 * 1024 * 1024;

// Moments inside a backup write, for tests that stop the writer at each one.
enum class BackupStep { tempOpened, chunkWritten, tempSynced, renamed, folderSynced, oldRemoved };

struct BackupOutcome {
  enum class Kind { written, alreadyThere, failed };
  Kind kind = Kind::failed;
  std::string error;  // what failed, for the log
};

class BackupFolder {
 public:
  explicit BackupFolder(std::string path, int kept = kBackupsKept);

  const std::string& path() const { return m_path; }

  // Writes records-DATE.json, unless that day's file is already there, then
  // removes the oldest files beyond the ones kept. The file appears under its
  // name only once it is whole and on disk.
  BackupOutcome writeOnce(std::string_view dateKey, std::string_view document,
                          const std::function<void(BackupStep)>& step = {});

  // records-DATE.json for a DateKey.
  static std::string fileName(std::string_view dateKey);

 private:
  std::string m_path;
  int m_kept;
};

// The backups of one run of the program: at most one attempt a day, and a
// failure written to the log once and otherwise kept from the user.
class DailyBackups {
 public:
  explicit DailyBackups(BackupFolder folder) : m_folder(std::move(folder)) {}

  // The first document offered on a given day is written; later ones that
  // day are ignored.
  void offer(std::string_view dateKey, std::string_view document);

 private:
  BackupFolder m_folder;
  std::string m_triedOn;
};

}  // namespace quillby
