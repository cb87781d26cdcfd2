/*
 * Checks that a DesktopNotification is packed into the argument tuple of the freedesktop Notify
 * call, with its parts in the right order and of the right types. notifyParameters builds a
 * GVariant, unpack() takes it apart into a Sent, and the fields are compared with a table. No
 * message bus is involved, so this runs without a desktop.
 */
#include "shell/desktop/desktop_notification.h"

#include <gtest/gtest.h>

#include <string>

namespace quillby {
namespace {

// Holds its own copies, so it can outlive the GVariant it was read from. The actions and hints are
// kept as GVariant's printed text, which can be compared as plain strings.
struct Sent {
  std::string appName;
  guint32 replacesId = 0;
  std::string icon;
  std::string title;
  std::string body;
  std::string actions;
  std::string hints;
  gint32 timeout = 0;
};

Sent unpack(GVariant* parameters) {
  Sent sent;
  const char* appName = nullptr;
  const char* icon = nullptr;
  const char* title = nullptr;
  const char* body = nullptr;
  g_autoptr(GVariant) actions = nullptr;
  g_autoptr(GVariant) hints = nullptr;
  // The "&s" parts are pointers into the tuple and must not be freed, whereas "@as" and "@a{sv}"
  // hand over new references, which g_autoptr releases.
  g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &appName, &sent.replacesId, &icon, &title, &body,
                &actions, &hints, &sent.timeout);
  // FALSE leaves out type prefixes, so empty hints print as "{}". A value inside a variant still
  // shows its type, as in "<byte 0x02>".
  g_autofree char* actionsText = g_variant_print(actions, FALSE);
  g_autofree char* hintsText = g_variant_print(hints, FALSE);
  sent.appName = appName;
  sent.icon = icon;
  sent.title = title;
  sent.body = body;
  sent.actions = actionsText;
  sent.hints = hintsText;
  return sent;
}

TEST(DesktopNotification, NotifyParameters) {
  // The complete notification the cases start from; each further case copies it and changes just
  // what it is about.
  const DesktopNotification quillby{.appName = "Quillby",
                                    .iconName = "app.quillby.Quillby",
                                    .desktopEntry = "app.quillby.Quillby",
                                    .title = "Focus complete",
                                    .body = "Time for a 5-minute break."};
  // The expected timeout of -1 leaves it to the notification server how long the message stays.
  const struct {
    const char* name;
    DesktopNotification notification;
    Sent expected;
  } cases[] = {
      {"a new one carries the app's name, icon and entry",
       quillby,
       {"Quillby", 0, "app.quillby.Quillby", "Focus complete", "Time for a 5-minute break.",
        "['default', 'Show']", "{'desktop-entry': <'app.quillby.Quillby'>}", -1}},
      {"a replacing one names the one it replaces",
       [&] {
         DesktopNotification n = quillby;
         n.replacesId = 7;
         return n;
       }(),
       {"Quillby", 7, "app.quillby.Quillby", "Focus complete", "Time for a 5-minute break.",
        "['default', 'Show']", "{'desktop-entry': <'app.quillby.Quillby'>}", -1}},
      {"text beyond ASCII and an empty body pass as they are",
       [&] {
         DesktopNotification n = quillby;
         // The text is UTF-8 written as escapes. A hex escape takes in as many hex digits as
         // follow it, and "\xbcr" comes out right because r is not one.
         n.title = "Pause f\xc3\xbcr die Katze \xf0\x9f\x90\xb1";
         n.body = "";
         return n;
       }(),
       {"Quillby", 0, "app.quillby.Quillby", "Pause f\xc3\xbcr die Katze \xf0\x9f\x90\xb1", "",
        "['default', 'Show']", "{'desktop-entry': <'app.quillby.Quillby'>}", -1}},
      {"no desktop entry, no hint",
       [&] {
         DesktopNotification n = quillby;
         // Without an entry name the hint must be left out altogether, not sent with an empty
         // value.
         n.desktopEntry = "";
         return n;
       }(),
       {"Quillby", 0, "app.quillby.Quillby", "Focus complete", "Time for a 5-minute break.",
        "['default', 'Show']", "{}", -1}},
      {"an urgent one is critical, which a quiet desktop still shows",
       [&] {
         DesktopNotification n = quillby;
         // Urgency travels as a byte in the hints, where 2 means critical in the notification
         // specification.
         n.urgent = true;
         return n;
       }(),
       {"Quillby", 0, "app.quillby.Quillby", "Focus complete", "Time for a 5-minute break.",
        "['default', 'Show']", "{'desktop-entry': <'app.quillby.Quillby'>, 'urgency': <byte 0x02>}", -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A newly built GVariant has a floating reference. Sinking it makes this scope the owner, so
    // that the release by g_autoptr is matched.
    g_autoptr(GVariant) parameters = g_variant_ref_sink(notifyParameters(c.notification));
    // The type is asserted before unpacking, because g_variant_get needs a format that fits the
    // value exactly.
    ASSERT_TRUE(g_variant_is_of_type(parameters, G_VARIANT_TYPE("(susssasa{sv}i)")));
    const Sent sent = unpack(parameters);
    // Comparing field by field makes a failure name the part that is wrong.
    EXPECT_EQ(sent.appName, c.expected.appName);
    EXPECT_EQ(sent.replacesId, c.expected.replacesId);
    EXPECT_EQ(sent.icon, c.expected.icon);
    EXPECT_EQ(sent.title, c.expected.title);
    EXPECT_EQ(sent.body, c.expected.body);
    EXPECT_EQ(sent.actions, c.expected.actions);
    EXPECT_EQ(sent.hints, c.expected.hints);
    EXPECT_EQ(sent.timeout, c.expected.timeout);
  }
}

}  // namespace
}  // namespace quillby
