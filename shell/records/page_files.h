// The page's file traffic through the desktop's own dialogs: a download that
// the page made itself is saved where the user says, and the page's file
// input opens the desktop's file chooser. Test builds may name the file a
// save goes to in the environment instead of asking.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/page_messages.h"
#include "shell/base/glib_ptr.h"
#include "shell/base/worker_job.h"

namespace quillby {

// Read only by the automation build: the path a save goes to, without a
// dialog. A view under automation never asks its program for a file to open:
// WebKit answers the page's file chooser with the files the driver gave.
inline constexpr const char* kSaveAsVariable = "QUILLBY_TEST_SAVE_AS";

// A download is the page's own when it fetches a blob that a document of the
// application's origin made: nothing else can mint such an address.
bool isPageDownload(std::string_view uri, std::string_view origin);

// The name the save dialog proposes: the page's suggestion without any
// folder part, or a plain default.
std::string proposedSaveName(std::string_view suggested);

// The folder the file dialogs open in: the user's documents folder where it
// is a folder, else the home folder. `documents` may be null (none is set).
std::string exportFolder(const char* documents, const char* home);

struct FileOverrides {
  std::optional<std::string> saveAs;
};

// How a save the page asked for ended, for the page to say.
struct SaveOutcome {
  enum class Kind { saved, failed, cancelled };
  Kind kind = Kind::saved;
  // Where the file went, or was to go; empty when no place was chosen.
  std::string path;
  // Why a failed save failed, as page_messages::save_outcome words it;
  // empty where that is not known.
  std::string reason = {};
};

// WebKit says of a download it could not write only that it was cancelled,
// so the place is tried: a file made, written and removed beside the chosen
// one, and the chosen file itself where it exists. The system's error
// number, or 0 where the place takes a file. It may wait on the disk.
int destinationWriteError(const std::string& path);
// That number in the page's words: a save_outcome reason, or empty.
std::string saveFailureReason(int error);

// The body of the message that tells the page.
std::string saveOutcomeBody(const SaveOutcome& outcome);

class PageFiles {
 public:
  using SaveEnded = std::function<void(const SaveOutcome&)>;

  PageFiles(WebKitWebContext* context, WebKitWebView* view, GtkWindow* window, std::string origin,
            FileOverrides overrides, SaveEnded saveEnded);
  PageFiles(const PageFiles&) = delete;
  PageFiles& operator=(const PageFiles&) = delete;
  ~PageFiles();

  // IMPORT's dialog offers this folder beside the desktop's own places:
  // the daily backups.
  void offerFolderToImportFrom(std::string folder) { m_importFolder = std::move(folder); }

  // Closes every open dialog as if it had been cancelled: the save it was
  // for is cancelled, and the page's file request gets no file.
  void closeDialogs();

 private:
  struct Dialog;
  struct Download;

  static void onDownloadStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);
  static gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self);
  static void onDownloadEnded(WebKitDownload* download, gpointer self);
  static gboolean onRunFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer self);
  static gboolean onDropFinished(gpointer self);
  static void onDialogResponse(GtkNativeDialog* dialog, gint response, gpointer self);

  // Opens the desktop's file dialog; `done` gets the chosen path, or none
  // when the user cancels. A dialog still open when this goes away closes
  // and never answers.
  void askForFile(GtkFileChooserAction action, const char* title, const char* accept,
                  const std::string& proposedName, std::function<void(std::optional<std::string>)> done);

  void forget(WebKitDownload* download);
  void dropOnNextTurn();
  void noteFailure(WebKitDownload* download, GError* error);
  // Finds out why a save to `outcome.path` failed, off the main loop, then
  // says so in the log and to the page.
  void reportFailure(SaveOutcome outcome);

  WebKitWebView* m_view;
  GtkWindow* m_window;
  std::string m_origin;
  FileOverrides m_overrides;
  SaveEnded m_saveEnded;
  std::string m_importFolder;
  std::vector<std::unique_ptr<Dialog>> m_dialogs;
  std::vector<std::unique_ptr<Download>> m_downloads;
  // Downloads that have ended and dialogs that were answered, until the
  // loop's next turn drops them.
  std::vector<std::unique_ptr<Download>> m_finished;
  std::vector<std::unique_ptr<Dialog>> m_answered;
  // Failed saves being looked into, each under its number.
  std::vector<std::pair<unsigned, std::unique_ptr<WorkerJob<int>>>> m_probes;
  unsigned m_probesStarted = 0;
  SourceHandle m_dropFinished;
  SignalConnection m_downloadStarted;
  SignalConnection m_runFileChooser;
};

}  // namespace quillby
