/*
 * Offers the countdown as an object on D-Bus and feeds commands to the page one at a time. A
 * command joins m_waiting, is judged by run once a status is known, and if it concerns the page is
 * sent there while its reply waits in m_answers. The page's next status, arriving through take,
 * announces the changed properties, releases those replies and lets the next command go; a timeout
 * does the same releasing when no status comes. Commands from inside the program take the same
 * path without a reply.
 */
#include "shell/desktop/timer_service.h"

#include <array>
#include <string_view>
#include <utility>

#include "shell/base/shell_log.h"
#include "shell/desktop/timer_interface_xml.h"

namespace quillby {

namespace {

// The page reports a change within a second; one that did not is answered
// anyway.
constexpr guint kAnswerWithoutStatusMs = 2000;

// emitChanges compares by position in this list, so its order must stay fixed while running. Each
// name needs a branch in property, whose null for an unknown name would be passed to
// g_variant_ref_sink.
constexpr std::array<const char*, 8> kTimerProperties{"Phase",       "Running",     "LongBreak", "PhaseSeconds",
                                                 "SecondsLeft", "ReadingTime", "Streak",    "Sessions"};

std::optional<TimerCommand> timerMethodCommand(std::string_view method) {
  if (method == "Toggle") return TimerCommand::toggle;
  if (method == "Start") return TimerCommand::start;
  if (method == "Pause") return TimerCommand::pause;
  if (method == "Reset") return TimerCommand::reset;
  if (method == "SkipBreak") return TimerCommand::skipBreak;
  if (method == "Extend") return TimerCommand::extend;
  return std::nullopt;
}

}  // namespace

// Without a bus or a registered object m_objectId stays 0, which silences the signals, while
// command still reaches the page.
TimerService::TimerService(GDBusConnection* bus, std::string objectPath, TimerServiceHooks hooks)
    : m_path(std::move(objectPath)), m_hooks(std::move(hooks)) {
  if (!bus) return;
  m_bus = GObjectPtr<GDBusConnection>::retain(bus);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(kTimerInterfaceXml, &error);
  GDBusInterfaceInfo* info = node ? g_dbus_node_info_lookup_interface(node, kTimerInterface) : nullptr;
  // The XML may parse and yet lack the interface; error is then null and the log names the
  // interface instead.
  if (!info) {
    logLine("quillby: no timer service on the bus, its interface does not parse: %s",
            error ? error->message : kTimerInterface);
    return;
  }
  static const GDBusInterfaceVTable vtable{&TimerService::onMethodCall, &TimerService::onGetProperty, nullptr, {}};
  // GIO keeps its own reference to the interface info, so the parsed node may go at the end of
  // this scope. It holds a bare `this`, which is why the destructor must unregister.
  m_objectId = g_dbus_connection_register_object(m_bus.get(), m_path.c_str(), info, &vtable, this, nullptr, &error);
  if (m_objectId == 0) logLine("quillby: no timer service on the bus: %s", error->message);
}

// Commands already sent get their normal reply, and those still queued are refused, so no caller
// is left hanging. answerAll also removes the timeout, which holds a bare pointer to this object.
TimerService::~TimerService() {
  answerAll();
  for (Waiting& waiting : m_waiting) {
    if (waiting.invocation) {
      g_dbus_method_invocation_return_dbus_error(waiting.invocation, kTimerRefusedError, "Quillby is closing");
    }
  }
  // Local to the connection: nothing waits on the bus.
  if (m_objectId != 0) (void)g_dbus_connection_unregister_object(m_bus.get(), m_objectId);
}

// The order matters. The new status must be stored before it is announced or used to judge
// commands, the change signal goes out ahead of the replies, and answerAll must clear
// m_commandInFlight or runWaiting would not start.
void TimerService::take(const CountdownStatus& status, int streak, int sessions, double readAtMs) {
  m_status = status;
  m_streak = streak;
  m_sessions = sessions;
  m_readAtMs = readAtMs;
  emitChanges();
  answerAll();
  runWaiting();
}

// Queued commands stay until a status comes again; one already sent is still answered by the
// timeout.
void TimerService::pageGone() { m_status.reset(); }

// A command that is refused or needs no message leaves m_commandInFlight false, so the loop moves
// straight on. With two Pause calls during a focus, the first is sent and the second waits; once
// the page reports the pause, it is told the focus is already paused.
void TimerService::runWaiting() {
  // In the order they came, each after the page has heard the one before.
  while (!m_waiting.empty() && !m_commandInFlight && m_status) {
    const Waiting next = m_waiting.front();
    // Removed before it runs, because run settles or hands on the invocation and the destructor
    // refuses whatever is still queued.
    m_waiting.erase(m_waiting.begin());
    run(next);
  }
}

void TimerService::enqueue(const Waiting& waiting) {
  m_waiting.push_back(waiting);
  // Only this hook may be unset; the others are called unchecked.
  if (!m_status && m_hooks.wake) m_hooks.wake();
  runWaiting();
}

void TimerService::phaseFinished(Phase phase) {
  if (m_objectId == 0) return;
  g_dbus_connection_emit_signal(m_bus.get(), nullptr, m_path.c_str(), kTimerInterface, "PhaseFinished",
                                g_variant_new("(s)", std::string(phaseWord(phase)).c_str()), nullptr);
}

void TimerService::command(TimerCommand command, int minutes) {
  enqueue({command, minutes, nullptr});
}

// Needs m_status, which runWaiting has checked.
void TimerService::run(const Waiting& waiting) {
  // Counts the last report forward to now, so nowMs and readAtMs must come from the same clock.
  const CountdownStatus counted = countedStatus(*m_status, m_hooks.nowMs() - m_readAtMs);
  const Result<CommandOutcome, std::string> outcome = decideCommand(waiting.command, counted, waiting.minutes);
  if (!outcome) {
    if (waiting.invocation) {
      g_dbus_method_invocation_return_dbus_error(waiting.invocation, kTimerRefusedError, outcome.error().c_str());
    }
    return;
  }
  if (outcome->message.empty()) {
    if (waiting.invocation) {
      g_dbus_method_invocation_return_value(waiting.invocation, g_variant_new("(s)", outcome->said.c_str()));
    }
    return;
  }
  m_hooks.toPage(outcome->message, outcome->body);
  // Set even when nobody awaits a reply, since the next command must be judged by the status this
  // one leads to.
  m_commandInFlight = true;
  if (waiting.invocation) m_answers.push_back({waiting.invocation, outcome->said});
  // Without this timeout, a page that reports nothing would hold up the queue and the callers for
  // good.
  if (m_answerDue == 0) m_answerDue = g_timeout_add(kAnswerWithoutStatusMs, &TimerService::onAnswerDue, this);
}

void TimerService::answerAll() {
  if (m_answerDue != 0) g_source_remove(std::exchange(m_answerDue, 0));
  m_commandInFlight = false;
  // Moved out first, so m_answers is already empty while the replies go out.
  std::vector<Answer> answers = std::move(m_answers);
  m_answers.clear();
  for (const Answer& a : answers) {
    g_dbus_method_invocation_return_value(a.invocation, g_variant_new("(s)", a.said.c_str()));
  }
}

// m_answerDue is zeroed first so that answerAll does not remove the source now being dispatched.
// runWaiting may then arm a fresh timeout, which the return value here does not touch.
gboolean TimerService::onAnswerDue(gpointer data) {
  auto* self = static_cast<TimerService*>(data);
  // The source ends with this call.
  self->m_answerDue = 0;
  self->answerAll();
  self->runWaiting();
  return G_SOURCE_REMOVE;
}

void TimerService::onMethodCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<TimerService*>(data);
  const std::string_view name = method;
  if (name == "Show") {
    // Show and Quit skip the queue, so they work with no status. They reply before calling the
    // hook, so the answer does not depend on what the hook does.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", "Showed the window"));
    self->m_hooks.show();
    return;
  }
  if (name == "Quit") {
    const bool asks = self->m_status && self->m_status->phase == Phase::focus;
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(s)", asks ? "A focus is under way: the window asks whether to quit"
                                              : "Quitting"));
    self->m_hooks.quit();
    return;
  }
  const std::optional<TimerCommand> command = timerMethodCommand(name);
  if (!command) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
    return;
  }
  int minutes = 0;
  // GIO has already checked the arguments against the interface's XML, so the format matches. The
  // other commands leave minutes at 0, which decideCommand ignores for them.
  if (*command == TimerCommand::extend) g_variant_get(parameters, "(i)", &minutes);
  self->enqueue({*command, minutes, invocation});
}

