// The audio output over the page's Web Audio context.
#pragma once

#include "host/audio_output.h"

namespace quillby {

// One per page: the context it opens is the page's, and is never closed.
class WebAudioOutput final : public AudioOutput {
 public:
  Result<void, AudioProblem> open() override;
  std::optional<double> currentTime() override;
  Result<void, AudioProblem> schedule(std::span<const Tone> tones) override;

 private:
  bool m_open = false;
};

}  // namespace quillby
