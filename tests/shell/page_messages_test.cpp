// The page's and the shell's sides of the messages between them, each
// reading what the other writes.
#include "core/page_messages.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <optional>
#include <string>

#include "core/focus_timer.h"
#include "core/json.h"
#include "core/records_transfer.h"
#include "host/fake/fake_files.h"
#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"
#include "host/fake/recording_shell_link.h"
#include "shell/records/backups.h"
#include "shell/desktop/desktop_status.h"
#include "shell/records/page_files.h"
#include "shell/page/page_message.h"

namespace quillby {
namespace {

// A message body as the shell's link hands it over.
struct ShellSide {
  GObjectPtr<JSCContext> context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
  // Kept in the struct because the message is built from the bare pointer. The next read lets go
  // of this value, so finish with one message before reading another.
  GObjectPtr<JSCValue> body;
  PageMessage read(const std::string& json) {
    body = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(context.get(), json.c_str()));
    return PageMessage(body.get());
  }
};

// Each row goes through core's writer and then the shell's reader, and the fields are compared
// with the row itself, so a name or a unit that differs between the two sides shows up here.
TEST(PageMessages, ShellReadsEveryStatusThePageWrites) {
  const struct {
    const char* name;
    Phase phase;
    // What the shell should arrive at, spelled out apart from what is sent. The two are equal in
    // each row here.
    Phase shellPhase;
    int secondsLeft;
    bool running;
    int phaseSeconds;
    bool longBreak;
    std::string intent = {};
  } cases[] = {
      {"ready", Phase::ready, Phase::ready, 1500, false, 1500, false},
      {"focus under way", Phase::focus, Phase::focus, 1453, true, 1500, false},
      {"focus given the longest intent", Phase::focus, Phase::focus, 1453, true, 1500, false,
       "a long intent of forty characters: \u00e9\u00e9\u00e9\u00e9\u00e9"},
      {"longest focus, paused", Phase::focus, Phase::focus, 7200, false, 7200, false},
      {"long break", Phase::breakTime, Phase::breakTime, 0, true, 900, true},
      {"short break", Phase::breakTime, Phase::breakTime, 1, true, 60, false},
      {"the most seconds", Phase::focus, Phase::focus, page_messages::status::kMostSeconds, true,
       page_messages::status::kMostSeconds, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellSide shell;
    // readingMs has a fraction on purpose: a side that cut it to whole milliseconds would give
    // 81234 and fail the comparison below.
    const std::string body = page_messages::status::write({.phase = c.phase,
                                                           .secondsLeft = c.secondsLeft,
                                                           .running = c.running,
                                                           .phaseSeconds = c.phaseSeconds,
                                                           .longBreak = c.longBreak,
                                                           .readingMs = 81234.5,
                                                           .intent = c.intent});
    const std::optional<CountdownReading> reading = readCountdownReading(shell.read(body));
    // Ends the test here on a refusal, since the lines below look inside the optional.
    ASSERT_TRUE(reading) << body;
    EXPECT_EQ(reading->readingMs, 81234.5);
    EXPECT_EQ(reading->status.phase, c.shellPhase);
    EXPECT_EQ(reading->status.secondsLeft, c.secondsLeft);
    EXPECT_EQ(reading->status.running, c.running);
    EXPECT_EQ(reading->status.phaseSeconds, c.phaseSeconds);
    // The reading may come without this flag, and a missing one counts as false.
    EXPECT_EQ(reading->status.longBreak.value_or(false), c.longBreak);
    EXPECT_EQ(reading->status.intent, c.intent);
  }
}

// The bounds are tried one step outside: kMostSeconds itself is accepted in the test above, and
// kMostSeconds + 1 is refused here. 0 seconds left is accepted there too, in the long break, so
// the last row is refused for its phase length of 0.
TEST(PageMessages, ShellRefusesAStatusOutOfTheDefinedRanges) {
  const struct {
    const char* name;
    int secondsLeft;
    int phaseSeconds;
  } cases[] = {
      {"seconds left below 0", -1, 1500},
      {"seconds left above the most", page_messages::status::kMostSeconds + 1, 1500},
      {"phase of no length", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellSide shell;
    const std::string body = page_messages::status::write(
        {.phase = Phase::focus, .secondsLeft = c.secondsLeft, .running = true, .phaseSeconds = c.phaseSeconds});
    EXPECT_FALSE(readCountdownReading(shell.read(body)));
  }
}

TEST(PageMessages, ShellTakesThePagesBackupDocument) {
  ShellSide shell;
  const std::string document = "{\"format\":\"quillby-records\",\"note\":\"\\u00e9\\n\"}";
  const PageMessage message = shell.read(page_messages::backup::write({.document = document}));
  EXPECT_EQ(message.string(page_messages::backup::kDocument), document);
}

// The outcome goes through saveOutcomeBody on the shell's side and takeSaveOutcome on the page's,
// and is judged by the line the user would see. A failure names the folder and not the file:
// /home/ann/r.json gives "in /home/ann", and an empty path leaves that part out.
TEST(PageMessages, PageReadsEverySaveOutcomeTheShellWrites) {
  const struct {
    const char* name;
    SaveOutcome outcome;
    std::string line;
  } cases[] = {
      {"saved", {.kind = SaveOutcome::Kind::saved, .path = "/home/ann/r \"1\".json"},
       "Exported to /home/ann/r \"1\".json."},
      {"failed", {.kind = SaveOutcome::Kind::failed, .path = "/home/ann/r.json"},
       "Not exported: the file could not be written in /home/ann."},
      {"failed without a path", {.kind = SaveOutcome::Kind::failed, .path = ""},
       "Not exported: the file could not be written."},
      {"failed, and why", {.kind = SaveOutcome::Kind::failed, .path = "/media/stick/r.json", .reason = "read-only"},
       "Not exported: the file could not be written in /media/stick: the disk is read-only."},
      {"cancelled", {.kind = SaveOutcome::Kind::cancelled, .path = ""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    FakeFiles files;
    FixedWallClock wallClock;
    ManualClock calendar;
    RecordingShellLink link;
    RecordsTransfer page({.store = store,
                          .files = files,
                          .wallClock = wallClock,
                          .calendar = calendar,
                          .shell = link,
                          .knownBreed = [](std::string_view) { return true; }});
    // Makes the export fail and leave its own line. Without that, the cancelled row, which expects
    // an empty line, would pass even if the outcome had not been read.
    store.failReads = true;
    page.exportRecords();  // a line that only a read outcome replaces
    page.takeSaveOutcome(saveOutcomeBody(c.outcome));
    EXPECT_EQ(page.line(), c.line);
  }
}

TEST(PageMessages, ScreenLockCarriesItsFlag) {
  for (bool locked : {false, true}) {
    const std::optional<json::Value> body = json::parse(page_messages::screen_lock::write({.locked = locked}));
    ASSERT_TRUE(body && body->isObject());
    const json::Value* flag = body->find(page_messages::screen_lock::kLocked);
    // The flag has to be a JSON boolean. A 0 or 1 in its place would fail here, before its value
    // is looked at.
    ASSERT_TRUE(flag && flag->isBoolean());
    EXPECT_EQ(flag->asBoolean(), locked);
  }
}

// The shell reads each body from the JSON text WebKit gives of what the page
// sent: what core writes comes through whole.
TEST(PageMessages, ShellReadsTypedBodiesThroughWebKit) {
  namespace pm = page_messages;
  // Takes the text into a JavaScript value and back out as JSON, so the typed readers below see
  // WebKit's own spelling of it and not the bytes that core wrote.
  const auto through = [](const std::string& text) {
    ShellSide shell;
    return shell.read(text).json();
  };
  // The cat lies outside the 16-bit range, so JavaScript holds it as a surrogate pair. It has to
  // come back as one character for the bodies to be equal.
  const pm::status::Body status{.phase = Phase::focus, .secondsLeft = 1453, .running = true, .phaseSeconds = 1500,
                                .readingMs = 81234.5, .streak = 2, .sessions = 31, .breed = "tabby",
                                .intent = "th\u00e8se \U0001F431"};
  EXPECT_EQ(pm::status::read(through(pm::status::write(status))), status);
  const pm::backup::Body backup{.document = "{\"note\":\"\\u00e9\\n\"}", .kind = pm::backup::Kind::beforeReplace};
  EXPECT_EQ(pm::backup::read(through(pm::backup::write(backup))), backup);
  // The text is broken JSON with a quote, a line break and a tab in it, so it can travel only as
  // an escaped string. Trying to parse it on the way would lose what is being kept.
  const pm::keep_unreadable::Body unreadable{.key = "quillby-care", .text = "{\"broken\n\t\u00e9"};
  EXPECT_EQ(pm::keep_unreadable::read(through(pm::keep_unreadable::write(unreadable))), unreadable);
  const pm::away_watch::Body away{.minutes = 5, .watch = true};
  EXPECT_EQ(pm::away_watch::read(through(pm::away_watch::write(away))), away);
  // 12.5 and 400.25 have exact binary forms, so comparing with == after the trip through decimal
  // text is sound.
  const pm::screen_box::Body box{.box = pm::screen_box::Box{.x = 12.5, .y = 40, .width = 400.25, .height = 300}};
  EXPECT_EQ(pm::screen_box::read(through(pm::screen_box::write(box))), box);
  EXPECT_EQ(pm::phase_finished::read(through(pm::phase_finished::write({.phase = Phase::breakTime}))),
            pm::phase_finished::Body{.phase = Phase::breakTime});
}

TEST(PageMessages, NamesAreDistinct) {
  const std::size_t count = std::size(page_messages::kAllNames);
  for (std::size_t i = 0; i < count; ++i) {
    // Starting at i + 1 compares each pair once and no name with itself. EXPECT_STRNE looks at the
    // characters, where comparing pointers would let two equal names through.
    for (std::size_t j = i + 1; j < count; ++j) EXPECT_STRNE(page_messages::kAllNames[i], page_messages::kAllNames[j]);
  }
}

}  // namespace
}  // namespace quillby
