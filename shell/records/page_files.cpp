// Downloads and file choosing for the page, each through a native dialog.
#include "shell/records/page_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "shell/base/shell_log.h"

namespace quillby {

namespace {

constexpr const char* kDefaultSaveName = "quillby-records.json";

void addJsonFilter(GtkFileChooser* chooser) {
  GtkFileFilter* records = gtk_file_filter_new();
  gtk_file_filter_set_name(records, "Quillby records (*.json)");
  gtk_file_filter_add_pattern(records, "*.json");
  gtk_file_chooser_add_filter(chooser, records);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All files");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
}

std::string displayName(const std::string& path) {
  if (path.empty()) return {};
  g_autofree char* name = g_filename_display_name(path.c_str());
  return name ? name : "";
}

}  // namespace

std::string saveOutcomeBody(const SaveOutcome& outcome) {
  namespace saved = page_messages::save_outcome;
  const saved::Outcome kind = outcome.kind == SaveOutcome::Kind::saved    ? saved::Outcome::saved
                              : outcome.kind == SaveOutcome::Kind::failed ? saved::Outcome::failed
                                                                          : saved::Outcome::cancelled;
  g_autofree char* folder = outcome.path.empty() ? nullptr : g_path_get_dirname(outcome.path.c_str());
  return saved::write({.outcome = kind,
                       .path = displayName(outcome.path),
                       .folder = folder ? displayName(folder) : std::string(),
                       .reason = saved::reasonNamed(outcome.reason)});
}

int destinationWriteError(const std::string& path) {
  if (path.empty()) return ENOENT;
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  g_autofree char* probe = g_build_filename(folder, ".quillby-write-check-XXXXXX", nullptr);
  const int fd = g_mkstemp_full(probe, O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  // An empty file may still be made on a full disk; a byte is not.
  const char byte = 0;
  const bool written = ::write(fd, &byte, 1) == 1;
  const int writeError = written ? 0 : errno;
  ::close(fd);
  ::unlink(probe);
  if (!written) return writeError;
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return EISDIR;
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return errno;
  return 0;
}

std::string saveFailureReason(int error) {
  using Reason = page_messages::save_outcome::Reason;
  const Reason reason = [error] {
    switch (error) {
      case EROFS: return Reason::readOnly;
      case EACCES:
      case EPERM:
      case EISDIR: return Reason::notAllowed;
      case ENOSPC:
      case EDQUOT: return Reason::diskFull;
      case ENOENT: return Reason::noFolder;
      case ENOTDIR: return Reason::notAFolder;
      default: return Reason::none;
    }
  }();
  return std::string(page_messages::save_outcome::reasonWord(reason));
}

std::string exportFolder(const char* documents, const char* home) {
  if (documents && *documents && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  return home ? home : "";
}

bool isPageDownload(std::string_view uri, std::string_view origin) {
  const std::string prefix = "blob:" + std::string(origin) + "/";
  return !origin.empty() && uri.size() > prefix.size() && uri.substr(0, prefix.size()) == prefix;
}

std::string proposedSaveName(std::string_view suggested) {
  const std::size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  if (suggested.empty() || suggested == "." || suggested == "..") return kDefaultSaveName;
  return std::string(suggested);
}

// A file dialog from the moment it opens until the user answers it or this
// goes away; the answer goes to `done`, with the chosen path or none.
struct PageFiles::Dialog {
  GObjectPtr<GtkFileChooserNative> native;
  std::function<void(std::optional<std::string>)> done;
  SignalConnection response;
};

struct PageFiles::Download {
  GObjectPtr<WebKitDownload> download;
  // Set by the failed signal, which comes before finished.
  std::optional<SaveOutcome::Kind> failure;
  SignalConnection decide;
  SignalConnection finished;
  SignalConnection failed;
};

PageFiles::PageFiles(WebKitWebContext* context, WebKitWebView* view, GtkWindow* window, std::string origin,
                     FileOverrides overrides, SaveEnded saveEnded)
    : m_view(view),
      m_window(window),
      m_origin(std::move(origin)),
      m_overrides(std::move(overrides)),
      m_saveEnded(std::move(saveEnded)) {
  m_downloadStarted =
      SignalConnection(context, "download-started", G_CALLBACK(&PageFiles::onDownloadStarted), this);
  m_runFileChooser = SignalConnection(view, "run-file-chooser", G_CALLBACK(&PageFiles::onRunFileChooser), this);
}

PageFiles::~PageFiles() {
  m_runFileChooser.disconnect();
  m_downloadStarted.disconnect();
  // A dialog still open when the program quits goes with it, unanswered: the
  // download and the page's file request it was for end below or with the
  // page, and drop their own references.
  for (auto& dialog : m_dialogs) {
    dialog->response.disconnect();
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog->native.get()));
  }
  m_dialogs.clear();
  // Downloads cut short by the window closing are nobody's news: their
  // handlers go before the cancel, which WebKit may report as a failure of
  // its own ("Load request cancelled") as the program ends.
  m_saveEnded = nullptr;
  for (auto& entry : m_downloads) {
    entry->decide.disconnect();
    entry->finished.disconnect();
    entry->failed.disconnect();
    webkit_download_cancel(entry->download.get());
  }
  m_downloads.clear();
  // A failure still being looked into is not said any more.
  m_probes.clear();
  m_dropFinished.remove();
  m_finished.clear();
  m_answered.clear();
}

void PageFiles::closeDialogs() {
  // Each answer may open nothing new, but is taken out first all the same.
  std::vector<std::unique_ptr<Dialog>> open = std::move(m_dialogs);
  m_dialogs.clear();
  for (auto& dialog : open) {
    dialog->response.disconnect();
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog->native.get()));
    dialog->done(std::nullopt);
  }
}

