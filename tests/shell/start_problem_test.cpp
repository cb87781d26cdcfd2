/*
 * Error numbers from opening the data folder are turned into a headline and advice, and each row
 * checks the words a user would see for one of them.
 */
#include "shell/context/start_problem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace quillby {
namespace {

// EROFS and EACCES share one wording because the remedy is the same. EIO stands for the codes
// without words of their own, which get the general sentence.
TEST(StartProblemTest, AFolderThatCannotBeUsedIsSaidInTheUsersWords) {
  const std::string folder = "/home/me/.local/share/quillby";
  const struct {
    const char* name;
    int error;
    const char* cause;
    const char* advice;
  } cases[] = {
      {"read-only file system", EROFS, "Quillby's folder cannot be written", "Make that folder writable"},
      {"no permission", EACCES, "Quillby's folder cannot be written", "Make that folder writable"},
      {"disk full", ENOSPC, "the disk is full", "Make some room"},
      {"a folder in the lock file's place", EISDIR, "holds something Quillby did not put there", "can be used"},
      {"anything else", EIO, "Quillby's folder cannot be used", "can be used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StartProblem problem = folderProblem(c.error, "Quillby's folder", folder);
    // Only fragments are looked for, so the rest of a sentence may change freely. The cause
    // belongs in the headline, while the advice must give the folder's full path.
    EXPECT_NE(problem.headline.find(c.cause), std::string::npos) << problem.headline;
    EXPECT_NE(problem.advice.find(c.advice), std::string::npos) << problem.advice;
    EXPECT_NE(problem.advice.find(folder), std::string::npos) << problem.advice;
    // The system's own words and codes stay on standard error.
    EXPECT_EQ(problem.headline.find("errno"), std::string::npos);
  }
}

}  // namespace
}  // namespace quillby
