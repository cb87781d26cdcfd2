// The countdown outside the window: the status icon, its menu and the
// dock's progress, fed by the page's status, and the application's timer
// service, which hears the same status.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "shell/context/application_context.h"
#include "shell/desktop/desktop_status.h"
#include "shell/desktop/status_notifier.h"
#include "shell/desktop/timer_service.h"
#include "shell/page/page_link.h"

namespace quillby {

class DesktopCountdown {
 public:
  struct Hooks {
    // The menu's "Show" and "Quit".
    std::function<void()> present;
    std::function<void()> close;
    // Each status the page sends: it is up and listening.
    std::function<void()> pageHeard;
  };

  DesktopCountdown(PageLink& link, GtkApplication* application, const PackageIdentity& identity, bool automation,
                   Hooks hooks);
  DesktopCountdown(const DesktopCountdown&) = delete;
  DesktopCountdown& operator=(const DesktopCountdown&) = delete;

  void serveTimer(TimerService* service) { m_timerService = service; }
  // The page's web process ended; a new page is on its way.
  void pageGone() {
    if (m_timerService) m_timerService->pageGone();
  }
  // Tells the page, with its first status, that the changes the last run
  // could not save were put back.
  void sayUnsavedTakenBack() { m_tellUnsavedTakenBack = true; }

 private:
  void take(const page_messages::status::Body& body);
  void timerCommand(TimerCommand command, int minutes);

  PageLink& m_link;
  Hooks m_hooks;
  TimerService* m_timerService = nullptr;
  bool m_tellUnsavedTakenBack = false;
  std::unique_ptr<StatusNotifier> m_statusNotifier;
  std::unique_ptr<DesktopStatus> m_desktopStatus;
  GlibSecondTicker m_secondTicker;
  std::unique_ptr<CountdownCounter> m_counter;
  PageLink::Subscription m_status;
  PageLink::Subscription m_phaseFinished;
};

}  // namespace quillby
