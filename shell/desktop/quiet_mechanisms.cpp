/*
 * Four ways to hold the desktop's notifications back behind one interface: a GSettings key, a
 * dunst property, an xfconf property and an inhibition held on the notification server. A read
 * answers true for quiet, false for not quiet, and nothing where the mechanism does not apply. On
 * the bus, read and write return at once and answer through a callback, while writeNow makes its
 * change with a blocking call. Three of the four also report later changes through the function
 * given to watch. Beside them stands a small record file, saved by a worker job but loaded and
 * removed directly.
 */
#include "shell/desktop/quiet_mechanisms.h"

#include <glib/gstdio.h>

#include <cstring>
#include <functional>
#include <string_view>

#include "shell/base/worker_job.h"
#include "shell/desktop/desktop_notification.h"

namespace quillby {

namespace {

// Bounds blocking calls as well as asynchronous ones, so a writeNow on the bus can hold its caller
// up for five seconds when the service does not answer.
constexpr int kQuietCallTimeoutMs = 5000;
constexpr const char* kDbusProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kGnomeSchema = "org.gnome.desktop.notifications";
constexpr const char* kShowBanners = "show-banners";
constexpr const char* kDunstInterface = "org.dunstproject.cmd0";
constexpr const char* kXfconf = "org.xfce.Xfconf";
constexpr const char* kXfconfPath = "/org/xfce/Xfconf";
constexpr const char* kXfceChannel = "xfce4-notifyd";
constexpr const char* kXfceDoNotDisturb = "/do-not-disturb";

// A reply, or the error, handed to `then`; never once the call is cancelled,
// which happens only when its mechanism goes away.
using Then = std::function<void(GVariant* reply, const GError* error)>;

void onReply(GObject* bus, GAsyncResult* result, gpointer data) {
  // Takes back the heap copy made in callAsync, so it is freed on the cancelled path too. The
  // callback only borrows the reply and the error, which are released as soon as it returns.
  std::unique_ptr<Then> then(static_cast<Then*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (!cancelled) (*then)(reply, error);
  if (reply) g_variant_unref(reply);
  if (error) g_error_free(error);
}

void callAsync(GDBusConnection* bus, GCancellable* cancel, const char* name, const char* path,
               const char* interface, const char* method, GVariant* parameters, const GVariantType* replyType,
               Then then) {
  // Without auto-start a service that is not running gives an error instead of being launched, so
  // probing for a daemon does not bring one up.
  g_dbus_connection_call(bus, name, path, interface, method, parameters, replyType, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                         kQuietCallTimeoutMs, cancel, &onReply, new Then(std::move(then)));
}

// The variable holds a colon-separated list, and one matching name is enough, whatever its case:
// "ubuntu:GNOME" splits into "ubuntu" and "GNOME", and the second matches "GNOME".
bool currentDesktopIs(std::string_view wanted) {
  const char* desktops = g_getenv("XDG_CURRENT_DESKTOP");
  if (!desktops) return false;
  g_auto(GStrv) names = g_strsplit(desktops, ":", -1);
  for (char** n = names; *n; ++n) {
    if (g_ascii_strcasecmp(*n, std::string(wanted).c_str()) == 0) return true;
  }
  return false;
}

// GNOME Shell shows no banners while show-banners is off.
class GnomeBanners final : public QuietMechanism {
 public:
  GnomeBanners() {
    // The schema and the key are looked up first because GSettings aborts the program when asked
    // for one that is not installed. Where either is missing, or the desktop is not GNOME,
    // m_settings stays null and read answers nothing.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kGnomeSchema, TRUE) : nullptr;
    if (!schema) return;
    const bool hasKey = g_settings_schema_has_key(schema, kShowBanners);
    g_settings_schema_unref(schema);
    if (hasKey && currentDesktopIs("GNOME")) m_settings = GObjectPtr<GSettings>::adopt(g_settings_new(kGnomeSchema));
  }
  ~GnomeBanners() override { m_changed.disconnect(); }

  std::string_view name() const override { return "gnome-banners"; }
  void read(Read read) override {
    // The key has the opposite sense to quiet: show-banners false reads as quiet true, and write
    // negates it again. The answer is given before read returns, unlike that of the bus
    // mechanisms.
    read(m_settings ? std::optional<bool>(!g_settings_get_boolean(m_settings.get(), kShowBanners)) : std::nullopt);
  }
  void write(bool quiet, Done done) override {
    done(m_settings && g_settings_set_boolean(m_settings.get(), kShowBanners, !quiet));
  }
  void writeNow(bool quiet) override {
    if (!m_settings) return;
    g_settings_set_boolean(m_settings.get(), kShowBanners, !quiet);
    // GSettings hands writes to its backend asynchronously, so without this wait a program that
    // exits right afterwards could lose the change.
    g_settings_sync();
  }
  void watch(std::function<void(bool)> changed) override {
    if (!m_settings) return;
    m_onChanged = std::move(changed);
    m_changed = SignalConnection(m_settings.get(), "changed::show-banners", G_CALLBACK(&GnomeBanners::onChanged), this);
  }

 private:
  static void onChanged(GSettings* settings, const char*, gpointer data) {
    auto* self = static_cast<GnomeBanners*>(data);
    if (self->m_onChanged) self->m_onChanged(!g_settings_get_boolean(settings, kShowBanners));
  }

  GObjectPtr<GSettings> m_settings;
  std::function<void(bool)> m_onChanged;
  SignalConnection m_changed;
};

// Shared plumbing for the mechanisms that talk over D-Bus. The bus may be null, in which case the
// subclasses' read answers nothing; call, callNow and subscribe all need a real connection, so
// write, writeNow and watch must not be used without one.
class BusMechanism : public QuietMechanism {
 public:
  explicit BusMechanism(GDBusConnection* bus)
      : m_bus(bus ? GObjectPtr<GDBusConnection>::retain(bus) : GObjectPtr<GDBusConnection>()),
        m_cancel(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}
  ~BusMechanism() override {
    // Reply callbacks and the signal handler hold a bare pointer to this object. Cancelling makes
    // onReply drop the replies still under way, and unsubscribing stops the signals.
    g_cancellable_cancel(m_cancel.get());
    if (m_signal != 0) g_dbus_connection_signal_unsubscribe(m_bus.get(), m_signal);
  }

 protected:
  void call(const char* name, const char* path, const char* interface, const char* method, GVariant* parameters,
            const GVariantType* replyType, Then then) {
    callAsync(m_bus.get(), m_cancel.get(), name, path, interface, method, parameters, replyType, std::move(then));
  }
  bool callNow(const char* name, const char* path, const char* interface, const char* method, GVariant* parameters) {
    // Blocks the calling thread and needs no main loop to deliver the reply. It does not use
    // m_cancel, and an error or timeout simply comes back as false.
    GVariant* reply = g_dbus_connection_call_sync(m_bus.get(), name, path, interface, method, parameters, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, kQuietCallTimeoutMs, nullptr,
                                                  nullptr);
    if (reply) g_variant_unref(reply);
    return reply != nullptr;
  }
  void subscribe(const char* interface, const char* member, const char* path, const char* arg0,
                 GDBusSignalCallback callback) {
    // No sender is named, so the interface, member, path and first string argument do the
    // filtering. Only one subscription id is kept, which means each mechanism may subscribe once.
    m_signal = g_dbus_connection_signal_subscribe(m_bus.get(), nullptr, interface, member, path, arg0,
                                                  G_DBUS_SIGNAL_FLAGS_NONE, callback, this, nullptr);
  }
  GDBusConnection* bus() const { return m_bus.get(); }
  std::function<void(bool)> m_onChanged;

 private:
  GObjectPtr<GDBusConnection> m_bus;
  GObjectPtr<GCancellable> m_cancel;
  guint m_signal = 0;
};

// Expects a reply already checked to be of type "(v)", which the callers ensure through the reply
// type they pass. When the value inside is not a boolean, `out` is left as it was.
bool readBooleanVariant(GVariant* reply, bool& out) {
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const bool isBoolean = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN);
  if (isBoolean) out = g_variant_get_boolean(value);
  g_variant_unref(value);
  return isBoolean;
}

// dunst holds every notification back while paused.
class DunstPaused final : public BusMechanism {
 public:
  using BusMechanism::BusMechanism;
  std::string_view name() const override { return "dunst"; }
  void read(Read read) override {
    if (!bus()) return read(std::nullopt);
    // A server without dunst's interface answers with an error, so the reply is null and the
    // mechanism counts as absent. No separate check of the server's name is needed.
    call(kNotificationService, kNotificationPath, kDbusProperties, "Get",
         g_variant_new("(ss)", kDunstInterface, "paused"), G_VARIANT_TYPE("(v)"),
         [read](GVariant* reply, const GError*) {
           bool paused = false;
           read(reply && readBooleanVariant(reply, paused) ? std::optional<bool>(paused) : std::nullopt);
         });
  }
  void write(bool quiet, Done done) override {
    call(kNotificationService, kNotificationPath, kDbusProperties, "Set",
         g_variant_new("(ssv)", kDunstInterface, "paused", g_variant_new_boolean(quiet)), nullptr,
         [done](GVariant* reply, const GError*) { done(reply != nullptr); });
  }
  void writeNow(bool quiet) override {
    callNow(kNotificationService, kNotificationPath, kDbusProperties, "Set",
            g_variant_new("(ssv)", kDunstInterface, "paused", g_variant_new_boolean(quiet)));
  }
  void watch(std::function<void(bool)> changed) override {
    m_onChanged = std::move(changed);
    subscribe(kDbusProperties, "PropertiesChanged", kNotificationPath, kDunstInterface, &DunstPaused::onSignal);
  }

