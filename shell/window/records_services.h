// The records' services as the page uses them: the daily backups, the texts
// of unreadable records kept, whether writes reach the store, the records
// held while they do not, and the page's files through the desktop's
// dialogs. Each registers what it hears from the page and tells it what it
// finds.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/page/page_link.h"
#include "shell/records/backups.h"
#include "shell/records/page_files.h"
#include "shell/records/store_watch.h"
#include "shell/records/unreadable_keeper.h"

namespace quillby {

struct RecordsPlaces {
  WebKitWebContext* context;
  WebKitWebView* view;
  GtkWindow* window;
  std::string origin;
  std::string dataFolder;
  // Test builds only: the places a test may hold or name.
  bool automation;
};

class RecordsServices {
 public:
  RecordsServices(PageLink& link, RecordsPlaces places);
  RecordsServices(const RecordsServices&) = delete;
  RecordsServices& operator=(const RecordsServices&) = delete;
  // Waits, the loop having ended, for the latest writes to reach the store,
  // and keeps the records that never did in a file.
  ~RecordsServices();

  // An open file dialog goes unanswered.
  void closeDialogs() { m_files->closeDialogs(); }

 private:
  void keepBackups(PageLink& link, const RecordsPlaces& places, const std::string& backupsFolder);
  void keepUnreadable(PageLink& link, const std::string& backupsFolder);
  void watchStore(PageLink& link, bool automation);
  void keepUnsavedAtExit();

  std::string m_dataFolder;
  // The records as the page holds them while the store refuses changes;
  // kept in a file if the window goes before the store takes them.
  std::string m_unsavedDocument;
  // In the order they were always taken down: the last first.
  std::unique_ptr<DailyBackups> m_backups;
  std::unique_ptr<UnreadableKeeper> m_unreadableKeeper;
  std::unique_ptr<StoreWriteWatcher> m_storeWatch;
  std::unique_ptr<PageFiles> m_files;
  PageLink::Subscription m_backup;
  PageLink::Subscription m_unsaved;
  PageLink::Subscription m_keepUnreadable;
  PageLink::Subscription m_written;
};

}  // namespace quillby