void PageFiles::onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<PageFiles*>(data);
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  // Anything else would write to the user's disk on someone else's behalf:
  // a download that no page of ours made, or one from another view.
  if (webkit_download_get_web_view(download) != self->m_view || !uri || !isPageDownload(uri, self->m_origin)) {
    logLine("quillby: refused a download the page did not make: %.200s", uri ? uri : "(none)");
    webkit_download_cancel(download);
    return;
  }
  auto entry = std::make_unique<Download>();
  entry->download = GObjectPtr<WebKitDownload>::retain(download);
  entry->decide = SignalConnection(download, "decide-destination", G_CALLBACK(&PageFiles::onDecideDestination), self);
  entry->finished = SignalConnection(download, "finished", G_CALLBACK(&PageFiles::onDownloadEnded), self);
  entry->failed = SignalConnection(download, "failed", G_CALLBACK(+[](WebKitDownload* d, GError* error, gpointer s) {
                                     static_cast<PageFiles*>(s)->noteFailure(d, error);
                                   }),
                                   self);
  self->m_downloads.push_back(std::move(entry));
}

gboolean PageFiles::onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* self = static_cast<PageFiles*>(data);
  if (self->m_overrides.saveAs) {
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, self->m_overrides.saveAs->c_str());
    return TRUE;
  }
  // The download waits for the answer; it holds its own reference meanwhile.
  auto held = std::make_shared<GObjectPtr<WebKitDownload>>(GObjectPtr<WebKitDownload>::retain(download));
  self->askForFile(GTK_FILE_CHOOSER_ACTION_SAVE, "Export records", "_Save",
             proposedSaveName(suggested ? suggested : ""), [held](std::optional<std::string> path) {
               WebKitDownload* d = held->get();
               if (!path) {
                 webkit_download_cancel(d);
                 return;
               }
               // The dialog has already asked before replacing a file.
               webkit_download_set_allow_overwrite(d, TRUE);
               webkit_download_set_destination(d, path->c_str());
             });
  return TRUE;
}

void PageFiles::noteFailure(WebKitDownload* download, GError* error) {
  for (auto& entry : m_downloads) {
    if (entry->download.get() != download) continue;
    // The log line waits for the reason: WebKit's own message for a file it
    // could not write is that the load was cancelled.
    const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    entry->failure = cancelled ? SaveOutcome::Kind::cancelled : SaveOutcome::Kind::failed;
  }
}

void PageFiles::onDownloadEnded(WebKitDownload* download, gpointer data) {
  auto* self = static_cast<PageFiles*>(data);
  for (auto& entry : self->m_downloads) {
    if (entry->download.get() != download) continue;
    const char* destination = webkit_download_get_destination(download);
    std::string path = destination ? destination : "";
    // Older WebKit names the destination as a file URI.
    if (g_str_has_prefix(path.c_str(), "file://")) {
      g_autofree char* local = g_filename_from_uri(path.c_str(), nullptr, nullptr);
      path = local ? local : "";
    }
    const SaveOutcome outcome{.kind = entry->failure.value_or(SaveOutcome::Kind::saved), .path = std::move(path)};
    if (outcome.kind == SaveOutcome::Kind::failed) {
      self->reportFailure(outcome);
    } else if (self->m_saveEnded) {
      self->m_saveEnded(outcome);
    }
  }
  self->forget(download);
}

