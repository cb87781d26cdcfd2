// The StatusNotifierItem and launcher entry over GDBus; the menu is served
// by libdbusmenu.
#include "shell/desktop/status_notifier.h"

#include <unistd.h>

#include <array>

#include "shell/base/shell_log.h"
#include "shell/desktop/dbus_names.h"
#include "shell/desktop/status_cat.h"

namespace quillby {

namespace {

using dbus_names::kItemInterface;
using dbus_names::kItemPath;
using dbus_names::kLauncherInterface;
using dbus_names::kLauncherPath;
using dbus_names::kWatcherPath;
constexpr const char* kMenuPath = dbus_names::kItemMenuPath;
constexpr const char* kWatcherName = dbus_names::kWatcher;
// The widest label the clock can show, so that a panel keeps its room.
constexpr const char* kLabelGuide = "00:00";
constexpr int kCallTimeoutMs = 1000;

// publish() looks the interface up by kItemInterface, which names it.
constexpr const char* kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="XAyatanaLabelGuide" type="s" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
  </interface>
</node>)xml";

enum MenuIndex { kStart, kPause, kResume, kReset, kShow, kQuit };

GVariant* emptyPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

GVariant* pixmap(int size, const std::vector<std::uint8_t>& argb) {
  return g_variant_new("(ii@ay)", size, size,
                       g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
}

}  // namespace

StatusNotifier::StatusNotifier(GApplication* application, std::string appId, std::string title,
                               StatusCommands commands)
    : m_appId(std::move(appId)),
      m_title(std::move(title)),
      m_commands(std::move(commands)),
      m_cancellable(GObjectPtr<GCancellable>::adopt(g_cancellable_new())),
      m_shutdown(application, "shutdown", G_CALLBACK(&StatusNotifier::onShutdown), this) {
  g_bus_get(G_BUS_TYPE_SESSION, m_cancellable.get(), &StatusNotifier::onBus, this);
}

void StatusNotifier::onShutdown(GApplication*, gpointer data) {
  // The dock's progress must not outlive the program. The hiding goes out
  // while the application shuts down: right after its shutdown handlers,
  // GApplication flushes the session bus it is registered on, which is the
  // same shared connection as this one, and messages leave a connection in
  // the order they were sent. So the exit waits on no flush of ours.
  static_cast<StatusNotifier*>(data)->setProgress({});
}

void StatusNotifier::onBus(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, &error));
  // Cancelled: this is gone, and `data` with it.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  if (!bus || g_dbus_connection_is_closed(bus.get())) {
    // No bus, no item: a desktop without one shows no status icon, which is
    // no failure, so nothing is said unless GLib's debug messages are on.
    g_debug("no status icon without a session bus: %s", error ? error->message : "the bus is closed");
    return;
  }
  auto* self = static_cast<StatusNotifier*>(data);
  self->m_bus = std::move(bus);
  self->publish();
}

void StatusNotifier::publish() {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(kItemXml, &error);
  if (!node) {
    logLine("quillby: no status icon, its interface does not parse: %s", error->message);
    return;
  }
  GDBusInterfaceInfo* item = g_dbus_node_info_lookup_interface(node, kItemInterface);
  if (!item) {
    logLine("quillby: no status icon, its description lacks %s", kItemInterface);
    return;
  }
  static const GDBusInterfaceVTable vtable{&StatusNotifier::onMethodCall, &StatusNotifier::onGetProperty, nullptr, {}};
  m_objectId = g_dbus_connection_register_object(m_bus.get(), kItemPath, item, &vtable, this, nullptr, &error);
  if (m_objectId == 0) {
    // Another object at the item's path of this connection: the desktop
    // could not tell the two apart, so this one stays off.
    logLine("quillby: no status icon: %s", error->message);
    return;
  }
  buildMenu();
  m_busName = dbus_names::kItemNamePrefix + std::to_string(getpid()) + "-1";
  m_nameId = g_bus_own_name_on_connection(m_bus.get(), m_busName.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                          &StatusNotifier::onNameAcquired, nullptr, this, nullptr);
  m_watchId = g_bus_watch_name_on_connection(m_bus.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             &StatusNotifier::onWatcherAppeared, &StatusNotifier::onWatcherVanished,
                                             this, nullptr);
  // A dock's progress the page gave before the bus came is shown now.
  if (m_progress.visible) setProgress(m_progress);
}

