// The records that the store refused when the program ended: kept in a small
// file in the data folder, and put back through the replace journal at the
// next start, before the page reads them.
#pragma once

#include <cstddef>
#include <string>

#include "base/result.h"

namespace quillby {

inline constexpr const char* kUnsavedRecordsFileName = "unsaved-records.json";
// Room taken at each start for that file, so that it can still be written
// when the disk has filled up since.
inline constexpr const char* kUnsavedReserveFileName = ".unsaved-records.reserve";
inline constexpr std::size_t kUnsavedReserveBytes = 512 * 1024;

// Makes sure the reserve is there and takes its room on disk.
Result<void, std::string> reserveUnsavedRoom(const std::string& dataFolder);

// Writes the records document into the reserve's room (or a new file where
// there is none), puts it on disk and names it kUnsavedRecordsFileName.
Result<void, std::string> keepUnsavedRecords(const std::string& dataFolder, const std::string& document);

// What a start did with a file of unsaved records.
enum class UnsavedTakeBack {
  // There was none.
  none,
  // Its entries were stored as the store's replace journal, which the page
  // finishes before anything reads them; the file was set aside.
  takenBack,
  // A replace of the page's own waits in the store: the file waits for the
  // next start.
  waits,
  // It was no records document this program can read: it was set aside.
  setAside,
};

// Runs once the store passed the check, before the page loads. The error
// says what failed, for the log; the file then stays for the next start.
Result<UnsavedTakeBack, std::string> takeBackUnsavedRecords(const std::string& dataFolder);

}  // namespace quillby