void PageFiles::reportFailure(SaveOutcome outcome) {
  const unsigned number = ++m_probesStarted;
  const std::string path = outcome.path;
  auto job = std::make_unique<WorkerJob<int>>(
      [path] { return destinationWriteError(path); },
      [this, number, outcome = std::move(outcome)](int error) mutable {
        SaveOutcome said = std::move(outcome);
        said.reason = saveFailureReason(error);
        // The job has ended; dropping it here is allowed.
        std::erase_if(m_probes, [number](const auto& probe) { return probe.first == number; });
        logLine("quillby: the records were not saved to %s: %s", said.path.empty() ? "(no place)" : said.path.c_str(),
                error != 0 ? g_strerror(error) : "the file could not be written");
        if (m_saveEnded) m_saveEnded(said);
      });
  m_probes.emplace_back(number, std::move(job));
}

void PageFiles::forget(WebKitDownload* download) {
  // Dropped on the next turn of the loop: the signal that got here is
  // still running on the download's handlers.
  auto it = std::find_if(m_downloads.begin(), m_downloads.end(),
                         [download](const auto& entry) { return entry->download.get() == download; });
  if (it == m_downloads.end()) return;
  m_finished.push_back(std::move(*it));
  m_downloads.erase(it);
  dropOnNextTurn();
}

void PageFiles::dropOnNextTurn() {
  if (!m_dropFinished.active()) m_dropFinished = SourceHandle(g_idle_add(&PageFiles::onDropFinished, this));
}

gboolean PageFiles::onDropFinished(gpointer data) {
  auto* self = static_cast<PageFiles*>(data);
  self->m_dropFinished.remove();
  self->m_finished.clear();
  self->m_answered.clear();
  return G_SOURCE_REMOVE;
}

void PageFiles::askForFile(GtkFileChooserAction action, const char* title, const char* accept,
                           const std::string& proposedName, std::function<void(std::optional<std::string>)> done) {
  auto dialog = std::make_unique<Dialog>();
  dialog->native = GObjectPtr<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(title, m_window, action, accept, "_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog->native.get());
  addJsonFilter(chooser);
  // Otherwise a save opens in the working folder, which for a program
  // started from a terminal or `make run` is wherever that stood; an open
  // starts where the saves go.
  const std::string folder = exportFolder(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS), g_get_home_dir());
  if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, proposedName.c_str());
  } else if (!m_importFolder.empty() && g_file_test(m_importFolder.c_str(), G_FILE_TEST_IS_DIR)) {
    // A folder that cannot be offered leaves the dialog as it is.
    (void)gtk_file_chooser_add_shortcut_folder(chooser, m_importFolder.c_str(), nullptr);
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog->native.get()), TRUE);
  dialog->done = std::move(done);
  dialog->response =
      SignalConnection(dialog->native.get(), "response", G_CALLBACK(&PageFiles::onDialogResponse), this);
  GtkNativeDialog* shown = GTK_NATIVE_DIALOG(dialog->native.get());
  m_dialogs.push_back(std::move(dialog));
  gtk_native_dialog_show(shown);
}

void PageFiles::onDialogResponse(GtkNativeDialog* native, gint response, gpointer data) {
  auto* self = static_cast<PageFiles*>(data);
  auto it = std::find_if(self->m_dialogs.begin(), self->m_dialogs.end(),
                         [native](const auto& dialog) { return GTK_NATIVE_DIALOG(dialog->native.get()) == native; });
  if (it == self->m_dialogs.end()) return;
  // The answer comes from inside the dialog's own handling of the click or
  // key that gave it: the dialog's last reference goes on the loop's next
  // turn, since destroying its window now would leave GTK delivering the
  // rest of that event to widgets no longer realized.
  Dialog& answered = **it;
  self->m_answered.push_back(std::move(*it));
  self->m_dialogs.erase(it);
  self->dropOnNextTurn();
  answered.response.disconnect();
  g_autofree char* path =
      response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native)) : nullptr;
  answered.done(path ? std::optional<std::string>(path) : std::nullopt);
}

gboolean PageFiles::onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
  auto* self = static_cast<PageFiles*>(data);
  auto held = std::make_shared<GObjectPtr<WebKitFileChooserRequest>>(
      GObjectPtr<WebKitFileChooserRequest>::retain(request));
  self->askForFile(GTK_FILE_CHOOSER_ACTION_OPEN, "Import records", "_Open", {},
             [held](std::optional<std::string> path) {
               if (!path) {
                 webkit_file_chooser_request_cancel(held->get());
                 return;
               }
               const char* files[] = {path->c_str(), nullptr};
               webkit_file_chooser_request_select_files(held->get(), files);
             });
  return TRUE;
}

}  // namespace quillby
