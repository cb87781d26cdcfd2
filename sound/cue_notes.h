// The notes of the four cues, and where each note falls within its cue.
#pragma once

#include <span>
#include <vector>

namespace quillby {

struct Note {
  int frequency = 0;    // hertz
  double duration = 0;  // seconds
};

// A rising figure for a completed focus, a falling one for a completed break,
// a low buzz for an abandoned focus and a short high click.
std::span<const Note> focusCompleteNotes();
std::span<const Note> breakCompleteNotes();
std::span<const Note> abandonNotes();
std::span<const Note> clickNotes();

// Seconds from the start of the cue to the start of each note: the notes
// follow each other without a gap.
std::vector<double> noteStarts(std::span<const Note> notes);

// Seconds from the start of the cue until its last tone has stopped.
double lastStop(std::span<const Note> notes);

}  // namespace quillby
