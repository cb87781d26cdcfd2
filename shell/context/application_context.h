// The fixed configuration of the application, built once before the event
// loop starts and read-only afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/ui-bundle/resource_source.h"

namespace quillby {

struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

struct PackageIdentity {
  std::string productName;
  Version version;
  std::string description;
  std::string packageName;  // also the executable's name
  std::string applicationId;
};

struct Size {
  int width = 0;
  int height = 0;
};

enum class DeveloperTools { off, on };
enum class Automation { off, allowed };

// One window's settings; sizes are logical pixels of the window's inside.
struct WindowSettings {
  std::string label;
  std::string title;
  std::string contentPath;  // relative to the content origin
  bool createdAtStart = true;
  Size innerSize;
  Size minInnerSize;
  std::optional<Size> maxInnerSize;
  bool centered = true;
  bool resizable = true;
  bool closable = true;
  bool decorated = true;
  bool visible = true;
  bool takesFocus = true;
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool alwaysOnTop = false;
  bool alwaysOnBottom = false;
  bool onAllWorkspaces = false;
  bool skipTaskbar = false;
  bool scriptsEnabled = true;
};

// Where the window's content comes from: the application's own origin,
// answered from `resources`, or a development server.
struct ContentSettings {
  std::string origin;  // no trailing "/"
  std::shared_ptr<const ResourceSource> resources;  // null for a server
};

struct BuildSettings {
  ContentSettings content;
  DeveloperTools developerTools = DeveloperTools::off;
  Automation automation = Automation::off;
};

struct ApplicationContext {
  PackageIdentity identity;
  std::vector<WindowSettings> windows;
  BuildSettings build;
  // Packaging icon files, relative to the packaging folder, smallest first.
  std::vector<std::string> packagingIcons;
  // kWindowIconSize square, RGBA, rows from the top.
  std::vector<std::uint8_t> defaultWindowIcon;
};

// Who the application is: its names, version and identifier.
PackageIdentity packageIdentity();

// The application's identity, its one window and its icon around the given
// build settings, or what could not be made.
Result<ApplicationContext, std::string> buildApplicationContext(BuildSettings build);

// Where a window starts: its content path under the application's own
// origin, or the root of a development server.
std::string startUrl(const ContentSettings& content, const WindowSettings& window);

}  // namespace quillby
