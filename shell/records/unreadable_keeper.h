// Keeps the text of a stored record that the page could not read, whole, in
// a file of its own in the data folder, and looks through the backups for
// the newest one that holds a readable version, and through the start
// copies of the store, for the page to offer back.
// The disk work runs on a thread of its own; the answer comes back on the
// main loop.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/page_messages.h"
#include "shell/base/worker_job.h"

namespace quillby {

inline constexpr const char* kUnreadableFolderName = "unreadable";

// Writes the text as KEY-STAMP.txt in `folder` (made where missing): a new
// file, synced, then the folder synced. A file of that key already holding
// exactly this text is kept as it is, so that a record damaged for several
// starts leaves one file. Gives the file's path, or says what failed.
Result<std::string, std::string> keepUnreadableText(const std::string& folder, std::string_view key,
                                                    std::string_view stamp, std::string_view text);

struct ReadableBackup {
  // The backup's day, as its file is named.
  std::string date;
  std::string document;
};

// The newest backup in the folder whose entry for `key` is not empty and
// reads whole; none where no backup holds one.
std::optional<ReadableBackup> newestReadableBackup(const std::string& backupsFolder, std::string_view key);

// The newest readable version of the record: from a backup, or from a start
// copy of the store (the record's text alone) where no backup of the copy's
// day or later holds one.
struct ReadableVersion {
  enum class Source { backup, storeCopy } source = Source::backup;
  // The backup's day, or the copy's in local time.
  std::string date;
  // A backup's whole document, or the record's text in the copy.
  std::string text;
};

std::optional<ReadableVersion> newestReadableVersion(const std::string& backupsFolder, const std::string& dataFolder,
                                                     std::string_view key);

class UnreadableKeeper {
 public:
  using Answer = std::function<void(const std::string& body)>;

  // `answer` gets the body of the message that tells the page. The start
  // copies of the store are looked for in `dataFolder`.
  UnreadableKeeper(std::string folder, std::string backupsFolder, std::string dataFolder, Answer answer);
  UnreadableKeeper(const UnreadableKeeper&) = delete;
  UnreadableKeeper& operator=(const UnreadableKeeper&) = delete;
  // Waits for writes under way: a kept text is never cut short by a close.
  ~UnreadableKeeper();

  // The page's message: {"key","text"}. One that is not of that form, or
  // names no record, is ignored.
  void keep(std::string_view key, std::string_view text, std::string_view stamp);

 private:
  std::string m_folder;
  std::string m_backupsFolder;
  std::string m_dataFolder;
  Answer m_answer;
  int m_nextJob = 0;
  std::map<int, std::unique_ptr<WorkerJob<page_messages::unreadable_kept::Body>>> m_jobs;
};

}  // namespace quillby