// Before the first status, or after pageGone, the values of a default CountdownStatus are given.
// The result is a floating reference, or null for an unknown name.
GVariant* TimerService::property(const std::string& name) const {
  const CountdownStatus status = m_status.value_or(CountdownStatus{});
  if (name == "Phase") return g_variant_new_string(std::string(phaseWord(status.phase)).c_str());
  if (name == "Running") return g_variant_new_boolean(status.running);
  if (name == "LongBreak") {
    return g_variant_new_boolean(status.phase == Phase::breakTime && status.longBreak.value_or(false));
  }
  if (name == "PhaseSeconds") return g_variant_new_int32(status.phaseSeconds);
  if (name == "SecondsLeft") return g_variant_new_int32(status.secondsLeft);
  // Milliseconds become whole microseconds: 1500.5 gives 1500500. SecondsLeft is the value at this
  // reading, not at the time of the call.
  if (name == "ReadingTime") return g_variant_new_int64(static_cast<gint64>(m_readAtMs * 1000.0));
  if (name == "Streak") return g_variant_new_int32(m_streak);
  if (name == "Sessions") return g_variant_new_int32(m_sessions);
  return nullptr;
}

GVariant* TimerService::onGetProperty(GDBusConnection*, const char*, const char*, const char*,
                                      const char* name, GError** error, gpointer data) {
  GVariant* value = static_cast<TimerService*>(data)->property(name);
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return value;
}

void TimerService::emitChanges() {
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
  bool any = false;
  std::vector<std::pair<std::string, std::string>> now;
  for (const char* name : kTimerProperties) {
    // Sinks the floating reference so that it can be printed, added to the builder and then
    // released once below.
    GVariant* value = g_variant_ref_sink(property(name));
    g_autofree char* text = g_variant_print(value, FALSE);
    now.emplace_back(name, text);
    // The entry just added makes now.size() - 1 the current index. On the first call m_announced
    // is empty, so all the properties count as changed.
    const bool same = m_announced.size() == kTimerProperties.size() && m_announced[now.size() - 1].second == text;
    if (!same) {
      g_variant_builder_add(&changed, "{sv}", name, value);
      any = true;
    }
    g_variant_unref(value);
  }
  m_announced = std::move(now);
  if (!any || m_objectId == 0) {
    // An unused builder must be cleared by hand; on the other path g_variant_new consumes it.
    g_variant_builder_clear(&changed);
    return;
  }
  const char* invalidated[] = {nullptr};
  g_dbus_connection_emit_signal(m_bus.get(), nullptr, m_path.c_str(), "org.freedesktop.DBus.Properties",
                                "PropertiesChanged",
                                g_variant_new("(sa{sv}^as)", kTimerInterface, &changed, invalidated), nullptr);
}

}  // namespace quillby
