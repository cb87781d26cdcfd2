#include "shell/window/records_services.h"

#include <utility>

#include "shell/base/shell_log.h"
#include "shell/base/test_gate.h"
#include "shell/records/store_check.h"
#include "shell/records/unsaved_records.h"

namespace quillby {

namespace {

namespace messages = page_messages;

// How long the end of the program waits for the latest writes to be
// committed: WebKit commits half a second after a write, later on a loaded
// machine.
constexpr int kStoreSettleMs = 3000;

// This moment in local time, as `format` writes it.
std::string localTime(const char* format) {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  g_autofree char* text = g_date_time_format(now, format);
  return text ? text : "";
}

// Test builds may name the file that the save dialog would ask for; the
// shipped program always asks.
FileOverrides fileOverrides(bool automation) {
  FileOverrides overrides;
  if (!automation) return overrides;
  if (const char* path = g_getenv(kSaveAsVariable)) overrides.saveAs = path;
  return overrides;
}

// Test builds may hold each backup half-way, for a test that watches the
// window while a backup is under way; the shipped program never waits.
DailyBackups::Step backupHold(bool automation) {
  const char* gate = automation ? g_getenv(kBackupGateVariable) : nullptr;
  if (!gate) return {};
  return holdAtPipe(gate);
}

// Test builds may hold each look at the store on its worker, for a test
// that watches the main loop meanwhile; the shipped program never waits.
std::function<void()> storeLookHold(bool automation) {
  const char* gate = automation ? g_getenv(kStoreLookGateVariable) : nullptr;
  if (!gate) return {};
  return [gate = std::string(gate)] {
    (void)g_file_set_contents((gate + "-entered").c_str(), "", 0, nullptr);
    waitAtGate(gate);
  };
}

}  // namespace

RecordsServices::RecordsServices(PageLink& link, RecordsPlaces places) : m_dataFolder(places.dataFolder) {
  m_files = std::make_unique<PageFiles>(
      places.context, places.view, places.window, places.origin, fileOverrides(places.automation),
      [&link](const SaveOutcome& outcome) { link.send(messages::save_outcome::kName, saveOutcomeBody(outcome)); });
  g_autofree char* backupsFolder = g_build_filename(m_dataFolder.c_str(), kBackupsFolderName, nullptr);
  keepBackups(link, places, backupsFolder);
  m_unsaved = link.on(messages::unsaved_records::kMessage,
                      [this](const messages::unsaved_records::Body& body) { m_unsavedDocument = body.document; });
  keepUnreadable(link, backupsFolder);
  watchStore(link, places.automation);
}

RecordsServices::~RecordsServices() {
  // WebKit's storage process ends with this program, and may end before it
  // has committed the page's latest writes: a change made just before a
  // close was lost so on a loaded machine.
  m_storeWatch->settle(kStoreSettleMs);
  keepUnsavedAtExit();
}

void RecordsServices::keepUnsavedAtExit() {
  // The loop has ended: nobody waits for this disk write but the end.
  if (m_unsavedDocument.empty()) return;
  if (const auto kept = keepUnsavedRecords(m_dataFolder, m_unsavedDocument)) {
    logLine("quillby: the changes that were not saved are kept in %s/%s, for the next start", m_dataFolder.c_str(),
            kUnsavedRecordsFileName);
  } else {
    logLine("quillby: the changes that were not saved could not be kept: %s", kept.error().c_str());
  }
}

void RecordsServices::keepBackups(PageLink& link, const RecordsPlaces& places, const std::string& backupsFolder) {
  m_backups = std::make_unique<DailyBackups>(BackupFolder(backupsFolder), backupHold(places.automation));
  m_backups->setOnOutcome([&link](const std::string& failure) {
    link.send(messages::backup_outcome::kMessage, {.failure = failure});
  });
  m_backup = link.on(messages::backup::kMessage, [backups = m_backups.get()](const messages::backup::Body& body) {
    if (body.kind == messages::backup::Kind::beforeReplace) {
      backups->offerBeforeReplace(localTime("%Y-%m-%d-%H%M%S"), body.document);
    } else {
      backups->offer(localTime("%Y-%m-%d"), body.document);
    }
  });
  m_files->offerFolderToImportFrom(backupsFolder);
}

void RecordsServices::keepUnreadable(PageLink& link, const std::string& backupsFolder) {
  g_autofree char* unreadableFolder = g_build_filename(m_dataFolder.c_str(), kUnreadableFolderName, nullptr);
  m_unreadableKeeper = std::make_unique<UnreadableKeeper>(
      unreadableFolder, backupsFolder, m_dataFolder,
      [&link](const std::string& body) { link.send(messages::unreadable_kept::kName, body); });
  m_keepUnreadable = link.on(messages::keep_unreadable::kMessage,
                             [keeper = m_unreadableKeeper.get()](const messages::keep_unreadable::Body& body) {
                               keeper->keep(body.key, body.text, localTime("%Y-%m-%dT%H%M%S"));
                             });
}

void RecordsServices::watchStore(PageLink& link, bool automation) {
  g_autofree char* storePath = g_build_filename(m_dataFolder.c_str(), kStoreFolderName, kStoreFileName, nullptr);
  m_storeWatch = std::make_unique<StoreWriteWatcher>(
      std::make_unique<SqliteStoreProbe>(storePath),
      [&link](const std::string& body) { link.send(messages::write_failure::kName, body); }, storeLookHold(automation));
  m_written = link.on(messages::records_written::kMessage,
                      [watch = m_storeWatch.get()](const messages::records_written::Body& body) {
                        watch->written(body.mark);
                      });
}

}  // namespace quillby
