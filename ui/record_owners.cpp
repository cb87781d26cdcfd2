/*
 * Builds the record owners over one store and routes stored texts to them by key. Initialising
 * `store` also finishes a journal left by an interrupted replace, so the owners initialised after
 * it read settled entries. Later, a text reaches its owner singly through restoreStored, or with
 * the whole set through replace once the transfer has succeeded. Both paths turn an empty care
 * text into the default record for today.
 */
#include "ui/record_owners.h"

#include "core/records.h"
#include "core/records_journal.h"
#include "sprites/breeds.h"

namespace quillby::ui {

namespace {

// Nothing on screen depends on the outcome: a journal kept is tried again at
// the next start.
KeyValueStore& afterInterruptedReplace(Host& host) {
  (void)finishInterruptedReplace(host.store, [&host](const std::vector<StoredEntry>& entries) {
    // The journal's entries are judged against today's date and the same breed check that the
    // transfer is given.
    return journalValuesAcceptable(entries, toDateKey(host.calendar.today()), &catalogBreed);
  });
  return host.store;
}

}  // namespace

bool catalogBreed(std::string_view id) {
  for (const Breed& breed : breedCatalog()) {
    if (breed.id == id) return true;
  }
  return false;
}

RecordOwners::RecordOwners(Host& host, Timers& timers)
    : store(afterInterruptedReplace(host)),
      settings(store),
      timer(store, timers, host.clock),
      care(store, host.calendar, settings.settings().rest),
      sessions(store, host.calendar),
      breed(store),
      transfer({.store = store,
                .files = host.files,
                .wallClock = host.wallClock,
                .calendar = host.calendar,
                .shell = host.shell,
                .knownBreed = &catalogBreed}),
      m_timers(timers) {}

// The pending callback captures `this`, so it must not run once the owners are gone.
RecordOwners::~RecordOwners() { m_timers.cancel(m_secondEvaluation); }

std::vector<const PersistentEntry*> RecordOwners::entries() const {
  return {&timer.entry(), &care.entry(), &settings.entry(), &breed.entry(), &sessions.entry()};
}

void RecordOwners::restoreStored(std::string_view key, const std::string& text) {
  const DateKey today = care.todayKey();
  // The tests are independent, so a key that matches none of the five leaves every owner as it
  // was.
  if (key == kStatsKey) timer.replaceStored(readStoredStats(text));
  if (key == kCareKey) care.replaceRecord(text.empty() ? defaultCareRecord(today) : parseCareRecord(text, today));
  if (key == kBreedKey) breed.replaceStored(text);
  if (key == kSettingsKey) settings.replaceStored(text);
  if (key == kSessionsKey) sessions.replaceStored(text);
}

void RecordOwners::startAfresh(std::string_view key) {
  if (key == kStatsKey) timer.startAfresh();
  if (key == kCareKey) care.startAfresh();
  if (key == kBreedKey) breed.startAfresh();
  if (key == kSettingsKey) settings.startAfresh();
  if (key == kSessionsKey) sessions.startAfresh();
}

void RecordOwners::chooseImport(std::function<void()> afterRead) {
  if (!importAllowed()) return;
  transfer.chooseFile(std::move(afterRead));
}

bool RecordOwners::replace() {
  // Asked again here, as the countdown may have started since the file was chosen.
  if (!importAllowed()) return false;
  const Result<StoredEntries, ReplaceProblem> stored = transfer.replace();
  // A refusal is on the records row already.
  if (!stored) return false;
  const DateKey today = care.todayKey();
  timer.replaceStored(readStoredStats(stored->stats));
  care.replaceRecord(stored->care.empty() ? defaultCareRecord(today) : parseCareRecord(stored->care, today));
  breed.replaceStored(stored->breed);
  // A file may lack settings or sessions. The owner is then handed the empty text, so it doesn't
  // go on holding its former record.
  settings.replaceStored(stored->settings.value_or(std::string()));
  sessions.replaceStored(stored->sessions.value_or(std::string()));
  return true;
}

void RecordOwners::evaluateCareSoon() {
  m_secondEvaluation = m_timers.startOneShot(
      [this] {
        // The timer has fired, so its id is dropped before the work and the destructor has no
        // spent id to cancel.
        m_secondEvaluation = kNoTimer;
        care.evaluateAgain();
      },
      0);
}

}  // namespace quillby::ui
