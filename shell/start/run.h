// Start-up: the application context on its own thread, then the event loop.
#pragma once

#include "shell/start/command_line.h"

namespace quillby {

// Gives the process's exit status: 0 once the window has been closed, 101
// after a failure at start.
int run(StartOptions options = {});

// True in the test-only twin that WebDriver drives; each program defines it
// (build_automation.cpp).
bool automationAllowed();

}  // namespace quillby
