// The desktop's D-Bus names, object paths and interfaces that the shell
// speaks to, each defined once. The window tests and the benchmarks read
// them from this file (tests/window/dbus_names.mjs), so keep each on a line
// of its own, as `inline constexpr const char* kName = "…";`.
#pragma once

namespace quillby::dbus_names {

// The screen lock: logind on the system bus, and the screen savers on the
// session bus, whose names are also their interfaces.
inline constexpr const char* kLogind = "org.freedesktop.login1";
inline constexpr const char* kLogindPath = "/org/freedesktop/login1";
inline constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
inline constexpr const char* kLogindSession = "org.freedesktop.login1.Session";
inline constexpr const char* kFreedesktopSaver = "org.freedesktop.ScreenSaver";
inline constexpr const char* kFreedesktopSaverPath = "/org/freedesktop/ScreenSaver";
inline constexpr const char* kGnomeSaver = "org.gnome.ScreenSaver";
inline constexpr const char* kGnomeSaverPath = "/org/gnome/ScreenSaver";

// The idle time: GNOME's idle monitor, whose name is also its interface.
inline constexpr const char* kMutterIdleMonitor = "org.gnome.Mutter.IdleMonitor";
inline constexpr const char* kMutterIdleMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";

// The status icon: a StatusNotifierItem, whose bus name is this prefix with
// "-<pid>-1", registered with the watcher; its menu served by dbusmenu.
inline constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
inline constexpr const char* kItemNamePrefix = "org.kde.StatusNotifierItem-";
inline constexpr const char* kItemPath = "/StatusNotifierItem";
inline constexpr const char* kItemMenuPath = "/StatusNotifierItem/Menu";
inline constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
inline constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

// The dock's progress: the launcher entry's signal.
inline constexpr const char* kLauncherInterface = "com.canonical.Unity.LauncherEntry";
inline constexpr const char* kLauncherPath = "/app/quillby/Quillby/LauncherEntry";

}  // namespace quillby::dbus_names
