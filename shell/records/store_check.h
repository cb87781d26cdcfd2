// Checks, before the page loads, that WebKit will be able to open the page's
// stored records, and keeps a copy of them from each start.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/records/unsaved_records.h"

namespace quillby {

// WebKit keeps the page's local storage in one SQLite file under its base
// data folder. A store it cannot open reaches the page as a store without
// entries, and when the page closes WebKit deletes the file as empty.
inline constexpr const char* kStoreFolderName = "localstorage";
inline constexpr const char* kStoreFileName = "quillby_app_0.localstorage";
inline constexpr const char* kStoreCopyFolderName = "store-copies";
inline constexpr const char* kPreviousCopySuffix = ".previous";
inline constexpr const char* kEarlierCopySuffix = ".earlier";

// Where a start sets aside what it replaces when the user has a copy put
// back: a folder per repair, named for its moment.
inline constexpr const char* kSetAsideFolderName = "set-aside";

// Why the store would not open for WebKit as it should. `emptied`: the store
// holds no records (or is cut to nothing) while a copy still holds them;
// `foreignJournal`: the write journal beside it is not its own;
// `misplaced`: something else stands where the store's folder belongs.
enum class StoreFault { diskFull, inUse, notWritable, damaged, unreadable, emptied, foreignJournal, misplaced };

struct StoreFailure {
  StoreFault fault = StoreFault::unreadable;
  // What the system or SQLite said, for the report on standard error.
  std::string detail;
};

using StoreCheck = Result<void, StoreFailure>;

// The free space of the file system that holds a folder.
class DiskSpace {
 public:
  virtual ~DiskSpace() = default;
  // Bytes an unprivileged user may still write; nothing when unknown.
  virtual std::optional<std::uint64_t> freeBytes(const std::string& folder) = 0;
};

class FileSystemSpace final : public DiskSpace {
 public:
  std::optional<std::uint64_t> freeBytes(const std::string& folder) override;
};

// The room a start needs beyond the store itself: one copy of the store, a
// write journal that may hold every page of it, and the journal's index.
std::uint64_t bytesNeededFor(std::uint64_t storeBytes);

// What an SQLite failure means for the user, from its extended result code
// and the system's errno.
StoreFault faultFromSqlite(int extendedCode, int systemErrno);

// Opens the store as WebKit does (read and write, in WAL mode), reads every
// entry, runs SQLite's integrity check, takes the write lock for a moment and
// checks the free space. A link in the store's place is refused. A missing
// store is fine where its folder can be written. A failed check
// leaves every file as it was.
StoreCheck checkStore(const std::string& dataFolder, DiskSpace& space);

// The user's words for a fault: "the disk is full".
std::string describeStoreFault(StoreFault fault);
// What the user can do about it, naming the folder of the records.
std::string storeFaultAdvice(StoreFault fault, const std::string& dataFolder);

// Copies the store into the copy folder as one consistent snapshot, written
// to a temporary file, checked, synced and renamed into place; the copies of
// the two starts before are kept beside it with kPreviousCopySuffix and
// kEarlierCopySuffix. A copy that fails the check, or holds no records,
// replaces nothing, and neither does one that holds the same records as the
// newest copy, so that starts which changed nothing never push an older
// copy out. Nothing to do without a store. The error says what failed, for
// the log.
Result<void, std::string> copyStore(const std::string& dataFolder);

// One of the start copies that passes SQLite's check and holds records.
struct StoreCopy {
  std::string path;
  // When it was taken, in seconds since the epoch.
  std::int64_t takenAt = 0;
  int entries = 0;
};

// The newest of the start copies that passes the check and holds records.
std::optional<StoreCopy> newestGoodCopy(const std::string& dataFolder);

// One stored record as a start copy holds it.
struct CopiedRecord {
  std::string path;
  // When the copy was taken, in seconds since the epoch.
  std::int64_t takenAt = 0;
  // The record's text, in UTF-8.
  std::string text;
};

// The record `key` from the newest start copy whose text of it `readable`
// takes; each copy is opened read-only as a file nobody changes, so nothing
// is written beside it. None where no copy holds a readable one.
using CopiedTextReadable = std::function<bool(std::string_view text, std::int64_t takenAt)>;
std::optional<CopiedRecord> newestCopyHolding(const std::string& dataFolder, std::string_view key,
                                              const CopiedTextReadable& readable);

// What the user may have done about a refused store.
enum class StoreRepair {
  // The store, its journal and its index are set aside and the copy is put
  // in the store's place.
  restoreCopy,
  // Only the journal and its index are set aside; the store stays.
  setJournalAside,
};

// A new folder under kSetAsideFolderName named for this moment, for what is
// moved out of the way and kept.
Result<std::string, std::string> newSetAsideFolder(const std::string& dataFolder);

// Does the repair; nothing is deleted: what it replaces is moved into a new
// folder under kSetAsideFolderName, whose path it gives. The error says
// what failed, for the log and the user.
Result<std::string, std::string> repairStore(const std::string& dataFolder, StoreRepair repair,
                                             const std::string& copyPath = {});

// What a start learns of the stored records before the page may open them:
// the check, and where the records will open, how their copy went.
struct StorePrepared {
  StoreCheck check;
  // A failed copy does not keep the page from opening.
  Result<void, std::string> copy;
  // Where the check failed: the copy that could be put back.
  std::optional<StoreCopy> goodCopy;
  // Where it passed: the room for records the store may refuse later, and
  // what became of those the last run could not save.
  Result<void, std::string> reserve;
  Result<UnsavedTakeBack, std::string> unsaved = UnsavedTakeBack::none;
};

// The check, then the copy where the check found nothing wrong. It waits on
// the disk and on another program's lock for up to seconds: the shell runs
// it off the main loop.
StorePrepared prepareStore(const std::string& dataFolder, DiskSpace& space);

}  // namespace quillby
