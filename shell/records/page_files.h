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
#include <vector>

#include "core/page_messages.h"
#include "shell/base/glib_ptr.h"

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

struct FileOverrides {
  std::optional<std::string> saveAs;
};

// How a save the page asked for ended, for the page to say.
struct SaveOutcome {
  enum class Kind { saved, failed, cancelled };
  Kind kind = Kind::saved;
  // Where the file went, or was to go; empty when no place was chosen.
  std::string path;
};

// The link message that tells the page, and its JSON body:
// {"outcome":"saved"|"failed"|"cancelled","path":"…","folder":"…"}.
inline constexpr const char* kSaveOutcomeMessage = page_messages::save_outcome::kName;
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
  void noteFailure(WebKitDownload* download, GError* error);

  WebKitWebView* m_view;
  GtkWindow* m_window;
  std::string m_origin;
  FileOverrides m_overrides;
  SaveEnded m_saveEnded;
  std::string m_importFolder;
  std::vector<std::unique_ptr<Dialog>> m_dialogs;
  std::vector<std::unique_ptr<Download>> m_downloads;
  // Downloads that have ended, until the loop's next turn drops them.
  std::vector<std::unique_ptr<Download>> m_finished;
  SourceHandle m_dropFinished;
  SignalConnection m_downloadStarted;
  SignalConnection m_runFileChooser;
};

}  // namespace quillby