 private:
  static void onSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                       gpointer data) {
    auto* self = static_cast<DunstPaused*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    GVariant* changed = g_variant_get_child_value(parameters, 1);
    // Must be a gboolean, since the "b" format writes a full int through the pointer and would
    // overrun a C++ bool.
    gboolean paused = FALSE;
    // A change to some other property carries no "paused" entry, and is then passed over rather
    // than reported as false.
    const bool has = g_variant_lookup(changed, "paused", "b", &paused);
    g_variant_unref(changed);
    if (has && self->m_onChanged) self->m_onChanged(paused);
  }
};

// xfce4-notifyd keeps its do-not-disturb switch in xfconf.
class XfceDoNotDisturb final : public BusMechanism {
 public:
  using BusMechanism::BusMechanism;
  std::string_view name() const override { return "xfce-do-not-disturb"; }
  void read(Read read) override {
    if (!bus()) return read(std::nullopt);
    // Only where xfce4-notifyd is the server: xfconf alone says nothing of
    // which daemon shows the notifications.
    call(kNotificationService, kNotificationPath, kNotificationInterface, "GetServerInformation", nullptr,
         G_VARIANT_TYPE("(ssss)"), [this, read](GVariant* reply, const GError*) {
           // The name is borrowed from the reply and lowered before the search, so a server called
           // "Xfce Notify Daemon" becomes "xfce notify daemon" and matches "xfce". Only then is
           // the second call made, from inside the first one's answer.
           const char* server = nullptr;
           if (reply) g_variant_get(reply, "(&s&s&s&s)", &server, nullptr, nullptr, nullptr);
           g_autofree char* lower = server ? g_ascii_strdown(server, -1) : nullptr;
           if (!lower || !g_strrstr(lower, "xfce")) return read(std::nullopt);
           call(kXfconf, kXfconfPath, kXfconf, "GetProperty", g_variant_new("(ss)", kXfceChannel, kXfceDoNotDisturb),
                G_VARIANT_TYPE("(v)"), [read](GVariant* value, const GError* error) {
                  bool on = false;
                  if (value && readBooleanVariant(value, on)) return read(on);
                  // Never set yet: off.
                  if (error && g_dbus_error_is_remote_error(error)) {
                    // Only this one error means off. A timeout, an xfconf that is not running or a
                    // value that is not a boolean ends in the empty answer below.
                    g_autofree char* name = g_dbus_error_get_remote_error(error);
                    if (name && g_str_has_suffix(name, "PropertyNotFound")) return read(false);
                  }
                  read(std::nullopt);
                });
         });
  }
  void write(bool quiet, Done done) override {
    call(kXfconf, kXfconfPath, kXfconf, "SetProperty",
         g_variant_new("(ssv)", kXfceChannel, kXfceDoNotDisturb, g_variant_new_boolean(quiet)), nullptr,
         [done](GVariant* reply, const GError*) { done(reply != nullptr); });
  }
  void writeNow(bool quiet) override {
    callNow(kXfconf, kXfconfPath, kXfconf, "SetProperty",
            g_variant_new("(ssv)", kXfceChannel, kXfceDoNotDisturb, g_variant_new_boolean(quiet)));
  }
  void watch(std::function<void(bool)> changed) override {
    m_onChanged = std::move(changed);
    // The channel is the signal's first argument, so other channels are filtered out by the
    // subscription; onSignal still has to compare the property name.
    subscribe(kXfconf, "PropertyChanged", kXfconfPath, kXfceChannel, &XfceDoNotDisturb::onSignal);
  }

