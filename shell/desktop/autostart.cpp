/*
 * Turns starting with the desktop on or off by writing or removing a desktop entry file. Both
 * check and set hand a task to run, which gives it to a worker job. Each task ends by reading the
 * state back from the disk, and that state goes to the callback with the reason for any failure.
 */
#include "shell/desktop/autostart.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>

namespace quillby {

namespace {

AutostartState readState(const std::string& path, std::string problem = {}) {
  // Enabled means that the file exists; its contents are not read.
  return {.enabled = g_file_test(path.c_str(), G_FILE_TEST_EXISTS) != FALSE, .problem = std::move(problem)};
}

}  // namespace

std::string autostartEntry(const std::string& productName, const std::string& description,
                           const std::string& iconName) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + productName + "\n"
         "Comment=" + description + "\n"
         "Exec=quillby --hidden\n"
         "Icon=" + iconName + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::string autostartPath(const std::string& appId) {
  g_autofree char* path = g_build_filename(g_get_user_config_dir(), "autostart", (appId + ".desktop").c_str(), nullptr);
  return path;
}

Autostart::Autostart(std::string path, std::string entry, std::function<void(const AutostartState&)> onState)
    : m_path(std::move(path)), m_entry(std::move(entry)), m_onState(std::move(onState)) {}

// Ends the job while the members its callback uses still exist.
Autostart::~Autostart() { m_job.reset(); }

void Autostart::check() {
  run([path = m_path] { return readState(path); });
}

void Autostart::set(bool enabled) {
  // The task takes copies, so that the worker does not read the members.
  run([path = m_path, entry = m_entry, enabled] {
    if (!enabled) {
      // An entry already gone counts as removed, so ENOENT is no problem.
      if (g_remove(path.c_str()) != 0 && errno != ENOENT) return readState(path, g_strerror(errno));
      return readState(path);
    }
    g_autofree char* folder = g_path_get_dirname(path.c_str());
    // The folder may not exist yet; folders made here are open to their owner only.
    if (g_mkdir_with_parents(folder, 0700) != 0) return readState(path, g_strerror(errno));
    g_autoptr(GError) error = nullptr;
    // Written whole or not at all: a half-written entry would start nothing.
    if (!g_file_set_contents(path.c_str(), entry.c_str(), static_cast<gssize>(entry.size()), &error)) {
      return readState(path, error->message);
    }
    return readState(path);
  });
}

void Autostart::run(std::function<AutostartState()> work) {
  // One at a time: a job still running is waited for, which is short.
  m_job.reset();
  m_job = std::make_unique<WorkerJob<AutostartState>>(std::move(work), [this](AutostartState state) {
    if (m_onState) m_onState(state);
  });
}

}  // namespace quillby
