// How the shell sees whether the page's writes reach the disk: after each
// event that changed entries the page writes a new mark and names it to the
// shell, which looks for it on the disk; the shell says when the writes stop
// reaching the disk, and when the cause is gone.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/page_messages.h"
#include "host/key_value_store.h"
#include "host/shell_link.h"
#include "host/file_exchange.h"
#include "ui/watched_store.h"

namespace quillby::ui {

class WriteMarks {
 public:
  // The mark goes to `markStore` as it is, past the watched store: it is no
  // entry of the records. Marks count on from the wall clock's time, so that
  // a mark of an earlier run is never named again.
  WriteMarks(WatchedStore& watched, KeyValueStore& markStore, ShellLink& shell, WallClock& wallClock);

  // At the end of every event: a new mark where entries changed, or where
  // the shell needs one.
  void markWrites();
  // Writes what the watched store holds back and a new mark, whether or not
  // anything changed: the shell waits for it before the program ends.
  void markBeforeQuit();

  // The shell's word that writes stopped reaching the disk, or that the
  // cause is gone; a text that does not read is dropped.
  void takeWriteFailure(const page_messages::write_failure::Body& body);
  void takeWriteFailure(std::string_view body);
  // The shell's cause while writes are not reaching the disk, or nothing.
  std::optional<page_messages::write_failure::Cause> cause() const { return m_failure; }
  // The cause as the shell words it, or empty.
  std::string failure() const {
    return m_failure ? std::string(page_messages::write_failure::causeWord(*m_failure)) : std::string();
  }
  // Called when the shell's word changes what failure() says.
  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

 private:

  WatchedStore& m_watched;
  KeyValueStore& m_markStore;
  ShellLink& m_shell;
  long long m_mark;
  int m_markedChanges = 0;
  bool m_markDue = false;
  std::optional<page_messages::write_failure::Cause> m_failure;
  std::function<void()> m_onChange;
};

}  // namespace quillby::ui
