// Test builds only: a named pipe at which work on a worker thread waits, so
// that a window test can watch the program while that work is under way.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "shell/base/unique_fd.h"

namespace quillby {

// Returns once something has opened the pipe at `path` for writing and
// closed it again: opening a pipe for reading waits for a writer, and the
// writer's end is the release. A path that is no pipe does not wait.
inline void waitAtGate(const std::string& path) {
  UniqueFd gate(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char byte = 0;
  while (gate.ok() && ::read(gate.get(), &byte, 1) > 0) {
  }
}

}  // namespace quillby
