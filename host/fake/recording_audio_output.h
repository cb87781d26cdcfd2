// An audio output for tests that records what was scheduled, and can be told
// that no output can be opened or that scheduling fails.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "host/audio_output.h"

namespace quillby {

class RecordingAudioOutput final : public AudioOutput {
 public:
  Result<void, AudioProblem> open() override {
    if (m_open) return {};
    ++m_openAttempts;
    if (failOpen) return Failure{AudioProblem::unavailable};
    m_open = true;
    ++m_openings;
    return {};
  }

  std::optional<double> currentTime() override {
    if (!m_open) ++m_callsWhileClosed;
    ++m_timeReads;
    if (failTime) return std::nullopt;
    const double t = now;
    now += advancePerRead;
    return t;
  }

  Result<void, AudioProblem> schedule(std::span<const Tone> tones) override {
    if (!m_open) ++m_callsWhileClosed;
    ++m_batches;
    if (failSchedule) return Failure{AudioProblem::unavailable};
    m_tones.insert(m_tones.end(), tones.begin(), tones.end());
    if (onSchedule) onSchedule(tones.front().frequency);
    return {};
  }

  bool isOpen() const { return m_open; }
  int openings() const { return m_openings; }
  int openAttempts() const { return m_openAttempts; }
  int timeReads() const { return m_timeReads; }
  // Calls to schedule, failed ones included.
  int batches() const { return m_batches; }
  // Clock reads and schedule calls made before the output was open.
  int callsWhileClosed() const { return m_callsWhileClosed; }
  const std::vector<Tone>& tones() const { return m_tones; }

  // Called after each scheduled cue with its first note's frequency, so a
  // test can see what else had happened by then.
  std::function<void(double firstFrequency)> onSchedule;

  bool failOpen = false;
  bool failTime = false;
  bool failSchedule = false;
  // The clock reads `now`, then moves on by `advancePerRead`, so that every
  // read of the clock gives a different time.
  double now = 0;
  double advancePerRead = 0;

 private:
  bool m_open = false;
  int m_openings = 0;
  int m_openAttempts = 0;
  int m_timeReads = 0;
  int m_batches = 0;
  int m_callsWhileClosed = 0;
  std::vector<Tone> m_tones;
};

}  // namespace quillby
