/*
 * Checks how a timer command is decided and how a countdown's status is put into words, using
 * plain values with no page or service running. decideCommand takes a command, a status and a
 * number of minutes, and gives either an outcome, with the message for the page and the sentence
 * to say, or an error with the reason. The same statuses go through statusLine and statusJson.
 * Texts are compared whole, so a change of wording must be made here too.
 */
#include "shell/desktop/timer_remote.h"

#include <gtest/gtest.h>

#include <string>

namespace quillby {
namespace {

using P = Phase;

const CountdownStatus kReady{};
// The fields are the phase, the seconds left, whether it runs, the full length in seconds and, for
// breaks, whether it is the long one. 754 seconds show as 12:34, since 12 * 60 + 34 = 754.
const CountdownStatus kFocus{P::focus, 754, true, 1500};
// None of the length has passed, which makes a reset plain; with 754 of 1500 left the same command
// abandons the focus.
const CountdownStatus kFreshFocus{P::focus, 1500, true, 1500};
const CountdownStatus kPausedFocus{P::focus, 754, false, 1500};
const CountdownStatus kBreak{P::breakTime, 250, true, 300, false};
const CountdownStatus kPausedBreak{P::breakTime, 250, false, 300, false};
// One second into 900, so the share done is 1/900 and shows as 0 percent.
const CountdownStatus kLongBreak{P::breakTime, 899, true, 900, true};

TEST(TimerRemote, EachCommandAsksThePageOnlyWhatFits) {
  const struct {
    const char* name;
    TimerCommand command;
    CountdownStatus status;
    int minutes;
    const char* message;  // "" where the page is sent nothing
    const char* said;
  } cases[] = {
      {"toggle at ready", TimerCommand::toggle, kReady, 0, "toggle", "Started a focus"},
      {"toggle a running focus", TimerCommand::toggle, kFocus, 0, "toggle", "Paused the focus"},
      {"toggle a paused break", TimerCommand::toggle, kPausedBreak, 0, "toggle", "Resumed the break"},
      {"start at ready", TimerCommand::start, kReady, 0, "start", "Started a focus"},
      {"start a running focus", TimerCommand::start, kFocus, 0, "", "The focus is already running"},
      {"start a paused focus", TimerCommand::start, kPausedFocus, 0, "start", "Resumed the focus"},
      {"pause at ready", TimerCommand::pause, kReady, 0, "", "Nothing is running: the timer is ready"},
      {"pause a long break", TimerCommand::pause, kLongBreak, 0, "pause", "Paused the long break"},
      {"pause a paused focus", TimerCommand::pause, kPausedFocus, 0, "", "The focus is already paused"},
      {"reset a focus under way", TimerCommand::reset, kPausedFocus, 0, "reset",
       "Reset: the focus was abandoned, the streak starts over"},
      {"reset a focus not yet begun", TimerCommand::reset, kFreshFocus, 0, "reset", "Reset the focus"},
      {"reset a break", TimerCommand::reset, kBreak, 0, "reset", "Reset the break"},
      {"reset at ready", TimerCommand::reset, kReady, 0, "", "The timer is ready already"},
      {"skip a running break", TimerCommand::skipBreak, kBreak, 0, "skip-break", "Skipped the break"},
      {"skip a paused long break", TimerCommand::skipBreak, kLongBreak, 0, "skip-break", "Skipped the long break"},
      {"extend a focus by one", TimerCommand::extend, kFocus, 1, "extend", "Added 1 minute to the focus"},
      {"extend a paused break by sixty", TimerCommand::extend, kPausedBreak, 60, "extend",
       "Added 60 minutes to the break"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = decideCommand(c.command, c.status, c.minutes);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->message, c.message);
    EXPECT_EQ(outcome->said, c.said);
  }
  // The table compares no body, so the one carrying the minutes is checked on its own.
  EXPECT_EQ(decideCommand(TimerCommand::extend, kFocus, 5)->body, R"({"minutes":5})");
}

// A refusal is an error, unlike a command already satisfied: pausing a paused focus succeeds with
// an empty message, while skipping a break during a focus fails. The day's limit applies to the
// full length, not the time left: 84000 + 60 * 60 = 87600 seconds is over 86400, though 80000 +
// 3600 = 83600 is not.
TEST(TimerRemote, RefusedCommandsSayWhy) {
  const struct {
    const char* name;
    TimerCommand command;
    CountdownStatus status;
    int minutes;
    const char* why;
  } cases[] = {
      {"skip at ready", TimerCommand::skipBreak, kReady, 0, "There is no break to skip: the timer is ready"},
      {"skip a focus", TimerCommand::skipBreak, kFocus, 0, "There is no break to skip: a focus is under way"},
      {"skip a paused focus", TimerCommand::skipBreak, kPausedFocus, 0,
       "There is no break to skip: a focus is under way"},
      {"extend at ready", TimerCommand::extend, kReady, 5, "There is nothing to extend: the timer is ready"},
      {"extend by none", TimerCommand::extend, kFocus, 0, "Extend by 1 to 60 minutes"},
      {"extend by too many", TimerCommand::extend, kFocus, 61, "Extend by 1 to 60 minutes"},
      {"extend past a day", TimerCommand::extend, {P::focus, 80000, true, 84000}, 60,
       "The focus cannot grow past 24 hours"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = decideCommand(c.command, c.status, c.minutes);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), c.why);
  }
}

// The percentage is the part already passed, rounded down: (1500 - 754) / 1500 gives 49 and (300 -
// 250) / 300 gives 16. Pausing changes the class to "paused", while alt still names the phase.
TEST(TimerRemote, TheStatusAsALineAndAsABarsJson) {
  const struct {
    const char* name;
    CountdownStatus status;
    const char* line;
    // The paused row's raw string is delimited by j because its text has a closing parenthesis
    // followed by a quote, which would end a plain one early.
    const char* json;
  } cases[] = {
      {"ready", kReady, "Ready 25:00",
       R"({"text":"Ready 25:00","tooltip":"Ready · 25:00","class":"ready","percentage":0,"alt":"ready"})"},
      {"a running focus", kFocus, "Focus 12:34",
       R"({"text":"Focus 12:34","tooltip":"Focus · 12:34 left","class":"focus","percentage":49,"alt":"focus"})"},
      {"a paused break", {P::breakTime, 250, false, 300, false}, "Break 04:10 (paused)",
       R"j({"text":"Break 04:10 (paused)","tooltip":"Break · 04:10 left, paused","class":"paused","percentage":16,"alt":"break"})j"},
      {"a long break", kLongBreak, "Long break 14:59",
       R"({"text":"Long break 14:59","tooltip":"Long break · 14:59 left","class":"long-break","percentage":0,"alt":"long-break"})"},
      {"an extended focus", {P::focus, 1800, true, 3000}, "Focus 30:00",
       R"({"text":"Focus 30:00","tooltip":"Focus · 30:00 left","class":"focus","percentage":40,"alt":"focus"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(statusLine(c.status), c.line);
    EXPECT_EQ(statusJson(c.status), c.json);
  }
  EXPECT_EQ(notRunningLine(), "Not running");
  EXPECT_EQ(notRunningJson(),
            R"({"text":"","tooltip":"Quillby is not running","class":"not-running","percentage":0,"alt":"not-running"})");
}

TEST(TimerRemote, CommandNamesRoundTrip) {
  for (TimerCommand c : {TimerCommand::toggle, TimerCommand::start, TimerCommand::pause, TimerCommand::reset,
                         TimerCommand::skipBreak, TimerCommand::extend}) {
    EXPECT_EQ(commandNamed(commandName(c)), c);
  }
  // A round trip passes with any consistent spelling, so one name is pinned here.
  EXPECT_EQ(commandName(TimerCommand::skipBreak), "skip-break");
  EXPECT_FALSE(commandNamed("show").has_value());
}

}  // namespace
}  // namespace quillby
