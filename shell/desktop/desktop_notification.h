// What the shell sends to the desktop's notification service
// (org.freedesktop.Notifications) for one of the page's notifications.
#pragma once

#include <glib.h>

#include <cstdint>
#include <string>

namespace quillby {

inline constexpr const char* kNotificationService = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationPath = "/org/freedesktop/Notifications";
inline constexpr const char* kNotificationInterface = "org.freedesktop.Notifications";
// The action a server reports when the notification itself is clicked.
inline constexpr const char* kDefaultAction = "default";

struct DesktopNotification {
  std::string appName;
  std::string iconName;      // an icon theme name, as installed by the package
  std::string desktopEntry;  // the desktop file's id without ".desktop"
  std::string title;
  std::string body;
  std::uint32_t replacesId = 0;  // 0 for a new notification
  // Marked critical, which servers that hold notifications back still show.
  bool urgent = false;
};

// The parameters of Notify, of type (susssasa{sv}i); the reference is floating.
GVariant* notifyParameters(const DesktopNotification& notification);

}  // namespace quillby