StatusNotifier::~StatusNotifier() {
  g_cancellable_cancel(m_cancellable.get());
  if (m_watchId != 0) g_bus_unwatch_name(m_watchId);
  if (m_nameId != 0) g_bus_unown_name(m_nameId);
  m_menu.clear();
  m_menuServer.reset();
  m_menuRoot.reset();
  // Unregistering is local to the connection and sends nothing, so nothing
  // here waits on the bus; it fails only for an id not registered, which
  // this one is. The item's name goes with the connection as the program
  // ends, and the watcher forgets the item then.
  if (m_objectId != 0) (void)g_dbus_connection_unregister_object(m_bus.get(), m_objectId);
}

void StatusNotifier::buildMenu() {
  m_menuServer = GObjectPtr<DbusmenuServer>::adopt(dbusmenu_server_new(kMenuPath));
  m_menuRoot = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
  const std::array<const char*, 6> labels{"Start", "Pause", "Resume", "Reset", "Show Quillby", "Quit"};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i == kShow) {
      auto separator = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
      dbusmenu_menuitem_property_set(separator.get(), DBUSMENU_MENUITEM_PROP_TYPE, "separator");
      dbusmenu_menuitem_child_append(m_menuRoot.get(), separator.get());
    }
    auto item = GObjectPtr<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
    dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL, labels[i]);
    dbusmenu_menuitem_child_append(m_menuRoot.get(), item.get());
    SignalConnection activated(item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                               G_CALLBACK(&StatusNotifier::onMenuActivated), this);
    m_menu.push_back({std::move(item), std::move(activated)});
  }
  setMenu(m_menuState);
  dbusmenu_server_set_root(m_menuServer.get(), m_menuRoot.get());
}

void StatusNotifier::onMenuActivated(DbusmenuMenuitem* item, guint, gpointer data) {
  auto* self = static_cast<StatusNotifier*>(data);
  std::size_t index = 0;
  while (index < self->m_menu.size() && self->m_menu[index].item.get() != item) ++index;
  const std::array<std::function<void()>*, 6> commands{&self->m_commands.start, &self->m_commands.pause,
                                                       &self->m_commands.start, &self->m_commands.reset,
                                                       &self->m_commands.show,  &self->m_commands.quit};
  if (index < commands.size() && *commands[index]) {
    // The command may end the program's window, and with it this object.
    std::function<void()> command = *commands[index];
    command();
  }
}

void StatusNotifier::onNameAcquired(GDBusConnection*, const char*, gpointer data) {
  auto* self = static_cast<StatusNotifier*>(data);
  self->m_nameOwned = true;
  self->registerWithWatcher();
}

void StatusNotifier::onWatcherAppeared(GDBusConnection*, const char*, const char*, gpointer data) {
  auto* self = static_cast<StatusNotifier*>(data);
  self->m_watcherPresent = true;
  self->registerWithWatcher();
}

void StatusNotifier::onWatcherVanished(GDBusConnection*, const char*, gpointer data) {
  static_cast<StatusNotifier*>(data)->m_watcherPresent = false;
}