 private:
  static void onSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                       gpointer data) {
    auto* self = static_cast<XfceDoNotDisturb*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const char* property = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", nullptr, &property, &value);
    // The type test comes before the value is read, because asking a variant of another type for a
    // boolean is an error in GLib. Both results are copied out before the value is released.
    const bool ours = std::strcmp(property, kXfceDoNotDisturb) == 0 && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN);
    const bool on = ours && g_variant_get_boolean(value);
    g_variant_unref(value);
    if (ours && self->m_onChanged) self->m_onChanged(on);
  }
};

// A server with Inhibit holds notifications back for as long as the
// inhibition lasts, and lifts it when this program's connection closes.
class ServerInhibit final : public BusMechanism {
 public:
  ServerInhibit(GDBusConnection* bus, std::string desktopEntry)
      : BusMechanism(bus), m_desktopEntry(std::move(desktopEntry)) {}
  std::string_view name() const override { return "inhibit"; }
  bool endsWithProgram() const override { return true; }
  void read(Read read) override {
    if (!bus()) return read(std::nullopt);
    call(kNotificationService, kNotificationPath, "org.freedesktop.DBus.Introspectable", "Introspect", nullptr,
         G_VARIANT_TYPE("(s)"), [this, read](GVariant* reply, const GError*) {
           const char* xml = nullptr;
           if (reply) g_variant_get(reply, "(&s)", &xml);
           // The opening quote is part of the search, so a method named "UnInhibit" alone does not
           // match.
           if (!xml || !std::strstr(xml, "name=\"Inhibit\"")) return read(std::nullopt);
           // Tells only of this program's own inhibition; one held by another program still reads
           // as not quiet.
           read(m_cookie != 0);
         });
  }
  void write(bool quiet, Done done) override {
    if (!quiet) {
      if (m_cookie == 0) return done(true);
      call(kNotificationService, kNotificationPath, kNotificationInterface, "UnInhibit",
           g_variant_new("(u)", m_cookie), nullptr, [done](GVariant*, const GError*) { done(true); });
      // The cookie is already packed into the call above, so it can be forgotten at once, and a
      // second write(false) then answers without calling. The answer is true even when the server
      // reports an error, as there is no cookie left to try again with.
      m_cookie = 0;
      return;
    }
    // Left empty: no hints are sent. g_variant_new consumes the builder, so it needs no clearing
    // of its own.
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    call(kNotificationService, kNotificationPath, kNotificationInterface, "Inhibit",
         g_variant_new("(ssa{sv})", m_desktopEntry.c_str(), "Focusing", &hints), G_VARIANT_TYPE("(u)"),
         [this, done](GVariant* reply, const GError*) {
           if (reply) g_variant_get(reply, "(u)", &m_cookie);
           done(reply != nullptr);
         });
  }
  // Only lifts an inhibition; asking for quiet here does nothing.
  void writeNow(bool quiet) override {
    if (!quiet && m_cookie != 0) {
      callNow(kNotificationService, kNotificationPath, kNotificationInterface, "UnInhibit",
              g_variant_new("(u)", m_cookie));
    }
  }

