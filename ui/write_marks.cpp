#include "ui/write_marks.h"

#include "ui/shell_messages.h"

namespace quillby::ui {

namespace written = page_messages::records_written;
namespace write_failure = page_messages::write_failure;

WriteMarks::WriteMarks(WatchedStore& watched, KeyValueStore& markStore, ShellLink& shell, WallClock& wallClock)
    : m_watched(watched),
      m_markStore(markStore),
      m_shell(shell),
      m_mark(static_cast<long long>(wallClock.unixMs())) {}

void WriteMarks::markWrites() {
  if (m_watched.changes() == m_markedChanges && !m_markDue) return;
  m_markDue = false;
  m_markedChanges = m_watched.changes();
  const std::string mark = std::to_string(++m_mark);
  // Without a shell to look for it, the mark is not written. A mark the
  // store refused is never found on the disk, which is how the shell learns
  // that writes do not reach it.
  if (sendMessage(m_shell, written::kMessage, {.mark = mark})) (void)m_markStore.setItem(written::kMarkKey, mark);
}

void WriteMarks::markBeforeQuit() {
  // Every write so far comes before this mark.
  m_watched.release();
  m_markDue = true;
  markWrites();
}

void WriteMarks::takeWriteFailure(std::string_view body) {
  if (const std::optional<write_failure::Body> read = write_failure::read(body)) takeWriteFailure(*read);
}

void WriteMarks::takeWriteFailure(const write_failure::Body& body) {
  if (body.failing) {
    m_failure = body.cause;
  } else {
    // The storage process dropped the writes it failed, and may hold their
    // texts in memory: every entry is written again. A refusal now is the
    // watched store's to keep and to say on screen.
    m_failure.reset();
    (void)m_watched.writeAllAgain();
    // Texts written again change nothing the page holds, but the shell
    // needs a new mark to look for.
    m_markDue = true;
  }
  if (m_onChange) m_onChange();
}

}  // namespace quillby::ui
