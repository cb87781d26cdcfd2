// The countdown as a D-Bus service, app.quillby.Quillby.Timer at the
// application's object path, and the one way in for every command from
// outside the window (the service's methods, the application's actions, the
// status icon's menu): each is decided against the countdown as the shell
// counts it, then handed to the page, which acts on it as on its keys.
// Commands that come before the page's first status wait for it.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/base/glib_ptr.h"
#include "shell/desktop/desktop_status.h"
#include "shell/desktop/timer_remote.h"

namespace quillby {

inline constexpr const char* kTimerInterface = "app.quillby.Quillby.Timer";
inline constexpr const char* kTimerRefusedError = "app.quillby.Quillby.Error.Refused";

struct TimerServiceHooks {
  // Hands the page one of its messages.
  std::function<void(const std::string& message, const std::string& body)> toPage;
  std::function<void()> show;
  // Closes as the close button does: during a focus the page asks first.
  std::function<void()> quit;
  // A command came before the page: the window and its page are to open.
  std::function<void()> wake;
  // The shell's monotonic clock, in ms.
  std::function<double()> nowMs;
};

class TimerService {
 public:
  // `bus` may be null (no session bus): the commands still work.
  TimerService(GDBusConnection* bus, std::string objectPath, TimerServiceHooks hooks);
  ~TimerService();
  TimerService(const TimerService&) = delete;
  TimerService& operator=(const TimerService&) = delete;

  // The page's newest reading, its moment on the shell's monotonic clock.
  void take(const CountdownStatus& status, int streak, int sessions, double readAtMs);
  void phaseFinished(Phase phase);
  // The page's web process ended: what it last said no longer holds, and
  // commands wait for the page loaded in its place.
  void pageGone();

  // A command with no one waiting for its answer.
  void command(TimerCommand command, int minutes = 0);

 private:
  struct Waiting {
    TimerCommand command;
    int minutes = 0;
    GDBusMethodInvocation* invocation = nullptr;  // owned while waiting
  };

  static void onMethodCall(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                           const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                           gpointer self);
  static GVariant* onGetProperty(GDBusConnection* bus, const char* sender, const char* path,
                                 const char* interface, const char* property, GError** error, gpointer self);
  void enqueue(const Waiting& waiting);
  void runWaiting();
  void run(const Waiting& waiting);
  // Answers those whose command the page has had: the page's next status
  // holds its effect, so that a caller reading the status next sees it.
  void answerAll();
  static gboolean onAnswerDue(gpointer self);
  GVariant* property(const std::string& name) const;
  void emitChanges();

  GObjectPtr<GDBusConnection> m_bus;
  std::string m_path;
  TimerServiceHooks m_hooks;
  guint m_objectId = 0;
  std::optional<CountdownStatus> m_status;
  int m_streak = 0;
  int m_sessions = 0;
  double m_readAtMs = 0;
  // Commands wait while the page has not yet heard one sent to it, so that
  // each is decided against the countdown the one before it left.
  std::vector<Waiting> m_waiting;
  bool m_commandInFlight = false;
  struct Answer {
    GDBusMethodInvocation* invocation;
    std::string said;
  };
  std::vector<Answer> m_answers;
  guint m_answerDue = 0;
  // The property values last announced, so that a change sends only what
  // changed.
  std::vector<std::pair<std::string, std::string>> m_announced;
};

}  // namespace quillby
