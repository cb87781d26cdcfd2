// The desktops' own ways of holding notifications back, each speaking only
// its own protocol: GNOME's show-banners setting through GSettings, dunst's
// paused state and xfce4-notifyd's do-not-disturb in xfconf over D-Bus, and
// the notification server's Inhibit where it has one (KDE Plasma).
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "core/quiet_keeper.h"
#include "shell/base/glib_ptr.h"
#include "shell/base/worker_job.h"

namespace quillby {

// The record of what Quillby changed, as a file in the data folder, written
// on a worker and synced to disk before the desktop is changed.
class QuietRecordFile final : public QuietRecordStore {
 public:
  explicit QuietRecordFile(std::string path);
  ~QuietRecordFile() override;
  std::optional<std::string> load() override;
  void save(std::string text, std::function<void(bool ok)> done) override;
  void clear() override;

 private:
  std::string m_path;
  std::unique_ptr<WorkerJob<bool>> m_job;
};

// The mechanisms in the order they are tried. `session` may be null.
std::vector<std::unique_ptr<QuietMechanism>> desktopQuietMechanisms(GDBusConnection* session,
                                                                    const std::string& desktopEntry);

}  // namespace quillby
