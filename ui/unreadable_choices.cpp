/*
 * Carries out the user's decision on each unreadable record and words the outcome. noteEntries
 * hands damaged texts to m_waiting, the shell's reply adds the kept path and any backup there, and
 * views turns the waiting records into notices whose buttons lead back to restore or startAfresh.
 * Both act on the records first and settle the notice afterwards, so a refused restore leaves the
 * notice waiting.
 */
#include "ui/unreadable_choices.h"

#include "core/page_messages.h"
#include "core/records_journal.h"
#include "ui/shell_messages.h"

namespace quillby::ui {

namespace {

// Shifts the first letter without testing it, so the name must begin with a to z, as each one from
// recordName does.
std::string capitalized(std::string name) {
  if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

}  // namespace

UnreadableChoices::UnreadableChoices(RecordOwners& records, ShellLink& shell)
    : m_records(records),
      m_waiting(shell),
      m_kept(receiveMessage(shell, page_messages::unreadable_kept::kMessage, [this](const auto& body) {
        m_waiting.takeKept(body, m_records.care.todayKey(), &catalogBreed);
        m_changed();
      })) {}

void UnreadableChoices::noteEntries() {
  for (const PersistentEntry* entry : m_records.entries()) {
    // found passes over a key that already waits, so a repeated look does not ask the shell again.
    if (entry->damaged()) m_waiting.found(entry->key(), *entry->damaged());
  }
}

void UnreadableChoices::restore(const std::string& key) {
  const UnreadableRecord* record = m_waiting.find(key);
  if (!record || !record->backup) return;
  // A copy, because settle erases the record holding the offer while the closing line still needs
  // its date and source.
  const BackupOffer offer = *record->backup;
  const std::vector<StoredEntry> entries = {{key, offer.text}};
  m_changed();
  if (const auto replaced = replaceEntries(m_records.store, entries); !replaced) {
    // The record waits as it was; a refused restore is not written later.
    m_records.store.forgetUnstored(kReplacingKey, replaceJournalText(entries));
    // The refused write may be the journal's or the entry's own, so both texts are forgotten.
    m_records.store.forgetUnstored(key, offer.text);
    m_line = "Not restored: the records could not be stored; nothing was changed.";
    return;
  }
  m_records.restoreStored(key, offer.text);
  m_waiting.settle(key);
  m_line = capitalized(recordName(key)) + " is restored from " + offerSource(offer) + ".";
}

void UnreadableChoices::startAfresh(const std::string& key) {
  const UnreadableRecord* record = m_waiting.find(key);
  // The stored text is written over only once a copy of it is kept.
  if (!record || record->keptPath.empty()) return;
  // Copied before settle erases the record, since the line names the path afterwards.
  const std::string keptPath = record->keptPath;
  m_records.startAfresh(key);
  m_waiting.settle(key);
  m_line = capitalized(recordName(key)) + " starts afresh; the text that could not be read stays in " + keptPath + ".";
  m_changed();
}

void UnreadableChoices::settleByChoice(std::string_view key) {
  const UnreadableRecord* record = m_waiting.find(key);
  if (record && !record->keptPath.empty()) startAfresh(std::string(key));
}

void UnreadableChoices::settleAll() {
  // Settling a key that is not waiting does nothing, so the full list can be run through
  // unchecked.
  for (const char* key : page_messages::keep_unreadable::kUnreadableKeys) m_waiting.settle(key);
  m_line.clear();
}

std::vector<Element> UnreadableChoices::views() {
  std::vector<Element> views;
  for (const UnreadableRecord& record : m_waiting.records()) {
    // The handlers run later, when the record may have moved or gone, so they capture the key and
    // look it up again.
    const std::string key = record.key;
    views.push_back(unreadableNotice({.record = record,
                                      .onRestore = [this, key] { restore(key); },
                                      .onStartAfresh = [this, key] { startAfresh(key); }})
                        .withKey("unreadable-" + key));
  }
  if (!m_line.empty()) {
    views.push_back(Element("p").withKey("unreadable-line").cls("unreadable-line").attr("role", "status").text(m_line));
  }
  return views;
}

}  // namespace quillby::ui
