/*
 * Checks the note tables of the four cues and the two functions that lay notes out in time.
 * noteStarts() places each note at the sum of the durations before it, and lastStop() adds a tail
 * of 0.05 after the last one.
 */
#include "sound/cue_notes.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillby {
namespace {

struct ExpectedNote {
  int frequency;
  double duration;
};

const struct {
  const char* name;
  std::span<const Note> (*notes)();
  std::vector<ExpectedNote> expected;
  std::vector<double> starts;
  // For the first cue this is 0.36 + 0.22 + 0.05 = 0.63: the last start, the last duration and the
  // tail.
  double lastStop;
} kCues[] = {
    {"focus complete",
     focusCompleteNotes,
     {{523, 0.12}, {659, 0.12}, {784, 0.12}, {1047, 0.22}},
     {0, 0.12, 0.24, 0.36},
     0.63},
    {"break complete", breakCompleteNotes, {{784, 0.12}, {659, 0.12}, {523, 0.22}}, {0, 0.12, 0.24}, 0.51},
    {"abandon", abandonNotes, {{220, 0.1}, {180, 0.16}}, {0, 0.1}, 0.31},
    {"click", clickNotes, {{880, 0.05}}, {0}, 0.1},
};

// Starts and stops are sums of values such as 0.12 that binary fractions cannot hold exactly, so
// they are compared with a tolerance.
constexpr double kTolerance = 1e-12;

TEST(CueNotes, EachCueHasItsNotesInOrder) {
  for (const auto& c : kCues) {
    SCOPED_TRACE(c.name);
    const auto notes = c.notes();
    ASSERT_EQ(notes.size(), c.expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(notes[i].frequency, c.expected[i].frequency);
      EXPECT_DOUBLE_EQ(notes[i].duration, c.expected[i].duration);
    }
  }
}

TEST(CueNotes, NotesStartWhenTheOnesBeforeThemEnd) {
  for (const auto& c : kCues) {
    SCOPED_TRACE(c.name);
    const std::vector<double> starts = noteStarts(c.notes());
    ASSERT_EQ(starts.size(), c.starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.starts[i], kTolerance) << i;
  }
}

TEST(CueNotes, LastToneStopsAfterTheLastNoteAndItsTail) {
  for (const auto& c : kCues) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(lastStop(c.notes()), c.lastStop, kTolerance);
  }
}

TEST(CueNotes, StartsAndLastStopOfArbitraryNotes) {
  // Without notes the last stop is 0, not the bare tail of 0.05. In the uneven case the last note
  // starts at 0.5 + 0.25 = 0.75 and stops at 0.75 + 2.0 + 0.05 = 2.8.
  const struct {
    const char* name;
    std::vector<Note> notes;
    std::vector<double> starts;
    double lastStop;
  } cases[] = {
      {"none", {}, {}, 0},
      {"one", {{440, 1.0}}, {0}, 1.05},
      {"uneven", {{100, 0.5}, {200, 0.25}, {300, 2.0}}, {0, 0.5, 0.75}, 2.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> starts = noteStarts(c.notes);
    ASSERT_EQ(starts.size(), c.starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], c.starts[i], kTolerance) << i;
    EXPECT_NEAR(lastStop(c.notes), c.lastStop, kTolerance);
  }
}

}  // namespace
}  // namespace quillby
