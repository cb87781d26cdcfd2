/*
 * Tracks whether changes reach storage, words the warning and keeps the shell supplied with the
 * unsaved records. Trouble comes from two sides: the watched store refusing a write, which starts
 * a repeating retry, and a write failure reported by the shell, which goes to the write marks. At
 * the end of an event the unsaved document is sent first, then the writes are marked.
 */
#include "ui/save_status.h"

#include "core/page_messages.h"
#include "ui/shell_messages.h"

namespace quillby::ui {

namespace {

// How often refused writes are tried again while the store refuses them.
constexpr int kStoreAgainMs = 5000;

}  // namespace

SaveStatus::SaveStatus(SaveStatusDeps deps)
    : m_watched(deps.watched),
      m_timers(deps.timers),
      m_shell(deps.shell),
      m_transfer(deps.transfer),
      m_marks(deps.watched, deps.markStore, deps.shell, deps.wallClock),
      m_writeFailure(receiveMessage(deps.shell, page_messages::write_failure::kMessage,
                                    [this](const page_messages::write_failure::Body& body) { m_marks.takeWriteFailure(body); })) {
  m_marks.setOnChange([this] { m_changed(); });
}

SaveStatus::~SaveStatus() { m_timers.cancel(m_storeAgain); }

void SaveStatus::watchRefusals() {
  m_watched.setOnRefusal([this] { onRefused(); });
  // A write may have been refused before the callback was set, so that state is picked up here.
  if (!m_watched.allStored()) onRefused();
}

void SaveStatus::onRefused() {
  m_changed();
  // One retry timer serves all refusals; a further one while it runs only announces the change.
  if (m_storeAgain != kNoTimer) return;
  m_storeAgain = m_timers.startRepeating(
      [this] {
        // Until everything is stored, the timer keeps running and tries again after another 5000
        // ms.
        if (!m_watched.storeAgain()) return;
        m_timers.cancel(m_storeAgain);
        m_storeAgain = kNoTimer;
        m_changed();
      },
      kStoreAgainMs);
}

std::string SaveStatus::warning() const {
  // A refusal by the store comes first: the shell's causes below are consulted only when the store
  // has taken everything.
  if (!m_watched.allStored() && m_watched.refusal() == StoreProblem::full) {
    return "Changes are not being saved: the space for Quillby's records is full.";
  }
  if (m_watched.allStored() && m_marks.cause() == page_messages::write_failure::Cause::diskFull) {
    return "Changes are not being saved: the disk is full.";
  }
  if (m_watched.allStored() && m_marks.cause() == page_messages::write_failure::Cause::locked) {
    return "Changes are not being saved: another program is using Quillby's records.";
  }
  return "Changes are not being saved: the records could not be stored.";
}

std::optional<Element> SaveStatus::warningLine() const {
  if (!unsaved()) return std::nullopt;
  return Element("div").withKey("save-warning").cls("save-warning").attr("role", "alert").text(warning());
}

void SaveStatus::endEvent() {
  sendUnsavedRecords();
  m_marks.markWrites();
}

void SaveStatus::sendUnsavedRecords() {
  // While the store refuses changes, the shell holds the records as they
  // should be, and keeps them in a file if the program ends so; once all
  // is stored it lets them go.
  std::string document;
  // With nothing unsaved the document stays empty, which differs from the last one sent only if
  // that held records, so the release goes out once.
  if (unsaved()) {
    std::optional<std::string> now = m_transfer.recordsDocument();
    if (!now) return;
    document = std::move(*now);
  }
  if (document == m_unsavedSent) return;
  // Remembered only when the send succeeds, so a failed one is tried again at the next call.
  if (sendMessage(m_shell, page_messages::unsaved_records::kMessage, {.document = document})) {
    m_unsavedSent = std::move(document);
  }
}

}  // namespace quillby::ui
