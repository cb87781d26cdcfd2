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
  return entries;
}

void RecordsTransfer::exportRecords() {
  const Result<StoredEntries, std::string> entries = readEntries();
  if (!entries) {
    m_line = "Not exported: the stored records could not be read.";
  } else if (!m_host.files.save(recordsFileName(today()), writeRecordsDocument(*entries, m_host.wallClock.unixMs()))) {
    m_line = "Not exported: the file could not be saved.";
  } else {
    m_line.clear();
  }
  changed();
}

namespace {

// Why a save failed, as the shell found it out; nothing where it could not.
std::string saveFailureReason(const std::string& word) {
  namespace saved = page_messages::save_outcome;
  if (word == saved::kReadOnly) return "the disk is read-only";
  if (word == saved::kNotAllowed) return "Quillby may not write in that folder";
  if (word == saved::kDiskFull) return "the disk is full";
  if (word == saved::kNoFolder) return "the folder is not there";
  if (word == saved::kNotAFolder) return "it is not a folder";
  return {};
}

}  // namespace

void RecordsTransfer::takeSaveOutcome(std::string_view body) {
  const std::optional<json::Value> message = json::parse(body);
  if (!message || !message->isObject()) return;
  auto text = [&message](std::string_view name) {
    const json::Value* field = message->find(name);
    return field && field->isString() ? field->asString() : std::string();
  };
  namespace saved = page_messages::save_outcome;
  const std::string outcome = text(saved::kOutcome);
  if (outcome == saved::kSaved) {
    m_line = "Exported to " + text(saved::kPath) + ".";
  } else if (outcome == saved::kFailed) {
    const std::string folder = text(saved::kFolder);
    const std::string reason = saveFailureReason(text(saved::kReason));
    m_line = std::string("Not exported: the file could not be written") + (folder.empty() ? "" : " in " + folder) +
             (reason.empty() ? "" : ": " + reason) + ".";
  } else if (outcome == saved::kCancelled) {
    m_line.clear();
  } else {
    return;
  }
  changed();
}

void RecordsTransfer::chooseFile(std::function<void()> afterChoice) {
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
  if (check) check = checkEntryValues(std::move(*check), today(), m_host.knownBreed);
  if (!check) {
    m_line = recordsProblemMessage(check.error().problem, check.error().detail);
    return;
  }
  const Result<StoredEntries, std::string> before = readEntries();
  if (!replaceFits(entryList(*check), before ? entryList(*before) : std::vector<StoredEntry>{})) {
    m_line = "Not imported: the file's records would fill the space Quillby may store in.";
    return;
  }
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
  StoredEntries incoming = *m_importing;
  std::vector<StoredEntry> entries = entryList(incoming);
  // A file without settings stands for the defaults, so a settings entry of
  // the user's own gives way to none.
  if (!incoming.settings) {
    const ItemRead stored = m_host.store.getItem(kSettingsKey);
    if (!stored || (*stored && !(*stored)->empty())) entries.push_back({std::string(kSettingsKey), ""});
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
  const DateKey day = today();
  if (day == m_backedUpOn) return;
  const Result<StoredEntries, std::string> entries = readEntries();
  // An entry that cannot be read now is backed up with the next change.
  if (!entries) return;
  const std::string body = page_messages::backup::write(writeRecordsDocument(*entries, m_host.wallClock.unixMs()));
  // Where no shell listens, the next change tries again.
  if (m_host.shell.send(page_messages::backup::kName, body)) m_backedUpOn = day;
}

}  // namespace quillby
