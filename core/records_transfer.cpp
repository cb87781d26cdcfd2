#include "core/records_transfer.h"

#include <utility>
#include <vector>

#include "core/json.h"
#include "core/page_messages.h"
#include "core/records_journal.h"
#include "core/timer_settings.h"

namespace quillby {

RecordsTransfer::RecordsTransfer(RecordsTransferHost host) : m_host(host) {}

DateKey RecordsTransfer::today() const { return toDateKey(m_host.calendar.today()); }

void RecordsTransfer::changed() {
  if (m_onChange) m_onChange();
}

std::optional<RecordsSummary> RecordsTransfer::incomingSummary() const {
  if (!m_importing) return std::nullopt;
  return summarizeEntries(*m_importing, today());
}

Result<StoredEntries, std::string> RecordsTransfer::readEntries() {
  StoredEntries entries;
  for (auto [key, text] : {std::pair{kStatsKey, &entries.stats}, std::pair{kCareKey, &entries.care},
                           std::pair{kBreedKey, &entries.breed}}) {
    const ItemRead read = m_host.store.getItem(key);
    if (!read) return Failure{std::string(key)};
    // No entry is written as the empty text, which reads the same.
    *text = read->value_or(std::string());
  }
  // The settings go with the records only once the user has set them.
  const ItemRead settings = m_host.store.getItem(kSettingsKey);
  if (!settings) return Failure{std::string(kSettingsKey)};
  if (*settings && !(*settings)->empty()) entries.settings = *settings;
  // The log goes with them once a focus has been logged.
  const ItemRead sessions = m_host.store.getItem(kSessionsKey);
  if (!sessions) return Failure{std::string(kSessionsKey)};
  if (*sessions && !(*sessions)->empty()) entries.sessions = *sessions;
  return entries;
}

void RecordsTransfer::exportRecords() {
  const Result<StoredEntries, std::string> entries = readEntries();
  if (!entries) {
    m_line = "Not exported: the stored records could not be read.";
  } else if (!m_host.files.save(recordsFileName(today()), writeRecordsDocument(*entries, m_host.wallClock.unixMs()))) {
    m_line = "Not exported: the file could not be saved.";
  } else {
    // A save that was accepted has not ended yet, so no success is claimed here; takeSaveOutcome
    // sets the line once the shell reports.
    m_line.clear();
  }
  changed();
}

namespace {

// Why a save failed, as the shell found it out; nothing where it could not.
std::string saveFailureReason(page_messages::save_outcome::Reason reason) {
  using Reason = page_messages::save_outcome::Reason;
  switch (reason) {
    case Reason::readOnly: return "the disk is read-only";
    case Reason::notAllowed: return "Quillby may not write in that folder";
    case Reason::diskFull: return "the disk is full";
    case Reason::noFolder: return "the folder is not there";
    case Reason::notAFolder: return "it is not a folder";
    case Reason::none: break;
  }
  return {};
}

}  // namespace

void RecordsTransfer::takeSaveOutcome(std::string_view body) {
  namespace saved = page_messages::save_outcome;
  const std::optional<saved::Body> outcome = saved::read(body);
  if (!outcome) return;
  switch (outcome->outcome) {
    case saved::Outcome::saved: m_line = "Exported to " + outcome->path + "."; break;
    case saved::Outcome::failed: {
      const std::string reason = saveFailureReason(outcome->reason);
      m_line = std::string("Not exported: the file could not be written") +
               (outcome->folder.empty() ? "" : " in " + outcome->folder) + (reason.empty() ? "" : ": " + reason) + ".";
      break;
    }
    case saved::Outcome::cancelled: m_line.clear(); break;
  }
  changed();
}

void RecordsTransfer::takeBackupOutcome(std::string_view body) {
  const std::optional<page_messages::backup_outcome::Body> outcome = page_messages::backup_outcome::read(body);
  if (!outcome) return;
  if (!outcome->failure.empty()) {
    m_line = std::string(kNoBackupLine) + outcome->failure + ".";
  } else if (m_line.rfind(kNoBackupLine, 0) == 0) {
    m_line.clear();
  } else {
    return;
  }
  changed();
}

std::optional<std::string> RecordsTransfer::recordsDocument() {
  const Result<StoredEntries, std::string> entries = readEntries();
  if (!entries) return std::nullopt;
  return writeRecordsDocument(*entries, m_host.wallClock.unixMs());
}

void RecordsTransfer::sayUnsavedTakenBack() {
  m_line = "The changes Quillby could not save when it last closed were put back.";
  changed();
}

void RecordsTransfer::chooseFile(std::function<void()> afterChoice) {
  // The callback holds this object, so it must outlive a pending choice.
  m_host.files.choose(kMaxRecordsBytes, [this, afterChoice = std::move(afterChoice)](ChosenFile file) {
    takeFile(std::move(file));
    if (afterChoice) afterChoice();
  });
}

void RecordsTransfer::takeFile(ChosenFile file) {
  m_importing.reset();
  changed();
  if (!file) {
    const bool tooLarge = file.error() == ChooseProblem::tooLarge;
    m_line = recordsProblemMessage(tooLarge ? RecordsProblem::tooLarge : RecordsProblem::unreadableFile, {});
    return;
  }
  RecordsCheck check = checkRecordsDocument(*file);
  // The values are checked only once the document itself has passed; either failure ends up in the
  // same error branch.
  if (check) check = checkEntryValues(std::move(*check), today(), m_host.knownBreed);
  if (!check) {
    m_line = recordsProblemMessage(check.error().problem, check.error().detail);
    return;
  }
  const Result<StoredEntries, std::string> before = readEntries();
  // Current entries that cannot be read count as none here. That does not let them be overwritten,
  // because replaceEntries fails on them before it writes.
  if (!replaceFits(entryList(*check), before ? entryList(*before) : std::vector<StoredEntry>{})) {
    m_line = "Not imported: the file's records would fill the space Quillby may store in.";
    return;
  }
  // Reached only after every check, and m_importing was emptied at the top, so a rejected file
  // also drops one that was waiting before it.
  m_importing = std::move(*check);
  m_line.clear();
}

void RecordsTransfer::cancel() {
  m_importing.reset();
  m_line.clear();
  changed();
}

Result<StoredEntries, ReplaceProblem> RecordsTransfer::replace() {
  if (!m_importing) return Failure{ReplaceProblem::nothingWaiting};
  changed();
  // What the file replaces goes to the shell first, to be kept under a name
  // of its own; an entry that cannot be read stops the replace below anyway.
  if (const Result<StoredEntries, std::string> current = readEntries()) {
    namespace backup = page_messages::backup;
    std::string document = writeRecordsDocument(*current, m_host.wallClock.unixMs());
    (void)m_host.shell.send(backup::kName, backup::write(backup::Body{.document = std::move(document),
                                                                      .kind = backup::Kind::beforeReplace}));
  }
  StoredEntries incoming = *m_importing;
  std::vector<StoredEntry> entries = entryList(incoming);
  // A file without settings stands for the defaults, so a settings entry of
  // the user's own gives way to none.
  if (!incoming.settings) {
    const ItemRead stored = m_host.store.getItem(kSettingsKey);
    if (!stored || (*stored && !(*stored)->empty())) entries.push_back({std::string(kSettingsKey), ""});
  }
  // Likewise a file without a log stands for the empty log.
  if (!incoming.sessions) {
    const ItemRead stored = m_host.store.getItem(kSessionsKey);
    if (!stored || (*stored && !(*stored)->empty())) entries.push_back({std::string(kSessionsKey), ""});
  }
  if (const auto replaced = replaceEntries(m_host.store, entries); !replaced) {
    if (replaced.error() == StoreProblem::unreadable) {
      m_line = "Not imported: the stored records could not be read; nothing was changed.";
      return Failure{ReplaceProblem::unreadable};
    }
    // A refused import is not written later: only what it put back is.
    m_host.store.forgetUnstored(kReplacingKey, replaceJournalText(entries));
    for (const StoredEntry& e : entries) m_host.store.forgetUnstored(e.key, e.text);
    m_importing.reset();
    m_line = "Not imported: the records could not be stored; nothing was changed.";
    return Failure{ReplaceProblem::notStored};
  }
  m_importing.reset();
  m_line = "Records imported.";
  return incoming;
}

void RecordsTransfer::sendBackupIfDue() {
  if (!m_backupDue) return;
  m_backupDue = false;
  // Every change goes to the shell, which writes the day's file again at
  // most every few minutes and at the end: the backup holds the whole day.
  const DateKey day = today();
  const Result<StoredEntries, std::string> entries = readEntries();
  // An entry that cannot be read now is backed up with the next change.
  if (!entries) return;
  const std::string body = page_messages::backup::write(
      page_messages::backup::Body{.document = writeRecordsDocument(*entries, m_host.wallClock.unixMs())});
  // Where no shell listens, the next change tries again.
  if (m_host.shell.send(page_messages::backup::kName, body)) m_backedUpOn = day;
}

}  // namespace quillby
