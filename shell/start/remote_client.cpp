// The command line is a short-lived client of its own, not the window's main
// loop, so its calls wait for their answers; --follow runs a loop of its own
// that wakes only on the service's signals and on the seconds it counts.
#include "shell/start/remote_client.h"

#include <gio/gio.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "shell/base/glib_ptr.h"
#include "shell/desktop/timer_remote.h"
#include "shell/desktop/timer_service.h"

namespace quillby {

namespace {

// The page may still be loading when a command comes; the service answers
// once it has heard from it.
constexpr int kCallTimeoutMs = 60'000;
constexpr int kStartTimeoutMs = 60'000;
constexpr int kServeAttempts = 100;
constexpr gulong kServeRetryUs = 100'000;
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

struct Reading {
  CountdownStatus status;
  gint64 readingUs = 0;
};

std::string objectPathOf(const std::string& appId) {
  std::string path = "/" + appId;
  for (char& c : path) {
    if (c == '.') c = '/';
    else if (c == '-') c = '_';
  }
  return path;
}

bool hasOwner(GDBusConnection* bus, const std::string& name) {
  g_autoptr(GVariant) reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply, "(b)", &owned);
  return owned;
}

void takeProperty(Reading& reading, const char* name, GVariant* value) {
  const std::string_view key = name;
  CountdownStatus& s = reading.status;
  if (key == "Phase" && g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
    const std::string_view phase = g_variant_get_string(value, nullptr);
    s.phase = phase == "focus" ? CountdownPhase::focus
              : phase == "break" ? CountdownPhase::breakTime
                                 : CountdownPhase::ready;
  } else if (key == "Running" && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
    s.running = g_variant_get_boolean(value);
  } else if (key == "LongBreak" && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
    s.longBreak = g_variant_get_boolean(value);
  } else if (key == "PhaseSeconds" && g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
    s.phaseSeconds = g_variant_get_int32(value);
  } else if (key == "SecondsLeft" && g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
    s.secondsLeft = g_variant_get_int32(value);
  } else if (key == "ReadingTime" && g_variant_is_of_type(value, G_VARIANT_TYPE_INT64)) {
    reading.readingUs = g_variant_get_int64(value);
  }
}

void takeProperties(Reading& reading, GVariant* dict) {
  GVariantIter iter;
  const char* name = nullptr;
  GVariant* value = nullptr;
  g_variant_iter_init(&iter, dict);
  while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
    takeProperty(reading, name, value);
    g_variant_unref(value);
  }
}

std::optional<Reading> readStatus(GDBusConnection* bus, const std::string& name, const std::string& path) {
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, name.c_str(), path.c_str(), kPropertiesInterface, "GetAll", g_variant_new("(s)", kTimerInterface),
      G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr);
  if (!reply) return std::nullopt;
  Reading reading;
  g_autoptr(GVariant) dict = g_variant_get_child_value(reply, 0);
  takeProperties(reading, dict);
  return reading;
}

CountdownStatus countedNow(const Reading& reading) {
  const double elapsedMs = static_cast<double>(g_get_monotonic_time() - reading.readingUs) / 1000.0;
  return countedStatus(reading.status, elapsedMs);
}

// False once the reader is gone. A bar may start its command with SIGPIPE
// ignored, so a follower whose bar has ended learns it only from the write.
bool printLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

std::string shown(const std::optional<Reading>& reading, bool json) {
  if (!reading) return json ? notRunningJson() : notRunningLine();
  const CountdownStatus now = countedNow(*reading);
  return json ? statusJson(now) : statusLine(now);
}

// Starts Quillby and waits until it owns its name on the bus.
bool startAndWait(GDBusConnection* bus, const std::string& name, const std::string& program) {
  g_autoptr(GError) error = nullptr;
  const char* argv[] = {program.c_str(), nullptr};
  // The started program outlives this one, and its output is not this
  // one's: a caller that reads ours to its end must not wait for it.
  if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                     nullptr, &error)) {
    std::fprintf(stderr, "quillby: could not start Quillby: %s\n", error->message);
    return false;
  }
  g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
  struct Wait {
    GMainLoop* loop;
    bool appeared = false;
  } wait{loop};
  const guint watch = g_bus_watch_name_on_connection(
      bus, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        w->appeared = true;
        g_main_loop_quit(w->loop);
      },
      nullptr, &wait, nullptr);
  const guint timeout = g_timeout_add(
      kStartTimeoutMs, [](gpointer data) {
        g_main_loop_quit(static_cast<Wait*>(data)->loop);
        return G_SOURCE_REMOVE;
      },
      &wait);
  g_main_loop_run(loop);
  g_bus_unwatch_name(watch);
  if (!wait.appeared) {
    g_source_remove(timeout);
    std::fputs("quillby: Quillby was started but did not come on the session bus\n", stderr);
    return false;
  }
  g_source_remove(timeout);
  return true;
}

// Follows the countdown until the process is ended: a line each second,
// counted from the latest reading, and one at once on every change.
class Follower {
 public:
  Follower(GDBusConnection* bus, std::string name, std::string path, bool json)
      : m_bus(bus), m_name(std::move(name)), m_path(std::move(path)), m_json(json) {}

