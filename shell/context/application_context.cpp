// The values of the application context.
#include "shell/context/application_context.h"

#include "shell/icon/window_icon.h"

namespace quillby {

PackageIdentity packageIdentity() {
  return {
      .productName = "Quillby",
      .version = {.major = 0, .minor = 1, .patch = 0},
      .description = "A retro pixel-cat Pomodoro timer",
      .packageName = "quillby",
      .applicationId = "app.quillby.Quillby",
  };
}

Result<ApplicationContext, std::string> buildApplicationContext(BuildSettings build) {
  ApplicationContext context;
  // Filled first because the window title below is copied from it.
  context.identity = packageIdentity();

  // Settings not named here keep the defaults of WindowSettings, such as centered and resizable.
  WindowSettings main;
  main.label = "main";
  main.title = context.identity.productName;
  main.contentPath = "index.html";
  main.innerSize = {.width = 480, .height = 800};
  main.minInnerSize = {.width = 400, .height = 680};
  context.windows.push_back(std::move(main));

  context.build = std::move(build);
  context.packagingIcons = {"icons/32x32.png", "icons/128x128.png", "icons/256x256.png"};
  context.defaultWindowIcon = catIconRgba(kWindowIconSize);
  // An empty pixel buffer is how a failed drawing shows, and it is the one failure this function
  // reports.
  if (context.defaultWindowIcon.empty()) {
    return Failure{std::string("the window icon could not be drawn")};
  }
  return context;
}

std::string startUrl(const ContentSettings& content, const WindowSettings& window) {
  // A development server is asked for its root path and picks the document itself.
  if (!content.resources) {
    return content.origin + "/";
  }
  // The origin has no trailing slash and contentPath no leading one, so the slash added here is
  // the only one between them: the main window starts at the origin followed by /index.html.
  return content.origin + "/" + window.contentPath;
}

}  // namespace quillby