void StatusNotifier::registerWithWatcher() {
  if (!m_nameOwned || !m_watcherPresent) return;
  // A watcher that refuses leaves the item unseen, which is all that can
  // be done about it, so the reply is not awaited.
  g_dbus_connection_call(m_bus.get(), kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", m_busName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                         nullptr, nullptr, nullptr);
}

void StatusNotifier::emit(const char* signal, GVariant* parameters) {
  if (m_objectId == 0) {
    if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  g_dbus_connection_emit_signal(m_bus.get(), nullptr, kItemPath, kItemInterface, signal, parameters, nullptr);
}

GVariant* StatusNotifier::iconPixmaps() const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  if (m_face.cat) {
    // The chosen cat where the page has said which, else the application's.
    bool drawn = false;
    for (int scale : {1, 2, 3, 4}) {
      if (auto cat = statusCatArgb(m_face.breed, scale)) {
        g_variant_builder_add_value(&builder, pixmap(kStatusCatGrid * scale, *cat));
        drawn = true;
      }
    }
    if (!drawn) {
      for (int size : {32, 64}) g_variant_builder_add_value(&builder, pixmap(size, catArgbPixels(size)));
    }
  } else {
    const StatusPicture picture = minutesPicture(m_face.minutes, m_face.phase);
    for (int scale : {1, 2, 3, 4}) {
      g_variant_builder_add_value(&builder, pixmap(kStatusGrid * scale, argbPixels(picture, scale)));
    }
  }
  return g_variant_builder_end(&builder);
}

void StatusNotifier::setIcon(const IconFace& face) {
  m_face = face;
  emit("NewIcon", nullptr);
}

void StatusNotifier::setLabel(const std::string& label) {
  m_label = label;
  emit("XAyatanaNewLabel", g_variant_new("(ss)", m_label.c_str(), kLabelGuide));
}

void StatusNotifier::setTooltip(const std::string& tooltip) {
  m_tooltip = tooltip;
  emit("NewToolTip", nullptr);
}

void StatusNotifier::setMenu(const MenuState& menu) {
  m_menuState = menu;
  if (m_menu.size() != 6) return;
  auto show = [this](MenuIndex i, bool visible) {
    dbusmenu_menuitem_property_set_bool(m_menu[i].item.get(), DBUSMENU_MENUITEM_PROP_VISIBLE, visible);
  };
  show(kStart, menu.canStart);
  show(kPause, menu.canPause);
  show(kResume, menu.canResume);
  dbusmenu_menuitem_property_set_bool(m_menu[kReset].item.get(), DBUSMENU_MENUITEM_PROP_ENABLED, menu.canReset);
}

void StatusNotifier::setProgress(const DockProgress& progress) {
  m_progress = progress;
  if (!m_bus) return;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(progress.percent / 100.0));
  g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(progress.visible));
  const std::string uri = "application://" + m_appId + ".desktop";
  g_dbus_connection_emit_signal(m_bus.get(), nullptr, kLauncherPath, kLauncherInterface, "Update",
                                g_variant_new("(sa{sv})", uri.c_str(), &properties), nullptr);
}

void StatusNotifier::onMethodCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                  GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<StatusNotifier*>(data);
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // A click on the icon brings the window; the menu does the rest.
  if (std::string_view(method) == "Activate" && self->m_commands.show) self->m_commands.show();
}

GVariant* StatusNotifier::onGetProperty(GDBusConnection*, const char*, const char*, const char*,
                                        const char* property, GError**, gpointer data) {
  auto* self = static_cast<StatusNotifier*>(data);
  const std::string_view name = property;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(self->m_appId.c_str());
  if (name == "Title") return g_variant_new_string(self->m_title.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return self->iconPixmaps();
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return emptyPixmaps();
  if (name == "ToolTip") {
    return g_variant_new("(s@a(iiay)ss)", "", emptyPixmaps(), self->m_tooltip.c_str(), "");
  }
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  if (name == "XAyatanaLabel") return g_variant_new_string(self->m_label.c_str());
  if (name == "XAyatanaLabelGuide") return g_variant_new_string(kLabelGuide);
  // IconName, OverlayIconName, AttentionIconName, AttentionMovieName.
  return g_variant_new_string("");
}

}  // namespace quillby
