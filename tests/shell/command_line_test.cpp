/*
 * Checks how command-line arguments are answered before any window exists. answerCommandLine
 * returns nothing when the program should start normally, and otherwise an exit status with the
 * text for standard output and for standard error.
 */
#include "shell/start/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillby {
namespace {

TEST(CommandLine, NoArgumentsStartsTheWindow) {
  EXPECT_FALSE(answerCommandLine({}, packageIdentity()).has_value());
}

// Help and version exit with 0 and write only to out, while an unexpected argument exits with 2
// and writes only to err. One stray argument spoils the whole line, before or after a valid
// option, and the message names the stray one.
TEST(CommandLine, AnswersHelpAndVersionWithoutAWindow) {
  const struct {
    std::vector<std::string_view> args;
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {{"--version"}, 0, "quillby 0.1.0\n", ""},
      {{"-V"}, 0, "quillby 0.1.0\n", ""},
      {{"--help"},
       0,
       "Usage: quillby [OPTION]\n"
       "A retro pixel-cat Pomodoro timer, in a window of its own.\n"
       "\n"
       "  -h, --help     show this help and exit\n"
       "  -V, --version  show the version and exit\n",
       ""},
      {{"--bogus"},
       2,
       "",
       "quillby: unexpected argument '--bogus'\nTry 'quillby --help' for more information.\n"},
      {{"--version", "extra"},
       2,
       "",
       "quillby: unexpected argument 'extra'\nTry 'quillby --help' for more information.\n"},
      {{"file.txt", "--help"},
       2,
       "",
       "quillby: unexpected argument 'file.txt'\nTry 'quillby --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const auto answer = answerCommandLine(c.args, packageIdentity());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->exitStatus, c.status);
    EXPECT_EQ(answer->out, c.out);
    EXPECT_EQ(answer->err, c.err);
  }
}

// Ties the numbers in the identity to the project's version string, so that changing one alone
// fails here. The literal "0.1.0" texts above have to change with them.
TEST(CommandLine, ProgramVersionIsThePackageVersion) {
  const Version v = packageIdentity().version;
  EXPECT_EQ(std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch),
            QUILLBY_PROJECT_VERSION);
}

}  // namespace
}  // namespace quillby
