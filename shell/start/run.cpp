// Start-up order: build the context on a thread with a large stack, wait for
// it, then run the application on the main thread. The build decides where
// the content comes from (the embedded bundle or a development server); each
// program says whether automation is allowed.
#include "shell/start/run.h"

#include <memory>
#include <optional>

#include "shell/context/application_context.h"
#include "shell/start/context_thread.h"
#include "shell/start/shell_application.h"
#include "shell/base/shell_log.h"
#include "shell/ui-bundle/answer_request.h"
#include "shell/ui-bundle/ui_bundle.h"

namespace quillby {

namespace {

constexpr const char* kContextThreadName = "gen-app-context";

#if defined(QUILLBY_DEV_SERVER)
constexpr const char* kDevServerOrigin = "http://localhost:5173";
#endif

// Where this build takes its content from and what it allows.
BuildSettings buildSettings([[maybe_unused]] const UiBundle* bundle) {
  BuildSettings build;
#if defined(QUILLBY_DEV_SERVER)
  build.content.origin = kDevServerOrigin;
  build.developerTools = DeveloperTools::on;
#else
  build.content.origin = std::string(kAppOrigin);
  build.content.resources = std::make_shared<BundleSource>(*bundle);
#endif
  if (automationAllowed()) build.automation = Automation::allowed;
  return build;
}

}  // namespace

int run(StartOptions options) {
#if defined(QUILLBY_DEV_SERVER)
  const UiBundle* bundle = nullptr;
#else
  const UiBundle* bundle = &embeddedUiBundle();
#endif
  Result<ApplicationContext, std::string> context = Failure{std::string("the context thread never ran")};
  const Result<void, std::string> thread =
      runOnThread(kContextThreadName, kContextThreadStackBytes,
                  [&context, bundle] { context = buildApplicationContext(buildSettings(bundle)); });
  if (!thread) {
    logLine("unable to create thread with 8MiB stack: %s", thread.error().c_str());
    return kExitStartFailure;
  }
  if (!context) {
    logLine("the generated application context failed during its creation: %s", context.error().c_str());
    return kExitStartFailure;
  }
  ShellApplication application(std::move(*context), options);
  return application.run();
}

}  // namespace quillby
