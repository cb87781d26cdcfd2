#include "shell/records/store_watch.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "core/json.h"
#include "core/page_messages.h"
#include "shell/base/shell_log.h"
#include "shell/base/unique_fd.h"
#include "shell/records/sqlite_handles.h"

namespace quillby {

namespace {

// The first look waits past WebKit's half-second commit, with room for a
// loaded machine; a mark still missing without a cause is looked for again,
// each time later, before the page is told that the cause is unknown.
constexpr int kFirstLookMs = 1500;
constexpr int kMissedLooks = 5;
// A cause seen once is confirmed this soon.
constexpr int kConfirmMs = 1000;
// How often a lasting failure is looked at to see it clear.
constexpr int kFailingLookMs = 5000;
// SQLite's lock bytes in a WAL store's shared-memory index: the write lock
// is the first (os_unix.c's UNIX_SHM_BASE).
constexpr off_t kShmWriteLockByte = 120;

// WebKit keeps each value as a blob of UTF-16 code units, little-endian.
std::string utf16le(const std::string& ascii) {
  std::string units;
  for (char c : ascii) {
    units.push_back(c);
    units.push_back('\0');
  }
  return units;
}

// The parent of a process, from /proc; none when it has gone.
std::optional<pid_t> parentOf(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  g_autofree char* stat = nullptr;
  if (!g_file_get_contents(path, &stat, nullptr, nullptr)) return std::nullopt;
  // The name in brackets may hold spaces and brackets: the state follows
  // the last closing one.
  const char* close = std::strrchr(stat, ')');
  int parent = 0;
  if (!close || std::sscanf(close + 1, " %*c %d", &parent) != 1) return std::nullopt;
  return static_cast<pid_t>(parent);
}

// Whether a process is this program or one it started (WebKit's helpers).
bool isOurs(pid_t pid) {
  const pid_t self = getpid();
  for (int depth = 0; depth < 16 && pid > 1; ++depth) {
    if (pid == self) return true;
    const std::optional<pid_t> parent = parentOf(pid);
    if (!parent) return false;
    pid = *parent;
  }
  return false;
}

}  // namespace

MarkState SqliteStoreProbe::readMark(const std::string& mark) {
  sqlite3* raw = nullptr;
  // No busy timeout: a store held shut is news, not something to wait on.
  sqlite3_open_v2(m_storePath.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Database db(raw);
  if (!db || sqlite3_errcode(db.get()) != SQLITE_OK) return MarkState::missing;
  sqlite3_stmt* rawStatement = nullptr;
  const int prepared =
      sqlite3_prepare_v2(db.get(), "SELECT value FROM ItemTable WHERE key = ?1", -1, &rawStatement, nullptr);
  Statement statement(rawStatement);
  if (prepared != SQLITE_OK) {
    return (prepared & 0xFF) == SQLITE_BUSY || (prepared & 0xFF) == SQLITE_LOCKED ? MarkState::busy
                                                                                     : MarkState::missing;
  }
  sqlite3_bind_text(statement.get(), 1, page_messages::records_written::kMarkKey, -1, SQLITE_STATIC);
  const int stepped = sqlite3_step(statement.get());
  if ((stepped & 0xFF) == SQLITE_BUSY || (stepped & 0xFF) == SQLITE_LOCKED) return MarkState::busy;
  if (stepped != SQLITE_ROW) return MarkState::missing;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), 0));
  const std::string value(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
  return value == utf16le(mark) || value == mark ? MarkState::stored : MarkState::missing;
}

