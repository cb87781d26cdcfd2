/*
 * Holds the cues as constant note tables and derives their timing by summing durations.
 */
#include "sound/cue_notes.h"

#include <array>

#include "sound/tone.h"

namespace quillby {

namespace {

constexpr std::array kFocusComplete = {Note{523, 0.12}, Note{659, 0.12}, Note{784, 0.12}, Note{1047, 0.22}};
constexpr std::array kBreakComplete = {Note{784, 0.12}, Note{659, 0.12}, Note{523, 0.22}};
constexpr std::array kAbandon = {Note{220, 0.1}, Note{180, 0.16}};
constexpr std::array kClick = {Note{880, 0.05}};

}  // namespace

// The spans view arrays with static storage, so they stay valid after the call.
std::span<const Note> focusCompleteNotes() { return kFocusComplete; }
std::span<const Note> breakCompleteNotes() { return kBreakComplete; }
std::span<const Note> abandonNotes() { return kAbandon; }
std::span<const Note> clickNotes() { return kClick; }

std::vector<double> noteStarts(std::span<const Note> notes) {
  std::vector<double> starts;
  starts.reserve(notes.size());
  double at = 0;
  for (const Note& note : notes) {
    // Stored before the duration is added, so the break cue gives 0, 0.12 and 0.24.
    starts.push_back(at);
    at += note.duration;
  }
  return starts;
}

double lastStop(std::span<const Note> notes) {
  // Calling back() on an empty sequence is undefined, so this check must come first.
  if (notes.empty()) return 0;
  return noteStarts(notes).back() + notes.back().duration + kToneTailSeconds;
}

}  // namespace quillby
