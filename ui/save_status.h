// Whether changes reach the disk, beside the watched store: a write the
// store refuses is shown and tried again until it is stored, the shell's
// word on the writes is taken, and while changes are not saved the shell
// holds the records as they should be. Says why in the save warning's words.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/records_transfer.h"
#include "host/file_exchange.h"
#include "host/key_value_store.h"
#include "host/shell_link.h"
#include "host/timers.h"
#include "ui/change_callback.h"
#include "ui/element.h"
#include "ui/watched_store.h"
#include "ui/write_marks.h"

namespace quillby::ui {

struct SaveStatusDeps {
  WatchedStore& watched;
  // Where the write marks go, past the watched store.
  KeyValueStore& markStore;
  Timers& timers;
  ShellLink& shell;
  WallClock& wallClock;
  // The records as a document, for the shell to hold.
  RecordsTransfer& transfer;
};

class SaveStatus {
 public:
  explicit SaveStatus(SaveStatusDeps deps);
  ~SaveStatus();
  SaveStatus(const SaveStatus&) = delete;
  SaveStatus& operator=(const SaveStatus&) = delete;

  // From now on a refused write is tried again, as is one refused already.
  void watchRefusals();
  // Whether the store refuses changes, or the shell saw them not reach the
  // disk.
  bool unsaved() const { return !m_watched.allStored() || m_marks.cause().has_value(); }
  // Why changes are not being saved, for the line that says so.
  std::string warning() const;
  // The line itself, while changes are not saved.
  std::optional<Element> warningLine() const;

  // At the end of every event: the records handed to the shell while
  // changes are not saved (the empty text once they are), and a write mark.
  void endEvent();
  // Writes what the store holds back and a new mark before the window
  // closes: the shell waits for it.
  void markBeforeQuit() { m_marks.markBeforeQuit(); }

  void setOnChange(std::function<void()> onChange) { m_changed.set(std::move(onChange)); }

 private:
  void onRefused();
  void sendUnsavedRecords();

  WatchedStore& m_watched;
  Timers& m_timers;
  ShellLink& m_shell;
  RecordsTransfer& m_transfer;
  WriteMarks m_marks;
  TimerId m_storeAgain = kNoTimer;
  // The records last handed to the shell as not saved.
  std::string m_unsavedSent;
  Subscription m_writeFailure;
  ChangeCallback m_changed;
};

}  // namespace quillby::ui
