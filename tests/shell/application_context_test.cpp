/*
 * Checks the context that buildApplicationContext assembles from the build settings: the package
 * identity, the single main window, the icon and the settings passed through. The result may be an
 * error, so each test asserts ok() before reading it. startUrl then combines the content origin
 * with the window's content path to give the address to open.
 */
#include "shell/context/application_context.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "shell/icon/window_icon.h"
#include "tests/shell/memory_source.h"

namespace quillby {
namespace {

TEST(ApplicationContext, CarriesTheProductIdentity) {
  const auto context = buildApplicationContext({});
  ASSERT_TRUE(context.ok());
  const PackageIdentity& identity = context->identity;
  EXPECT_EQ(identity.productName, "Quillby");
  EXPECT_EQ(identity.version.major, 0);
  EXPECT_EQ(identity.version.minor, 1);
  EXPECT_EQ(identity.version.patch, 0);
  EXPECT_EQ(identity.description, "A retro pixel-cat Pomodoro timer");
  EXPECT_EQ(identity.packageName, "quillby");
  // GLib accepts only identifiers of a certain form, with at least one dot, so a plain name such
  // as "quillby" would fail here.
  EXPECT_TRUE(g_application_id_is_valid(identity.applicationId.c_str()));
}

TEST(ApplicationContext, HasOneMainWindowOfFixedSettings) {
  const auto context = buildApplicationContext({});
  ASSERT_TRUE(context.ok());
  ASSERT_EQ(context->windows.size(), 1u);
  const WindowSettings& window = context->windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Quillby");
  EXPECT_EQ(window.contentPath, "index.html");
  EXPECT_TRUE(window.createdAtStart);
  EXPECT_EQ(window.innerSize.width, 480);
  EXPECT_EQ(window.innerSize.height, 800);
  // The minimum lies below the starting size in both directions, 400 by 680 against 480 by 800,
  // which leaves room to shrink the window.
  EXPECT_EQ(window.minInnerSize.width, 400);
  EXPECT_EQ(window.minInnerSize.height, 680);
  EXPECT_FALSE(window.maxInnerSize.has_value());
  EXPECT_TRUE(window.centered);
  EXPECT_TRUE(window.resizable);
  EXPECT_FALSE(window.fullscreen);
}

TEST(ApplicationContext, KeepsTheBuildSettingsAndTheIcon) {
  BuildSettings build;
  build.content.origin = "quillby://app";
  build.content.resources = std::make_shared<MemorySource>();
  build.automation = Automation::allowed;
  const auto context = buildApplicationContext(build);
  ASSERT_TRUE(context.ok());
  // Comparing shared pointers compares addresses, so the context must hold the very same source
  // object, not an equal copy.
  EXPECT_EQ(context->build.content.resources, build.content.resources);
  EXPECT_EQ(context->build.automation, Automation::allowed);
  EXPECT_EQ(context->defaultWindowIcon, catIconRgba(kWindowIconSize));
  EXPECT_EQ(startUrl(context->build.content, context->windows.front()), "quillby://app/index.html");
}

// With an http origin the window's content path is left out: the address ends in "/" although
// contentPath is still index.html.
TEST(ApplicationContext, ADevelopmentServerIsOpenedAtItsRoot) {
  BuildSettings build;
  build.content.origin = "http://localhost:5173";
  const auto context = buildApplicationContext(build);
  ASSERT_TRUE(context.ok());
  EXPECT_EQ(startUrl(context->build.content, context->windows.front()), "http://localhost:5173/");
}

}  // namespace
}  // namespace quillby
