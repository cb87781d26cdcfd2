// The process entry of the Quillby window.
#include <cstdio>
#include <string_view>
#include <vector>

#include "shell/command_line.h"
#include "shell/run.h"
#include "shell/stop_signals.h"

int main(int argc, char** argv) {
  // A stop asked for while the program starts is taken once it can close
  // its window in order, instead of killing it half-way.
  quillby::holdStopSignals();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const auto answer = quillby::answerCommandLine(args, quillby::packageIdentity())) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->exitStatus;
  }
  return quillby::run();
}
