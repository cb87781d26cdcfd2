// Start-up order: build the context on a thread with a large stack, wait for
// it, then run the application on the main thread. Compiled once per
// executable, since the build decides where content comes from and whether
// automation is allowed.
#include "shell/run.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "shell/application_context.h"
#include "shell/context_thread.h"
#include "shell/shell_application.h"
#include "shell/ui-bundle/answer_request.h"
#include "shell/ui-bundle/dist_directory_source.h"

namespace quillby {

namespace {

constexpr const char* kContextThreadName = "gen-app-context";

BuildSettings buildSettings() {
  BuildSettings build;
  build.content.origin = std::string(kAppOrigin);
  build.content.resources = std::make_shared<DistDirectorySource>(QUILLBY_DIST_DIR);
#if defined(QUILLBY_AUTOMATION)
  build.automation = Automation::allowed;
#endif
  return build;
}

}  // namespace

int run() {
  std::optional<ApplicationContext> context;
  BuildSettings build = buildSettings();
  const std::optional<std::string> threadError =
      runOnThread(kContextThreadName, kContextThreadStackBytes,
                  [&context, &build] { context = buildApplicationContext(std::move(build)); });
  if (threadError) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", threadError->c_str());
    return kExitStartFailure;
  }
  if (!context) {
    std::fprintf(stderr, "the generated application context failed during its creation\n");
    return kExitStartFailure;
  }
  ShellApplication application(std::move(*context));
  return application.run();
}

}  // namespace quillby