namespace {

// The process that holds a WAL store's write lock, if any. F_GETLK only
// asks: it takes no lock.
std::optional<pid_t> writeLockHolder(const std::string& storePath) {
  const std::string index = storePath + "-shm";
  const UniqueFd fd(open(index.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.ok()) return std::nullopt;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShmWriteLockByte;
  lock.l_len = 1;
  const bool asked = fcntl(fd.get(), F_GETLK, &lock) == 0;
  if (!asked || lock.l_type == F_UNLCK || lock.l_pid <= 0) return std::nullopt;
  return lock.l_pid;
}

}  // namespace

// A store in exclusive locking mode uses no index, and is seen instead by a
// read that finds it busy.
bool SqliteStoreProbe::lockedElsewhere() {
  const std::optional<pid_t> holder = writeLockHolder(m_storePath);
  return holder && !isOurs(*holder);
}

bool SqliteStoreProbe::writingHere() {
  const std::optional<pid_t> holder = writeLockHolder(m_storePath);
  return holder && isOurs(*holder);
}

std::optional<std::uint64_t> SqliteStoreProbe::freeBytes() {
  g_autofree char* folder = g_path_get_dirname(m_storePath.c_str());
  struct statvfs fs {};
  if (statvfs(folder, &fs) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

namespace {

page_messages::write_failure::Cause causeOf(WriteFailure failure) {
  using Cause = page_messages::write_failure::Cause;
  switch (failure) {
    case WriteFailure::diskFull: return Cause::diskFull;
    case WriteFailure::locked: return Cause::locked;
    case WriteFailure::unknown:
    case WriteFailure::none: break;
  }
  return Cause::unknown;
}

std::string failingBody(WriteFailure failure) {
  return page_messages::write_failure::write({.failing = failure != WriteFailure::none, .cause = causeOf(failure)});
}

}  // namespace

std::string writeFailureWord(WriteFailure failure) {
  if (failure == WriteFailure::none) return "none";
  return std::string(page_messages::write_failure::causeWord(causeOf(failure)));
}

int WriteWatch::written(std::string mark) {
  m_mark = std::move(mark);
  m_markStored = false;
  m_misses = 0;
  m_suspected = WriteFailure::none;
  return m_failure == WriteFailure::none ? kFirstLookMs : kFailingLookMs;
}

WriteFailure WriteWatch::causeSeen(StoreProbe& probe, MarkState state) {
  if (state == MarkState::busy || probe.lockedElsewhere()) return WriteFailure::locked;
  const std::optional<std::uint64_t> free = probe.freeBytes();
  if (free && *free < kStoreRoomBytes) return WriteFailure::diskFull;
  return WriteFailure::none;
}

WriteWatch::Step WriteWatch::look(StoreProbe& probe) {
  if (m_failure != WriteFailure::none) {
    // The writes that failed are never tried again by WebKit: once the
    // cause is gone, the page writes every entry again and names a new mark.
    const MarkState state = probe.readMark(m_mark);
    if (state == MarkState::stored) {
      m_markStored = true;
      m_failure = WriteFailure::none;
      return {failingBody(m_failure), std::nullopt};
    }
    const WriteFailure cause = causeSeen(probe, state);
    if (cause == WriteFailure::none) {
      m_failure = WriteFailure::none;
      return {failingBody(m_failure), std::nullopt};
    }
    if (cause != m_failure) {
      m_failure = cause;
      return {failingBody(m_failure), kFailingLookMs};
    }
    return {std::nullopt, kFailingLookMs};
  }
  const MarkState state = probe.readMark(m_mark);
  if (state == MarkState::stored) {
    m_markStored = true;
    m_suspected = WriteFailure::none;
    return {std::nullopt, std::nullopt};
  }
  WriteFailure cause = causeSeen(probe, state);
  if (cause != WriteFailure::none && cause != m_suspected) {
    m_suspected = cause;
    return {std::nullopt, kConfirmMs};
  }
  if (cause == WriteFailure::none) {
    m_suspected = WriteFailure::none;
    // A loaded machine may commit late: only a mark missing for long, with
    // no cause to be seen, is told as unknown.
    if (++m_misses < kMissedLooks) return {std::nullopt, kFirstLookMs << m_misses};
    cause = WriteFailure::unknown;
  }
  m_failure = cause;
  m_suspected = WriteFailure::none;
  return {failingBody(m_failure), kFailingLookMs};
}

bool WriteWatch::settled(StoreProbe& probe) {
  if (m_failure != WriteFailure::none) return true;
  if (!m_markStored && probe.readMark(m_mark) == MarkState::stored) m_markStored = true;
  return m_markStored && !probe.writingHere();
}

namespace {

// Turns the main loop until `done` says so or the deadline passes, so that
// everything else on the loop goes on meanwhile.
void turnMainLoopUntil(const std::function<bool()>& done, gint64 deadlineUs) {
  while (!done()) {
    const gint64 leftUs = deadlineUs - g_get_monotonic_time();
    if (leftUs <= 0) return;
    // Wakes the loop at the deadline if nothing else does.
    GSource* wake = g_timeout_source_new(static_cast<guint>((leftUs + 999) / 1000));
    g_source_set_callback(wake, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(wake, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(wake);
    g_source_unref(wake);
  }
}

}  // namespace

void StoreWriteWatcher::settle(int maxMs) {
  constexpr gint64 kPollUs = 50 * 1000;
  const gint64 deadline = g_get_monotonic_time() + gint64{maxMs} * 1000;
  // The store is looked at here until it settles: no timed look is waited
  // for, nor started.
  m_settling = true;
  m_look.remove();
  for (;;) {
    // A look under way ends first: one at a time.
    turnMainLoopUntil([this] { return !m_running; }, deadline);
    if (m_running) return;
    bool answered = false;
    bool settled = false;
    runLook([](WriteWatch watch, StoreProbe& probe) {
      Looked looked;
      looked.settled = watch.settled(probe);
      looked.watch = std::move(watch);
      return looked;
    }, [this, &answered, &settled](Looked looked) {
      answered = true;
      if (looked.watch.mark() != m_watch.mark()) return;
      settled = looked.settled;
      m_watch = std::move(looked.watch);
    });
    turnMainLoopUntil([&answered] { return answered; }, deadline);
    if (!answered) {
      // A look still under way at the deadline ends here, unheard: its
      // answer no longer matters.
      m_running.reset();
      return;
    }
    if (settled) return;
    const gint64 nextUs = std::min(deadline, g_get_monotonic_time() + kPollUs);
    turnMainLoopUntil([nextUs] { return g_get_monotonic_time() >= nextUs; }, nextUs);
    if (g_get_monotonic_time() >= deadline) return;
  }
}

void StoreWriteWatcher::written(std::string mark) {
  const int ms = m_watch.written(std::move(mark));
  // A look already due reads the newest mark: writes in quick succession
  // never put it off.
  if (!m_looking) lookIn(ms);
}

void StoreWriteWatcher::lookIn(int ms) {
  if (m_settling) return;
  m_look.remove();
  m_look = SourceHandle(g_timeout_add(static_cast<guint>(ms), &StoreWriteWatcher::onLook, this));
  m_looking = true;
}

gboolean StoreWriteWatcher::onLook(gpointer data) {
  auto* self = static_cast<StoreWriteWatcher*>(data);
  self->m_look.remove();
  self->runLook([](WriteWatch watch, StoreProbe& probe) {
    Looked looked;
    looked.step = watch.look(probe);
    looked.watch = std::move(watch);
    return looked;
  }, [self](Looked looked) { self->tookLook(std::move(looked)); });
  return G_SOURCE_REMOVE;
}

void StoreWriteWatcher::runLook(LookWork work, std::function<void(Looked)> then) {
  m_running = std::make_unique<WorkerJob<Looked>>(
      [work, watch = m_watch, probe = m_probe.get(), before = m_beforeLook] {
        if (before) before();
        return work(watch, *probe);
      },
      [this, then = std::move(then)](Looked looked) {
        m_running.reset();
        then(std::move(looked));
      });
}

void StoreWriteWatcher::tookLook(Looked looked) {
  // The page named a newer mark while the store was read: that is the one
  // to look for.
  if (looked.watch.mark() != m_watch.mark()) {
    onLook(this);
    return;
  }
  m_looking = false;
  m_watch = std::move(looked.watch);
  if (looked.step.tell) {
    if (m_watch.failure() != WriteFailure::none) {
      logLine("quillby: changes are not reaching the store: %s", writeFailureWord(m_watch.failure()).c_str());
    }
    m_tell(*looked.step.tell);
  }
  if (looked.step.againMs) lookIn(*looked.step.againMs);
}

}  // namespace quillby
