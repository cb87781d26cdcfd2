// The records as a whole: EXPORT's file, IMPORT's check, preview and
// all-or-nothing REPLACE, and the day's backup handed to the shell. The
// owners of the single entries take over what REPLACE stored; the screen
// decides when an import may run.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/date_key.h"
#include "core/records.h"
#include "base/result.h"
#include "host/file_exchange.h"
#include "host/key_value_store.h"
#include "host/shell_link.h"
#include "host/timers.h"

namespace quillby {

struct RecordsTransferHost {
  KeyValueStore& store;
  FileExchange& files;
  WallClock& wallClock;
  LocalCalendar& calendar;
  ShellLink& shell;
  // Whether the catalogue has a breed of this id.
  bool (*knownBreed)(std::string_view id);
};

// Why REPLACE stored nothing.
enum class ReplaceProblem {
  // No checked file waits.
  nothingWaiting,
  // A stored entry could not be read; the file still waits.
  unreadable,
  // The store refused a write; the file is dropped.
  notStored,
};

// How the records row begins when the shell could not write a backup.
inline constexpr const char* kNoBackupLine = "No backup was written: ";

class RecordsTransfer {
 public:
  explicit RecordsTransfer(RecordsTransferHost host);

  // The line the records row shows; empty for none.
  const std::string& line() const { return m_line; }
  // The entries of a checked file, waiting for REPLACE or CANCEL.
  const std::optional<StoredEntries>& importing() const { return m_importing; }
  // What the file waiting would put in place.
  std::optional<RecordsSummary> incomingSummary() const;

  // Every entry a records document carries, as stored; the error names the
  // key of an entry that could not be read.
  Result<StoredEntries, std::string> readEntries();

  // The records as one document, as EXPORT writes it; nothing where an
  // entry could not be read.
  std::optional<std::string> recordsDocument();

  // EXPORT: offers the records as one document for saving.
  void exportRecords();
  // The shell's word on how the save ended:
  // {"outcome":"saved"|"failed"|"cancelled","path","folder"}.
  void takeSaveOutcome(std::string_view body);

  // The shell's word on its latest backup: {"failure":"why"} or {} once
  // one was written again.
  void takeBackupOutcome(std::string_view body);
  // The shell put back the changes the last run could not save.
  void sayUnsavedTakenBack();

  // IMPORT: asks for a file; `afterChoice` runs once a chosen file has been
  // taken, as the end of that event.
  void chooseFile(std::function<void()> afterChoice);
  // Checks a chosen file; one that passes waits for REPLACE or CANCEL.
  void takeFile(ChosenFile file);
  // REPLACE: stores the waiting file's entries in place of the records, all
  // or nothing, and gives them back for the owners to take over.
  Result<StoredEntries, ReplaceProblem> replace();
  // CANCEL: drops the waiting file.
  void cancel();

  // The records changed: a backup is due once the event is handled.
  void noteChange() { m_backupDue = true; }
  // Hands the shell a backup of the records after a change.
  void sendBackupIfDue();

  // Called after every change of what the records row shows.
  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:
  DateKey today() const;
  void changed();

  RecordsTransferHost m_host;
  std::optional<StoredEntries> m_importing;
  std::string m_line;
  bool m_backupDue = false;
  DateKey m_backedUpOn;
  std::function<void()> m_onChange;
};

}  // namespace quillby
