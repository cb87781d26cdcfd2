// The signals that ask the program to stop, held back from the first
// instruction of main until their handlers exist.
#pragma once

namespace quillby {

// Blocks SIGTERM, SIGINT and SIGHUP for this thread and every thread it
// starts, so that one arriving during start-up waits instead of killing the
// process by its default action.
void holdStopSignals();

// Unblocks them on this thread once their handlers are installed; one that
// arrived meanwhile is delivered now.
void takeStopSignals();

}  // namespace quillby
