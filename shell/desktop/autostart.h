// Starting with the desktop: the user's autostart entry for Quillby,
// $XDG_CONFIG_HOME/autostart/app.quillby.Quillby.desktop, which starts it
// with its window hidden in the status icon. Its state is always read from
// the disk, so that the switch shows the file as it is; the writes run on a
// worker.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/base/worker_job.h"

namespace quillby {

// The entry as written: it starts `quillby --hidden`.
std::string autostartEntry(const std::string& productName, const std::string& description,
                           const std::string& iconName);

struct AutostartState {
  bool enabled = false;
  // Why the last change could not be made, or empty.
  std::string problem;
};

class Autostart {
 public:
  // `path` is the entry's file; `onState` hears the state after each check
  // and change.
  Autostart(std::string path, std::string entry, std::function<void(const AutostartState&)> onState);
  Autostart(const Autostart&) = delete;
  Autostart& operator=(const Autostart&) = delete;
  ~Autostart();

  void check();
  void set(bool enabled);

 private:
  void run(std::function<AutostartState()> work);

  std::string m_path;
  std::string m_entry;
  std::function<void(const AutostartState&)> m_onState;
  std::unique_ptr<WorkerJob<AutostartState>> m_job;
};

// The usual path: $XDG_CONFIG_HOME/autostart/<appId>.desktop.
std::string autostartPath(const std::string& appId);

}  // namespace quillby