 private:
  std::string m_desktopEntry;
  // The server's number for the inhibition held now, needed to lift it; 0 while none is held. A
  // failed Inhibit leaves it unchanged.
  guint32 m_cookie = 0;
};

}  // namespace

QuietRecordFile::QuietRecordFile(std::string path) : m_path(std::move(path)) {}

QuietRecordFile::~QuietRecordFile() = default;

// A missing file and an unreadable one look the same to the caller: no record.
std::optional<std::string> QuietRecordFile::load() {
  gchar* text = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(m_path.c_str(), &text, &length, nullptr)) return std::nullopt;
  std::string out(text, length);
  g_free(text);
  return out;
}

void QuietRecordFile::save(std::string text, std::function<void(bool ok)> done) {
  // g_file_set_contents writes a new file, syncs it and renames it over the
  // old one, so the record is whole on disk or absent.
  m_job = std::make_unique<WorkerJob<bool>>(
      [path = m_path, text = std::move(text)] {
        return static_cast<bool>(
            g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr));
      },
      std::move(done));
}

// The result is ignored, so clearing a record that does not exist is harmless.
void QuietRecordFile::clear() { g_unlink(m_path.c_str()); }

// All four are built whatever the desktop is, and read tells which apply. With a null session the
// three bus mechanisms answer nothing, while GnomeBanners works without it.
std::vector<std::unique_ptr<QuietMechanism>> desktopQuietMechanisms(GDBusConnection* session,
                                                                    const std::string& desktopEntry) {
  std::vector<std::unique_ptr<QuietMechanism>> mechanisms;
  mechanisms.push_back(std::make_unique<GnomeBanners>());
  mechanisms.push_back(std::make_unique<DunstPaused>(session));
  mechanisms.push_back(std::make_unique<XfceDoNotDisturb>(session));
  mechanisms.push_back(std::make_unique<ServerInhibit>(session, desktopEntry));
  return mechanisms;
}

}  // namespace quillby
