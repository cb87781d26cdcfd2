// How the shell reports its own failures: one line each on standard error,
// where a user who started it from a terminal and the window tests read them.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace quillby {

__attribute__((format(printf, 1, 2))) inline void logLine(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The line is made whole first, so that lines of two threads never mix.
  char line[2048];
  const int length = std::vsnprintf(line, sizeof line - 1, format, arguments);
  va_end(arguments);
  if (length < 0) return;
  const std::size_t size = static_cast<std::size_t>(length) < sizeof line - 1 ? static_cast<std::size_t>(length)
                                                                              : sizeof line - 2;
  line[size] = '\n';
  std::fwrite(line, 1, size + 1, stderr);
}

}  // namespace quillby
