#include "shell/desktop/desktop_notification.h"

namespace quillby {

GVariant* notifyParameters(const DesktopNotification& notification) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // An action's identifier, then its label; servers that show no buttons
  // still report a click on the notification as "default".
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", "Show");

  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!notification.desktopEntry.empty()) {
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(notification.desktopEntry.c_str()));
  }
  if (notification.urgent) g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(2));
  // -1: the server chooses how long it stays.
  return g_variant_new("(susssasa{sv}i)", notification.appName.c_str(), notification.replacesId,
                       notification.iconName.c_str(), notification.title.c_str(),
                       notification.body.c_str(), &actions, &hints, -1);
}

}  // namespace quillby