  int run() {
    m_loop = g_main_loop_new(nullptr, FALSE);
    m_changed = g_dbus_connection_signal_subscribe(m_bus, m_name.c_str(), kPropertiesInterface, "PropertiesChanged",
                                                   m_path.c_str(), kTimerInterface, G_DBUS_SIGNAL_FLAGS_NONE,
                                                   &Follower::onChanged, this, nullptr);
    m_watch = g_bus_watch_name_on_connection(m_bus, m_name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             &Follower::onAppeared, &Follower::onVanished, this, nullptr);
    g_main_loop_run(m_loop);
    g_bus_unwatch_name(m_watch);
    g_dbus_connection_signal_unsubscribe(m_bus, m_changed);
    if (m_second != 0) g_source_remove(std::exchange(m_second, 0));
    g_main_loop_unref(std::exchange(m_loop, nullptr));
    return 0;
  }

 private:
  // A Quillby that has just started owns its name a moment before it serves
  // the timer there: until a reading comes, each second and each change
  // asks for one again.
  static void onAppeared(GDBusConnection*, const char*, const char*, gpointer data) {
    auto* self = static_cast<Follower*>(data);
    self->m_owned = true;
    self->m_reading = readStatus(self->m_bus, self->m_name, self->m_path);
    self->printAndWait();
  }
  static void onVanished(GDBusConnection*, const char*, gpointer data) {
    auto* self = static_cast<Follower*>(data);
    self->m_owned = false;
    self->m_reading.reset();
    self->printAndWait();
  }
  static void onChanged(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                        gpointer data) {
    auto* self = static_cast<Follower*>(data);
    if (self->m_reading) {
      g_autoptr(GVariant) changed = g_variant_get_child_value(parameters, 1);
      takeProperties(*self->m_reading, changed);
    } else {
      self->m_reading = readStatus(self->m_bus, self->m_name, self->m_path);
    }
    self->printAndWait();
  }
  static gboolean onSecond(gpointer data) {
    auto* self = static_cast<Follower*>(data);
    self->m_second = 0;
    if (self->m_owned && !self->m_reading) self->m_reading = readStatus(self->m_bus, self->m_name, self->m_path);
    self->printAndWait();
    return G_SOURCE_REMOVE;
  }

  void printAndWait() {
    if (!printLine(shown(m_reading, m_json))) {
      g_main_loop_quit(m_loop);
      return;
    }
    if (m_second != 0) g_source_remove(m_second);
    // The next whole second since the reading, as the screen turns it.
    gint64 delayMs = 1000;
    if (m_reading && m_reading->status.running) {
      const gint64 sinceUs = g_get_monotonic_time() - m_reading->readingUs;
      if (sinceUs >= 0) delayMs = 1000 - (sinceUs / 1000) % 1000;
    }
    m_second = g_timeout_add(static_cast<guint>(delayMs), &Follower::onSecond, this);
  }

  GDBusConnection* m_bus;
  std::string m_name;
  std::string m_path;
  bool m_json;
  GMainLoop* m_loop = nullptr;
  guint m_changed = 0;
  guint m_watch = 0;
  guint m_second = 0;
  bool m_owned = false;
  std::optional<Reading> m_reading;
};

}  // namespace

int runRemote(const RemoteRequest& request, const PackageIdentity& identity, const std::string& program) {
  g_autoptr(GError) error = nullptr;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  const std::string& name = identity.applicationId;
  const std::string path = objectPathOf(name);
  if (!bus) {
    if (!request.actions.empty()) {
      std::fprintf(stderr, "quillby: no session bus, so Quillby cannot be reached: %s\n", error->message);
      return 1;
    }
    printLine(shown(std::nullopt, request.json));
    return 0;
  }
  bool running = hasOwner(bus.get(), name);
  bool started = false;
  if (!request.actions.empty() && !running) {
    if (!startAndWait(bus.get(), name, program)) return 1;
    running = true;
    started = true;
  }
  for (const RemoteAction& action : request.actions) {
    g_autoptr(GError) callError = nullptr;
    g_autoptr(GVariant) reply = nullptr;
    for (int attempt = 0;; ++attempt) {
      GVariant* parameters = action.method == "Extend" ? g_variant_new("(i)", action.minutes) : nullptr;
      g_clear_error(&callError);
      reply = g_dbus_connection_call_sync(bus.get(), name.c_str(), path.c_str(), kTimerInterface,
                                          action.method.c_str(), parameters, G_VARIANT_TYPE("(s)"),
                                          G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &callError);
      // A Quillby just started owns its name a moment before it serves the
      // timer there.
      const bool notYet = g_error_matches(callError, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
                          g_error_matches(callError, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
                          g_error_matches(callError, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
      if (reply || !started || !notYet || attempt >= kServeAttempts) break;
      g_usleep(kServeRetryUs);
    }
    if (!reply) {
      g_dbus_error_strip_remote_error(callError);
      std::fprintf(stderr, "quillby: %s\n", callError->message);
      return 1;
    }
    const char* said = nullptr;
    g_variant_get(reply, "(&s)", &said);
    printLine(said);
  }
  if (!request.status) return 0;
  if (request.follow) return Follower(bus.get(), name, path, request.json).run();
  printLine(shown(running ? readStatus(bus.get(), name, path) : std::nullopt, request.json));
  return 0;
}

}  // namespace quillby
