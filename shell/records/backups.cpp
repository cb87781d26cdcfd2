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
#include "shell/records/disk_files.h"

namespace quillby {

namespace {

constexpr std::string_view kPrefix = "records-";
constexpr std::string_view kSuffix = ".json";
constexpr std::string_view kTempPrefix = ".records-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kBeforeReplacePrefix = "before-replace-";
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

Failure<std::string> failure(std::string what) { return Failure{std::move(what)}; }

// Writes the whole document and puts it on disk; the file is then closed.
Result<void, int> writeAndSync(UniqueFd& file, std::string_view bytes, const std::function<void(BackupStep)>& step) {
  std::function<void()> afterChunk;
  if (step) afterChunk = [&step] { step(BackupStep::chunkWritten); };
  return writeSyncAndClose(file, bytes, kChunkBytes, afterChunk);
}

}  // namespace

BackupFolder::BackupFolder(std::string path, int kept) : m_path(std::move(path)), m_kept(kept) {}

std::string BackupFolder::fileName(std::string_view dateKey) {
  return std::string(kPrefix) + std::string(dateKey) + std::string(kSuffix);
}

std::string BackupFolder::beforeReplaceName(std::string_view stamp) {
  return std::string(kBeforeReplacePrefix) + std::string(stamp) + std::string(kSuffix);
}

Result<BackupWritten, std::string> BackupFolder::writeOnce(std::string_view dateKey, std::string_view document,
                                                           const std::function<void(BackupStep)>& step) {
  const std::string name = fileName(dateKey);
  if (!isBackupName(name)) return failure("not a date: " + std::string(dateKey));
  return put(name, std::string(kTempPrefix) + std::string(dateKey) + std::string(kTempSuffix), document,
             Existing::keep, step);
}

Result<BackupWritten, std::string> BackupFolder::writeAgain(std::string_view dateKey, std::string_view document,
                                                            const std::function<void(BackupStep)>& step) {
  const std::string name = fileName(dateKey);
  if (!isBackupName(name)) return failure("not a date: " + std::string(dateKey));
  return put(name, std::string(kTempPrefix) + std::string(dateKey) + std::string(kTempSuffix), document,
             Existing::replace, step);
}

Result<BackupWritten, std::string> BackupFolder::writeBeforeReplace(std::string_view stamp, std::string_view document,
                                                                    const std::function<void(BackupStep)>& step) {
  for (const char c : stamp) {
    if (!(c >= '0' && c <= '9') && c != '-') return failure("not a moment: " + std::string(stamp));
  }
  return put(beforeReplaceName(stamp), "." + beforeReplaceName(stamp) + std::string(kTempSuffix), document,
             Existing::keep, step);
}

std::optional<std::string> BackupFolder::read(std::string_view dateKey) const {
  UniqueFd file(::open((m_path + "/" + fileName(dateKey)).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!file.ok() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<std::size_t>(info.st_size) > kMaxBackupBytes) return std::nullopt;
  std::string bytes;
  char chunk[kChunkBytes];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > kMaxBackupBytes) return std::nullopt;
  }
}

