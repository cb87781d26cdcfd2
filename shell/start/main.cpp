// The process entry of the Quillby window.
#include <cstdio>
#include <string_view>
#include <vector>

#include "shell/start/command_line.h"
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
  if (const auto answer = quillby::answerCommandLine(args, quillby::packageIdentity())) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->exitStatus;
  }
  return quillby::run();
}
