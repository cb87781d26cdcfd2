// The countdown on the desktop's session bus: a StatusNotifierItem with its
// pixel icon, label, tooltip and menu, and the dock's progress through the
// launcher entry signal. The bus is asked for without waiting, and the item
// registers when it comes. Without a bus it does nothing; without a
// StatusNotifierWatcher the item waits, unseen, for one to appear.
#pragma once

#include <gio/gio.h>
#include <libdbusmenu-glib/server.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/desktop/desktop_status.h"
#include "shell/base/glib_ptr.h"

namespace quillby {

struct StatusCommands {
  std::function<void()> start;
  std::function<void()> pause;
  std::function<void()> reset;
  std::function<void()> extendOne;
  std::function<void()> extendFive;
  std::function<void()> skipBreak;
  std::function<void()> show;
  std::function<void()> quit;
};

class StatusNotifier final : public StatusSurface {
 public:
  // `appId` names the item and, with ".desktop", the launcher entry. The
  // dock's progress is hidden when `application` shuts down.
  StatusNotifier(GApplication* application, std::string appId, std::string title, StatusCommands commands);
  StatusNotifier(const StatusNotifier&) = delete;
  StatusNotifier& operator=(const StatusNotifier&) = delete;
  ~StatusNotifier() override;

  void setIcon(const IconFace& face) override;
  void setLabel(const std::string& label) override;
  void setTooltip(const std::string& tooltip) override;
  void setMenu(const MenuState& menu) override;
  void setProgress(const DockProgress& progress) override;

 private:
  struct MenuEntry {
    GObjectPtr<DbusmenuMenuitem> item;
    SignalConnection activated;
  };

  static void onMethodCall(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                           const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                           gpointer self);
  static GVariant* onGetProperty(GDBusConnection* bus, const char* sender, const char* path,
                                 const char* interface, const char* property, GError** error, gpointer self);
  static void onBus(GObject* source, GAsyncResult* result, gpointer self);
  static void onNameAcquired(GDBusConnection* bus, const char* name, gpointer self);
  static void onWatcherAppeared(GDBusConnection* bus, const char* name, const char* owner, gpointer self);
  static void onWatcherVanished(GDBusConnection* bus, const char* name, gpointer self);
  static void onMenuActivated(DbusmenuMenuitem* item, guint timestamp, gpointer self);
  static void onShutdown(GApplication* application, gpointer self);

  // Puts the item on the bus that has just come.
  void publish();
  void buildMenu();
  void registerWithWatcher();
  void emit(const char* signal, GVariant* parameters);
  GVariant* iconPixmaps() const;

  std::string m_appId;
  std::string m_title;
  std::string m_busName;
  StatusCommands m_commands;
  IconFace m_face;
  std::string m_label;
  std::string m_tooltip;
  // The newest menu and progress, kept for the bus that has yet to come.
  MenuState m_menuState;
  DockProgress m_progress;
  // Cancelled when this goes away, so that a bus that comes late finds
  // nobody.
  GObjectPtr<GCancellable> m_cancellable;
  GObjectPtr<GDBusConnection> m_bus;
  GObjectPtr<DbusmenuServer> m_menuServer;
  GObjectPtr<DbusmenuMenuitem> m_menuRoot;
  // Start, Pause, Resume, Reset, +1 minute, +5 minutes, Skip break, Show, Quit
  std::vector<MenuEntry> m_menu;
  guint m_objectId = 0;
  guint m_nameId = 0;
  guint m_watchId = 0;
  bool m_nameOwned = false;
  bool m_watcherPresent = false;
  SignalConnection m_shutdown;
};

}  // namespace quillby