Result<BackupWritten, std::string> BackupFolder::put(const std::string& name, const std::string& temp,
                                                     std::string_view document, Existing existing,
                                                     const std::function<void(BackupStep)>& step) {
  if (const auto made = makePrivateFolder(m_path); !made) {
    if (made.error() == EEXIST) return failure(m_path + " is not a folder");
    return fileFailure("unable to create the folder", m_path, made.error());
  }

  // Every step works inside the folder opened here, so that nothing swapped
  // in along its path later can send a write or a removal elsewhere; a link
  // in the folder's own place is refused.
  UniqueFd folder(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.ok()) return fileFailure("unable to open the folder (a link is refused)", m_path);
  struct stat there {};
  if (::fstatat(folder.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
    // A link or a folder under the day's name is nothing this program
    // wrote, and is never written through or removed.
    if (!S_ISREG(there.st_mode)) {
      return failure(m_path + "/" + name + " is " + (S_ISLNK(there.st_mode) ? "a link" : "not a file") +
                     ", which Quillby will not write over");
    }
    if (existing == Existing::keep) return BackupWritten::alreadyThere;
  }

  // A write cut short by a crash leaves only a temporary file, which never
  // counts as a backup and is removed by the next write; so is one that a
  // failed removal below leaves.
  if (isPlainFile(folder.get(), temp)) (void)::unlinkat(folder.get(), temp.c_str(), 0);
  {
    UniqueFd file(::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.ok()) return fileFailure("unable to create", m_path + "/" + temp);
    if (step) step(BackupStep::tempOpened);
    if (const auto written = writeAndSync(file, document, step); !written) {
      (void)::unlinkat(folder.get(), temp.c_str(), 0);
      return fileFailure("unable to write", m_path + "/" + temp, written.error());
    }
    if (step) step(BackupStep::tempSynced);
  }
  // Written again, the day's file is replaced in one step: a crash leaves
  // the old one or the new one. Only a plain file is replaced: anything
  // else that came meanwhile makes the rename fail.
  const bool replaced =
      existing == Existing::replace && isPlainFile(folder.get(), name)
          ? ::renameat(folder.get(), temp.c_str(), folder.get(), name.c_str()) == 0
          : ::renameat2(folder.get(), temp.c_str(), folder.get(), name.c_str(), RENAME_NOREPLACE) == 0;
  if (!replaced) {
    const bool already = errno == EEXIST;
    auto error = fileFailure("unable to rename to", m_path + "/" + name);
    (void)::unlinkat(folder.get(), temp.c_str(), 0);
    if (already && existing == Existing::keep) return BackupWritten::alreadyThere;
    return error;
  }
  if (step) step(BackupStep::renamed);
  if (::fsync(folder.get()) != 0) return fileFailure("unable to sync the folder", m_path);
  if (step) step(BackupStep::folderSynced);
  if (isBackupName(name)) removeOldest(folder.get(), name, step);
  return BackupWritten::written;
}

void BackupFolder::removeOldest(int folder, const std::string& name, const std::function<void(BackupStep)>& step) {
  // The new file is on disk before any old one goes. Only plain files under
  // the names this program writes count; the day's own backup always stays,
  // and the others are kept newest first by their dates. Files named for a
  // day after this one were written under a wrong clock: they are neither
  // counted nor removed, so that they never push out a real one.
  std::vector<std::string> older;
  // The listing gets a descriptor of its own, which closedir closes.
  UniqueFd listing(::dup(folder));
  DIR* dir = listing.ok() ? ::fdopendir(listing.get()) : nullptr;
  if (dir) {
    listing.release();
    while (const dirent* entry = ::readdir(dir)) {
      const std::string entryName = entry->d_name;
      if (entryName == name || !isPlainFile(folder, entryName)) continue;
      if (isBackupName(entryName)) {
        // Real dates as names sort as text in date order.
        if (entryName < name) older.push_back(entryName);
      } else if (isTempName(entryName)) {
        (void)::unlinkat(folder, entryName.c_str(), 0);
      }
    }
    ::closedir(dir);
  }
  std::sort(older.begin(), older.end());
  const std::size_t othersKept = static_cast<std::size_t>(std::max(m_kept, 1) - 1);
  for (std::size_t i = 0; i + othersKept < older.size(); ++i) {
    (void)::unlinkat(folder, older[i].c_str(), 0);
    if (step) step(BackupStep::oldRemoved);
  }
  // An old file whose removal did not reach the disk, or failed, is removed
  // again by the next day's write: neither is a failure of today's backup.
  (void)::fsync(folder);
}

std::function<void(BackupStep)> holdAtPipe(std::string path) {
  return [path = std::move(path)](BackupStep step) {
    if (step == BackupStep::tempOpened) waitAtGate(path);
  };
}

DailyBackups::DailyBackups(BackupFolder folder, Step step, int againAfterSeconds)
    : m_folder(std::move(folder)),
      m_step(std::move(step)),
      m_againAfterUs(static_cast<gint64>(againAfterSeconds) * G_USEC_PER_SEC) {}

DailyBackups::~DailyBackups() {
  m_due.remove();
  // A write under way ends first; its outcome is no longer heard.
  m_job.reset();
  // What still waits is written now, as the program ends: the loop no
  // longer runs, so nobody waits for the disk but the end itself.
  for (const Offer& offer : m_beforeReplace) {
    const Attempt done = attempt(m_folder, m_step, offer);
    if (!done) logLine("quillby: no backup before the replace: %s", done.error().why.c_str());
  }
  if (m_daily) {
    const Attempt done = attempt(m_folder, m_step, *m_daily);
    if (!done && done.error().why != m_lastFailure) {
      logLine("quillby: the last backup of the records was not written: %s", done.error().why.c_str());
    }
  }
}

void DailyBackups::offer(std::string_view dateKey, std::string_view document) {
  m_daily = Offer{Offer::Kind::daily, std::string(dateKey), std::string(document)};
  pump();
}

void DailyBackups::offerBeforeReplace(std::string_view stamp, std::string_view document) {
  m_beforeReplace.push_back(Offer{Offer::Kind::beforeReplace, std::string(stamp), std::string(document)});
  pump();
}

void DailyBackups::pump() {
  if (m_job) return;
  if (!m_beforeReplace.empty()) {
    Offer offer = std::move(m_beforeReplace.front());
    m_beforeReplace.erase(m_beforeReplace.begin());
    start(std::move(offer));
    return;
  }
  if (!m_daily) return;
  const gint64 dueAt = m_writtenAtUs + m_againAfterUs;
  const gint64 now = g_get_monotonic_time();
  if (m_daily->name != m_writtenOn || m_writtenOn.empty() || now >= dueAt) {
    m_due.remove();
    Offer offer = std::move(*m_daily);
    m_daily.reset();
    start(std::move(offer));
    return;
  }
  if (!m_due.active()) {
    const guint waitMs = static_cast<guint>((dueAt - now + 999) / 1000);
    m_due = SourceHandle(g_timeout_add(waitMs, &DailyBackups::onDue, this));
  }
}

gboolean DailyBackups::onDue(gpointer data) {
  auto* self = static_cast<DailyBackups*>(data);
  self->m_due.remove();
  self->pump();
  return G_SOURCE_REMOVE;
}

DailyBackups::Attempt DailyBackups::attempt(BackupFolder folder, const Step& step, const Offer& offer) {
  // Only a records document this program can read back is kept; anything
  // else is logged, and the day's slot still waits.
  // A record the page could not read is carried as stored: the backup
  // keeps it whole beside the others.
  const RecordsCheck check = checkRecordsDocument(offer.document, EntryReading::asStored);
  if (!check) {
    return Attempt(Failure{NoBackup{NoBackup::Cause::refused,
                                    recordsProblemMessage(check.error().problem, check.error().detail)}});
  }
  Result<BackupWritten, std::string> written = Failure{std::string()};
  if (offer.kind == Offer::Kind::beforeReplace) {
    written = folder.writeBeforeReplace(offer.name, offer.document, step);
  } else {
    // Sessions are only ever added, but by a REPLACE: a document with fewer
    // than the day's file leaves that file as it was, since it may be all
    // that is left of records lost since.
    if (const std::optional<std::string> kept = folder.read(offer.name)) {
      const RecordsCheck keptCheck = checkRecordsDocument(*kept, EntryReading::asStored);
      if (keptCheck && summarizeEntries(*keptCheck, offer.name).totalSessions >
                           summarizeEntries(*check, offer.name).totalSessions) {
        return Attempt(BackupWritten::kept);
      }
    }
    written = folder.writeAgain(offer.name, offer.document, step);
  }
  if (!written) return Attempt(Failure{NoBackup{NoBackup::Cause::failed, written.error()}});
  return Attempt(*written);
}

void DailyBackups::start(Offer offer) {
  if (offer.kind == Offer::Kind::daily) m_writtenAtUs = g_get_monotonic_time();
  // The work gets copies of all it needs: it shares nothing with the main
  // loop while it runs.
  auto work = [folder = m_folder, step = m_step, offer]() { return attempt(folder, step, offer); };
  m_job = std::make_unique<WorkerJob<Attempt>>(
      std::move(work), [this, offer = std::move(offer)](Attempt done) { finished(offer, done); });
}

void DailyBackups::finished(const Offer& offer, const Attempt& done) {
  m_job.reset();
  if (!done && done.error().cause == NoBackup::Cause::refused) {
    logLine("quillby: a backup of the records was refused: %s", done.error().why.c_str());
    if (offer.kind == Offer::Kind::daily) m_writtenAtUs = 0;
  } else if (!done) {
    if (offer.kind == Offer::Kind::daily) m_writtenOn = offer.name;
    // The same failure again is said once.
    if (done.error().why != m_lastFailure) {
      m_lastFailure = done.error().why;
      logLine("quillby: no backup of the records: %s", done.error().why.c_str());
      if (m_onOutcome) m_onOutcome(m_lastFailure);
    }
  } else {
    if (offer.kind == Offer::Kind::daily) m_writtenOn = offer.name;
    if (*done == BackupWritten::kept) {
      logLine("quillby: the backup of %s holds more sessions than the records now, and is kept as it was",
              offer.name.c_str());
    }
    if (!m_lastFailure.empty()) {
      m_lastFailure.clear();
      if (m_onOutcome) m_onOutcome(std::string());
    }
  }
  pump();
}

}  // namespace quillby
