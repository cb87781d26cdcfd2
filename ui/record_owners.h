// The owners of the stored records over one watched store, made in the order
// the store needs them, with the records' export, import and backups; and the
// one place that finds a record's owner by its stored key, for a text taken
// over, a fresh start or a REPLACE.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/care.h"
#include "core/focus_timer.h"
#include "core/stored_record.h"
#include "core/records_transfer.h"
#include "core/session_log.h"
#include "core/timer_settings.h"
#include "host/host.h"
#include "ui/breed_choice.h"
#include "ui/watched_store.h"

namespace quillby::ui {

// Whether a breed is one of the catalog's, as stored records are judged.
bool catalogBreed(std::string_view id);

class RecordOwners {
 public:
  // A REPLACE cut short by a kill is finished first, before any owner reads
  // its entry.
  RecordOwners(Host& host, Timers& timers);
  ~RecordOwners();
  RecordOwners(const RecordOwners&) = delete;
  RecordOwners& operator=(const RecordOwners&) = delete;

  // Each owner's entry, once.
  std::vector<const PersistentEntry*> entries() const;
  // The owner of the entry holds a text just stored in its place.
  void restoreStored(std::string_view key, const std::string& text);
  // The owner of the entry starts its record afresh.
  void startAfresh(std::string_view key);

  // An import waits while the countdown is on, so that the records under a
  // focus or break are never swapped for others.
  bool importAllowed() const { return timer.phase() == Phase::ready; }
  // IMPORT's file choice; `afterRead` runs once the file is read.
  void chooseImport(std::function<void()> afterRead);
  // The import's REPLACE, every owner taking over its new record; false
  // where it was not allowed or was refused, and the owners keep theirs.
  bool replace();

  // The days left over after a long absence are judged once the screen is
  // up, so that a slow first evaluation never holds back the first paint.
  void evaluateCareSoon();

  // Declared before the owners that write through it.
  WatchedStore store;
  SettingsModel settings;
  FocusTimer timer;
  CareModel care;
  SessionLogModel sessions;
  BreedChoice breed;
  // EXPORT, IMPORT and the daily backup.
  RecordsTransfer transfer;

 private:
  Timers& m_timers;
  TimerId m_secondEvaluation = kNoTimer;
};

}  // namespace quillby::ui
