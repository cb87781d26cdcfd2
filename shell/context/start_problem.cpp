// The words of the "Quillby cannot start" dialog for the failures that are
// not about the stored records themselves.
#include "shell/context/start_problem.h"

#include <cerrno>

namespace quillby {

namespace {

// Returns a clause without a capital or full stop, since folderProblem sets it between "Quillby
// cannot start: " and a full stop. For a full disk or quota, what is not used.
std::string folderCause(int error, const std::string& what) {
  switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
      return what + " cannot be written";
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    // These codes mean that a file stands where a folder is needed, or the reverse, or that the
    // name is already taken.
    case EISDIR:
    case ENOTDIR:
    case EEXIST:
      return what + " holds something Quillby did not put there";
    default:
      return what + " cannot be used";
  }
}

// The errors for a name already taken have no case here and get the default advice. A code added
// to folderCause may need its own advice too.
std::string folderAdvice(int error, const std::string& folder) {
  const std::string where = "Quillby keeps its records in " + folder + ".";
  switch (error) {
    case EROFS:
    case EACCES:
    case EPERM:
      return where + "\nMake that folder writable for you, then start Quillby again.";
    case ENOSPC:
    case EDQUOT:
      return where + "\nMake some room on that disk, then start Quillby again.";
    default:
      return where + "\nStart Quillby again once that folder can be used.";
  }
}

}  // namespace

StartProblem folderProblem(int error, const std::string& what, const std::string& folder) {
  return {"Quillby cannot start: " + folderCause(error, what) + ".", folderAdvice(error, folder)};
}

// The cause is placed before a full stop, so it should come without one.
StartProblem windowProblem(const std::string& cause) {
  return {"Quillby cannot open its window: " + cause + ".",
          "Start Quillby again; if this happens each time, the desktop may be short of memory."};
}

}  // namespace quillby
