#include "shell/records/unreadable_keeper.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/date_key.h"
#include "core/records.h"
#include "core/records_journal.h"
#include "shell/base/unique_fd.h"
#include "shell/records/disk_files.h"
#include "shell/records/store_check.h"

namespace quillby {

namespace {

constexpr std::string_view kSuffix = ".txt";
constexpr std::string_view kBackupPrefix = "records-";
constexpr std::string_view kBackupSuffix = ".json";

// The whole of a plain file in the folder, up to `most` bytes; none where it
// is no plain file or is larger.
std::optional<std::string> readPlainFile(int folder, const std::string& name, std::size_t most) {
  UniqueFd file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.ok()) return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > most) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::vector<std::string> names(int folder) {
  std::vector<std::string> out;
  UniqueFd listing(::dup(folder));
  DIR* dir = listing.ok() ? ::fdopendir(listing.get()) : nullptr;
  if (!dir) return out;
  listing.release();
  while (const dirent* entry = ::readdir(dir)) out.emplace_back(entry->d_name);
  ::closedir(dir);
  return out;
}

// The local day of a moment, as a DateKey; empty where it has none.
std::string localDateOf(std::int64_t seconds) {
  g_autoptr(GDateTime) moment = g_date_time_new_from_unix_local(seconds);
  if (!moment) return {};
  g_autofree char* text = g_date_time_format(moment, "%Y-%m-%d");
  return text ? text : "";
}

bool startsWith(std::string_view s, std::string_view start) { return s.substr(0, start.size()) == start; }
bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

Result<std::string, std::string> keepUnreadableText(const std::string& folder, std::string_view key,
                                                    std::string_view stamp, std::string_view text) {
  if (!page_messages::keep_unreadable::knownKey(key)) return Failure{std::string("not a record: ") + std::string(key)};
  if (const auto made = makePrivateFolder(folder); !made) {
    return fileFailure("unable to create the folder", folder, made.error());
  }
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.ok()) return fileFailure("unable to open the folder (a link is refused)", folder);

  const std::string prefix = std::string(key) + "-";
  for (const std::string& name : names(dir.get())) {
    if (!startsWith(name, prefix) || !endsWith(name, kSuffix)) continue;
    const std::optional<std::string> there = readPlainFile(dir.get(), name, text.size());
    if (there && *there == text) return folder + "/" + name;
  }
  // A second text of the same key in the same second gets a number.
  for (int n = 1; n < 100; ++n) {
    const std::string name = prefix + std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + std::string(kSuffix);
    UniqueFd file(::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.ok() && errno == EEXIST) continue;
    const std::string path = folder + "/" + name;
    if (!file.ok()) return fileFailure("unable to create", path);
    if (const auto written = writeSyncAndClose(file, text); !written) {
      (void)::unlinkat(dir.get(), name.c_str(), 0);
      return fileFailure("unable to write", path, written.error());
    }
    if (::fsync(dir.get()) != 0) return fileFailure("unable to sync the folder", folder);
    return path;
  }
  return Failure{"no free name in " + folder};
}

std::optional<ReadableBackup> newestReadableBackup(const std::string& backupsFolder, std::string_view key) {
  UniqueFd dir(::open(backupsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.ok()) return std::nullopt;
  std::vector<std::string> dated;
  for (const std::string& name : names(dir.get())) {
    if (!startsWith(name, kBackupPrefix) || !endsWith(name, kBackupSuffix)) continue;
    const std::string date =
        name.substr(kBackupPrefix.size(), name.size() - kBackupPrefix.size() - kBackupSuffix.size());
    if (parseDateKey(date)) dated.push_back(date);
  }
  // Real dates sort as text in date order; the newest first.
  std::sort(dated.rbegin(), dated.rend());
  for (const std::string& date : dated) {
    const std::string name = std::string(kBackupPrefix) + date + std::string(kBackupSuffix);
    std::optional<std::string> document = readPlainFile(dir.get(), name, kMaxRecordsBytes);
    if (!document) continue;
    const RecordsCheck check = checkRecordsDocument(*document, EntryReading::asStored);
    if (!check) continue;
    for (const StoredEntry& e : entryList(*check)) {
      if (e.key != key || e.text.empty() || !entryReadable(e.key, e.text)) continue;
      // Only values an import would take count; the page knows the breeds.
      if (!journalValuesAcceptable({e}, date, [](std::string_view) { return true; })) continue;
      return ReadableBackup{.date = date, .document = std::move(*document)};
    }
  }
  return std::nullopt;
}

std::optional<ReadableVersion> newestReadableVersion(const std::string& backupsFolder, const std::string& dataFolder,
                                                     std::string_view key) {
  std::optional<ReadableBackup> backup = newestReadableBackup(backupsFolder, key);
  // Only values an import would take count, as for a backup.
  const std::optional<CopiedRecord> copy =
      newestCopyHolding(dataFolder, key, [key](std::string_view text, std::int64_t takenAt) {
        const std::string date = localDateOf(takenAt);
        const StoredEntry entry{std::string(key), std::string(text)};
        return !date.empty() && entryReadable(entry.key, entry.text) &&
               journalValuesAcceptable({entry}, date, [](std::string_view) { return true; });
      });
  const std::string copyDate = copy ? localDateOf(copy->takenAt) : std::string();
  // A backup of the copy's day or later is preferred: it is what the user
  // knows, and the page checks it whole.
  if (backup && (!copy || backup->date >= copyDate)) {
    return ReadableVersion{.source = ReadableVersion::Source::backup, .date = backup->date,
                           .text = std::move(backup->document)};
  }
  if (copy) return ReadableVersion{.source = ReadableVersion::Source::storeCopy, .date = copyDate, .text = copy->text};
  return std::nullopt;
}

UnreadableKeeper::UnreadableKeeper(std::string folder, std::string backupsFolder, std::string dataFolder, Answer answer)
    : m_folder(std::move(folder)),
      m_backupsFolder(std::move(backupsFolder)),
      m_dataFolder(std::move(dataFolder)),
      m_answer(std::move(answer)) {}

UnreadableKeeper::~UnreadableKeeper() = default;

void UnreadableKeeper::keep(std::string_view key, std::string_view text, std::string_view stamp) {
  if (!page_messages::keep_unreadable::knownKey(key) || text.size() > page_messages::keep_unreadable::kLongestUnreadable) {
    return;
  }
  const int id = m_nextJob++;
  auto work = [folder = m_folder, backups = m_backupsFolder, data = m_dataFolder, key = std::string(key),
               text = std::string(text), stamp = std::string(stamp)] {
    page_messages::unreadable_kept::Body body;
    body.key = key;
    if (auto kept = keepUnreadableText(folder, key, stamp, text)) body.path = *kept;
    else body.error = kept.error();
    if (auto version = newestReadableVersion(backups, data, key)) {
      if (version->source == ReadableVersion::Source::backup) {
        body.backupDate = version->date;
        body.backupDocument = std::move(version->text);
      } else {
        body.copyDate = version->date;
        body.copyText = std::move(version->text);
      }
    }
    return body;
  };
  m_jobs.emplace(id, std::make_unique<WorkerJob<page_messages::unreadable_kept::Body>>(
                         std::move(work), [this, id](const page_messages::unreadable_kept::Body& body) {
                           // A job may end itself in its own answer.
                           m_jobs.erase(id);
                           if (m_answer) m_answer(page_messages::unreadable_kept::write(body));
                         }));
}

}  // namespace quillby
