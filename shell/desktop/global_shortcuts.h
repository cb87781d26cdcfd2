// Keys of the user's choosing for "toggle" and "reset", anywhere on the
// desktop, through the desktop portal's GlobalShortcuts where it answers
// (KDE, GNOME 48 and later, Hyprland). A session is made at start, with no
// question to the user; binding shows the desktop's own dialog, in which the
// user approves and picks the keys. Everything is asynchronous; without the
// portal it reports itself absent and does nothing more.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "shell/base/glib_ptr.h"

namespace quillby {

inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kGlobalShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";

struct ShortcutsState {
  // Whether the portal answered and a session is open.
  bool portal = false;
  // Whether the desktop holds keys for them: bound in this session, or kept
  // from an earlier start, as the portal lists them.
  bool bound = false;
  // Known once the portal has answered or failed.
  bool known = false;
};

class GlobalShortcuts {
 public:
  // `bus` may be null: the portal is absent.
  GlobalShortcuts(GDBusConnection* bus, std::function<void(const ShortcutsState&)> onState,
                  std::function<void(const std::string& id)> onActivated);
  ~GlobalShortcuts();
  GlobalShortcuts(const GlobalShortcuts&) = delete;
  GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

  const ShortcutsState& state() const { return m_state; }
  // Asks the portal to bind "toggle" and "reset"; the desktop asks the user.
  void bind();

 private:
  // Calls a portal method whose answer comes as a Request's Response signal,
  // on the path the portal gives for `token`, listened to before the call.
  void request(const char* method, GVariant* parameters, const std::string& token,
               void (GlobalShortcuts::*answered)(guint32 code, GVariant* results));
  void sessionCreated(guint32 code, GVariant* results);
  void shortcutsListed(guint32 code, GVariant* results);
  void shortcutsBound(guint32 code, GVariant* results);
  void setState(ShortcutsState state);
  static void onResponse(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                         const char* signal, GVariant* parameters, gpointer self);
  static void onActivatedSignal(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                                const char* signal, GVariant* parameters, gpointer self);
  static void onShortcutsChanged(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                                 const char* signal, GVariant* parameters, gpointer self);
  static void onCalled(GObject* bus, GAsyncResult* result, gpointer self);

  GObjectPtr<GDBusConnection> m_bus;
  GObjectPtr<GCancellable> m_cancellable;
  std::function<void(const ShortcutsState&)> m_onState;
  std::function<void(const std::string&)> m_onActivated;
  ShortcutsState m_state;
  std::string m_session;
  // The answer's path as this connection's name makes it, and as the portal
  // said it (an older portal may differ).
  std::string m_expectedPath;
  std::string m_returnedPath;
  int m_requests = 0;
  guint m_responseSubscription = 0;
  void (GlobalShortcuts::*m_pending)(guint32, GVariant*) = nullptr;
  guint m_activatedSubscription = 0;
  guint m_changedSubscription = 0;
};

}  // namespace quillby
