// The command line's side of the timer's D-Bus service: runs the commands on
// the running Quillby, starting it first when none runs, and prints the
// status, once or as it goes on.
#pragma once

#include <string>

#include "shell/context/application_context.h"
#include "shell/start/command_line.h"

namespace quillby {

// `program` is what starts Quillby when none runs. Gives the exit status.
int runRemote(const RemoteRequest& request, const PackageIdentity& identity, const std::string& program);

}  // namespace quillby
