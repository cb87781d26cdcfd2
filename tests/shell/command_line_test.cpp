/*
 * Checks how the program's arguments are turned into one of three things: text to print with an
 * exit status, commands for a Quillby already running, or settings for a start. readCommandLine
 * returns all three, and answerCommandLine is used where just the printed answer matters. The
 * arguments are passed without the program's name, and the texts are compared to the letter, so a
 * change of wording has to be made here too.
 */
#include "shell/start/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillby {
namespace {

TEST(CommandLine, NoArgumentsStartsTheWindow) {
  // An empty result means there is nothing to print and the start goes on.
  EXPECT_FALSE(answerCommandLine({}, packageIdentity()).has_value());
}

TEST(CommandLine, AnswersHelpAndVersionWithoutAWindow) {
  // The last two cases put a stray argument after and before a valid option. In both the error
  // wins and no version or help text is printed.
  const struct {
    std::vector<std::string_view> args;
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {{"--version"}, 0, "quillby 0.1.0\n", ""},
      {{"-V"}, 0, "quillby 0.1.0\n", ""},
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
    // Uses the first argument as the label, so a case added here needs at least one.
    SCOPED_TRACE(c.args.front());
    const auto answer = answerCommandLine(c.args, packageIdentity());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->exitStatus, c.status);
    EXPECT_EQ(answer->out, c.out);
    EXPECT_EQ(answer->err, c.err);
  }
}

TEST(CommandLine, HelpListsEveryOption) {
  const auto answer = answerCommandLine(std::vector<std::string_view>{"--help"}, packageIdentity());
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->exitStatus, 0);
  EXPECT_EQ(answer->err, "");
  EXPECT_TRUE(answer->out.starts_with("Usage: quillby [OPTION]...\nA retro pixel-cat Pomodoro timer"));
  for (const char* option : {"--help", "--version", "--hidden", "--toggle", "--start", "--pause", "--reset",
                             "--skip-break", "--extend=MINUTES", "--show", "--quit", "--status", "--json",
                             "--follow"}) {
    SCOPED_TRACE(option);
    // The spaces around the option make it match as a word of its own, so "--help" inside a longer
    // word or before a quotation mark does not count.
    EXPECT_NE(answer->out.find(std::string(" ") + option + " "), std::string::npos);
  }
}

TEST(CommandLine, ReadsTheCommandsForTheRunningQuillby) {
  using A = RemoteAction;
  // The number in an action is its argument: the minutes for Extend, and 0 for the actions that
  // take none. Both "--extend=5" and "--extend 60" have to be understood.
  const struct {
    std::vector<std::string_view> args;
    RemoteRequest remote;
  } cases[] = {
      {{"--toggle"}, {.actions = {A{"Toggle", 0}}}},
      {{"--start", "--pause", "--reset", "--skip-break", "--show", "--quit"},
       {.actions = {A{"Start", 0}, A{"Pause", 0}, A{"Reset", 0}, A{"SkipBreak", 0}, A{"Show", 0}, A{"Quit", 0}}}},
      {{"--extend=5"}, {.actions = {A{"Extend", 5}}}},
      {{"--extend", "60"}, {.actions = {A{"Extend", 60}}}},
      {{"--extend=1", "--status"}, {.actions = {A{"Extend", 1}}, .status = true}},
      {{"--status"}, {.actions = {}, .status = true}},
      {{"--status", "--json"}, {.actions = {}, .status = true, .json = true}},
      {{"--follow", "--status", "--json"}, {.actions = {}, .status = true, .json = true, .follow = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const CommandLine line = readCommandLine(c.args, packageIdentity());
    // The message is evaluated just when the expectation fails, which is when there is an answer
    // to read the error from.
    EXPECT_FALSE(line.answer.has_value()) << line.answer->err;
    ASSERT_TRUE(line.remote.has_value());
    // The actions are compared as a list, so they must come out in the order they were typed.
    EXPECT_EQ(*line.remote, c.remote);
  }
  const CommandLine hidden = readCommandLine(std::vector<std::string_view>{"--hidden"}, packageIdentity());
  // Starting hidden is neither something to print nor a command to send, so both stay empty and
  // just the start settings change.
  EXPECT_FALSE(hidden.answer || hidden.remote);
  EXPECT_TRUE(hidden.start.hidden);
}

TEST(CommandLine, AWrongCommandIsAUsageError) {
  // 0 and 61 lie directly outside the accepted range of 1 to 60. A fraction and a word are refused
  // in the same way, with the text as typed quoted back.
  const struct {
    std::vector<std::string_view> args;
    const char* why;
  } cases[] = {
      {{"--extend"}, "--extend needs a number of minutes, 1 to 60"},
      {{"--extend=0"}, "--extend takes whole minutes, 1 to 60, not '0'"},
      {{"--extend=61"}, "--extend takes whole minutes, 1 to 60, not '61'"},
      {{"--extend=2.5"}, "--extend takes whole minutes, 1 to 60, not '2.5'"},
      {{"--extend=five"}, "--extend takes whole minutes, 1 to 60, not 'five'"},
      {{"--json"}, "--json goes with --status"},
      {{"--follow"}, "--follow goes with --status"},
      {{"--hidden", "--toggle"}, "--hidden starts Quillby; it goes with no command"},
      {{"start"}, "unexpected argument 'start'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const auto answer = answerCommandLine(c.args, packageIdentity());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->exitStatus, 2);
    EXPECT_EQ(answer->out, "");
    // Every usage error has the same frame, the program's name before the reason and the pointer
    // to the help after it, so the table holds the reason alone.
    EXPECT_EQ(answer->err, std::string("quillby: ") + c.why + "\nTry 'quillby --help' for more information.\n");
  }
}

TEST(CommandLine, ProgramVersionIsThePackageVersion) {
  // Builds the text from the three numbers, so they cannot drift from the version the project is
  // built with.
  const Version v = packageIdentity().version;
  EXPECT_EQ(std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch),
            QUILLBY_PROJECT_VERSION);
}

}  // namespace
}  // namespace quillby
