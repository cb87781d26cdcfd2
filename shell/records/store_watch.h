// Whether the page's writes reach the disk. WebKit's storage process writes
// local storage through one SQLite connection, in transactions it commits
// about half a second after their first write. A commit that fails (a full
// disk, the store locked by another program) is never told to the page,
// whose entries keep their new texts in memory. So the page writes a mark
// entry after each change and names the mark here; a while later the store
// is read, read-only, for the mark. The writes reach the disk in order, so
// the mark there means every write before it is there too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/base/glib_ptr.h"
#include "shell/base/worker_job.h"

namespace quillby {

// Less free space than this where the store lives counts as a full disk:
// a transaction's journal frames need room beyond the entries' own.
inline constexpr std::uint64_t kStoreRoomBytes = 1024 * 1024;

enum class MarkState {
  // The store holds the mark.
  stored,
  // The store holds another mark, or none.
  missing,
  // Another connection holds the store shut, so it could not be read.
  busy,
};

// What the watch reads of the store and its folder; a fake in tests.
class StoreProbe {
 public:
  virtual ~StoreProbe() = default;
  virtual MarkState readMark(const std::string& mark) = 0;
  // Whether a process that is not this program nor one of its helpers
  // holds the store's write lock.
  virtual bool lockedElsewhere() = 0;
  // Whether one of this program's helpers holds the write lock: WebKit's
  // transaction is open, its writes not yet committed.
  virtual bool writingHere() = 0;
  // Bytes that may still be written where the store lives; none when
  // unknown.
  virtual std::optional<std::uint64_t> freeBytes() = 0;
};

// The probe of WebKit's store file. Every look is read-only: nothing here
// takes the store's write lock, which would make WebKit's own write fail.
class SqliteStoreProbe final : public StoreProbe {
 public:
  explicit SqliteStoreProbe(std::string storePath) : m_storePath(std::move(storePath)) {}
  MarkState readMark(const std::string& mark) override;
  bool lockedElsewhere() override;
  bool writingHere() override;
  std::optional<std::uint64_t> freeBytes() override;

 private:
  std::string m_storePath;
};

// Test builds only: a named pipe at which each look at the store waits on
// its worker (see shell/base/test_gate.h), having first made the file of
// the pipe's name with "-entered" after it.
inline constexpr const char* kStoreLookGateVariable = "QUILLBY_TEST_STORE_LOOK_GATE";

enum class WriteFailure { none, diskFull, locked, unknown };

// The cause's word on the link: "disk-full", "locked" or "unknown".
std::string writeFailureWord(WriteFailure failure);

// The watch's decisions, apart from any clock: each look says what to tell
// the page, and when to look again.
class WriteWatch {
 public:
  struct Step {
    // The body of a failure message for the page, when there is news.
    std::optional<std::string> tell;
    // When to look again; none: not until the page's next write.
    std::optional<int> againMs;
  };

  // The page wrote and named its mark; when to look.
  int written(std::string mark);
  // The mark the page named last.
  const std::string& mark() const { return m_mark; }
  Step look(StoreProbe& probe);
  WriteFailure failure() const { return m_failure; }
  // Whether every write the page named is on disk, or cannot get there
  // while the failure lasts, and no transaction of WebKit's is open.
  bool settled(StoreProbe& probe);

 private:
  WriteFailure causeSeen(StoreProbe& probe, MarkState state);

  std::string m_mark;
  bool m_markStored = true;
  WriteFailure m_failure = WriteFailure::none;
  // Looks since the latest mark that found it missing without a cause.
  int m_misses = 0;
  // A cause seen once is looked at again before the page is told.
  WriteFailure m_suspected = WriteFailure::none;
};

// The watch on the GLib main loop: looks only after the page wrote, and
// while a failure lasts; never while all is stored and nothing is written.
// Each look runs on a worker, so that the main loop never waits on SQLite or
// /proc: the worker reads the store and decides on a copy of the watch,
// which the main loop takes over unless the page named a newer mark
// meanwhile. One look runs at a time, and the probe is used by nothing else.
class StoreWriteWatcher {
 public:
  // `beforeLook` runs on the worker before each look reads the store: test
  // builds may hold the look there.
  StoreWriteWatcher(std::unique_ptr<StoreProbe> probe, std::function<void(const std::string& body)> tell,
                    std::function<void()> beforeLook = {})
      : m_probe(std::move(probe)), m_tell(std::move(tell)), m_beforeLook(std::move(beforeLook)) {}
  void written(std::string mark);
  // At the end of the program: waits, at most maxMs, for the page's latest
  // writes to be committed, turning the main loop meanwhile so that what
  // else is on it goes on. WebKit's storage process ends with the program,
  // and may end before it has committed them.
  void settle(int maxMs);

 private:
  // What a look on the worker decided, with the watch as it left it.
  struct Looked {
    WriteWatch watch;
    WriteWatch::Step step;
    bool settled = false;
  };
  using LookWork = Looked (*)(WriteWatch watch, StoreProbe& probe);

  static gboolean onLook(gpointer data);
  void lookIn(int ms);
  // Runs `work` on the worker over a copy of the watch; `then` gets what it
  // decided on the main loop.
  void runLook(LookWork work, std::function<void(Looked)> then);
  void tookLook(Looked looked);

  std::unique_ptr<StoreProbe> m_probe;
  std::function<void(const std::string&)> m_tell;
  std::function<void()> m_beforeLook;
  WriteWatch m_watch;
  SourceHandle m_look;
  // A look is due or under way: a mark named meanwhile is the one it reads.
  bool m_looking = false;
  // The program is ending: settle looks at the store itself.
  bool m_settling = false;
  // Declared after the probe, so that a look under way ends before the
  // probe goes.
  std::unique_ptr<WorkerJob<Looked>> m_running;
};

}  // namespace quillby
