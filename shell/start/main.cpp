// The process entry of the Quillby window.
#include <cstdio>
#include <string_view>
#include <vector>

#include <glib.h>

#include <string>

#include "shell/context/application_context.h"
#include "shell/start/command_line.h"
#include "shell/start/remote_client.h"
#include "shell/start/run.h"
#include "shell/start/stop_signals.h"

namespace {

// A stop asked for while the program starts is taken once it can close its
// window in order, instead of killing it half-way. This runs before the
// libraries' initialisers, since one of them starts a thread before main,
// and a thread that does not block the signals would take them by their
// default action.
void holdStopSignalsBeforeLibraries(int, char**, char**) { quillby::holdStopSignals(); }

[[gnu::section(".preinit_array"), gnu::used]] constexpr void (*kHoldStopSignals)(int, char**, char**) =
    &holdStopSignalsBeforeLibraries;

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const quillby::CommandLine line = quillby::readCommandLine(args, quillby::packageIdentity());
  if (const auto& answer = line.answer) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->exitStatus;
  }
  if (line.remote) {
    // A command ends as any short program does when asked to stop.
    quillby::takeStopSignals();
    // The same program starts Quillby where none runs.
    g_autofree char* self = g_file_read_link("/proc/self/exe", nullptr);
    const std::string program = self ? self : (argc > 0 ? argv[0] : "quillby");
    return quillby::runRemote(*line.remote, quillby::packageIdentity(), program);
  }
  return quillby::run(line.start);
}
