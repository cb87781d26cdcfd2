// What the user is told when Quillby cannot start: a headline naming the
// cause in the user's words, and what to do about it.
#pragma once

#include <string>

namespace quillby {

struct StartProblem {
  std::string headline;
  std::string advice;
};

// A folder Quillby needs could not be made or written: `error` is the
// system's errno, `what` names the folder as the user knows it ("its
// records folder").
StartProblem folderProblem(int error, const std::string& what, const std::string& folder);

// The window or its web view could not be made.
StartProblem windowProblem(const std::string& cause);

}  // namespace quillby
