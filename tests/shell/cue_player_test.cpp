#include "shell/desktop/cue_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/page_messages.h"
#include "sound/tone.h"

namespace quillby {
namespace {

class RecordingCuePlayer final : public CuePlayer {
 public:
  void play(std::vector<Tone> tones) override { cues.push_back(std::move(tones)); }
  std::vector<std::vector<Tone>> cues;
};

TEST(PlayCueMessage, ACueReadGoesToThePlayerAndAnyOtherBodyDoesNot) {
  const std::vector<Tone> tones = {toneAt(880, 0, 0.05), toneAt(220, 0.05, 0.1)};
  const struct {
    const char* name;
    std::string body;
    bool played;
  } cases[] = {
      {"a cue", page_messages::play_cue::write({.tones = tones}), true},
      {"no tones", "{}", false},
      {"not JSON", "tones", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCuePlayer player;
    EXPECT_EQ(playCueMessage(c.body, player), c.played);
    if (c.played) {
      ASSERT_EQ(player.cues.size(), 1u);
      EXPECT_EQ(player.cues[0], tones);
    } else {
      EXPECT_TRUE(player.cues.empty());
    }
  }
}

// Runs the main loop until `ends` cues have ended, or a minute has gone by.
std::vector<CueEnd> runUntil(std::vector<CueEnd>& ended, std::size_t ends) {
  const gint64 giveUp = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  while (ended.size() < ends && g_get_monotonic_time() < giveUp) g_main_context_iteration(nullptr, FALSE);
  return ended;
}

// Each cue is a pipeline of its own that is taken down once it has played
// or failed, and cues asked for together play side by side.
TEST(GstCuePlayer, CuesPlayThroughTheSinkSideBySideAndAreTakenDown) {
  const std::vector<Tone> click = {toneAt(880, 0, 0.05)};
  const struct {
    const char* name;
    const char* sink;
    int cues;
    CueEnd end;
  } cases[] = {
      {"one cue", "fakesink sync=true", 1, CueEnd::played},
      {"two at once", "fakesink sync=true", 2, CueEnd::played},
      {"a sink that refuses to start", "fakesink state-error=ready-to-paused", 2, CueEnd::failed},
      {"no such sink", "nosuchsink", 1, CueEnd::failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CueEnd> ended;
    GstCuePlayer player(c.sink, [&ended](CueEnd how) { ended.push_back(how); });
    for (int i = 0; i < c.cues; ++i) player.play(click);
    EXPECT_EQ(runUntil(ended, c.cues), std::vector<CueEnd>(c.cues, c.end));
    EXPECT_EQ(player.sounding(), 0u);
  }
}

// A player that goes while its cues sound stops them.
TEST(GstCuePlayer, GoingWhileACueSoundsStopsIt) {
  std::vector<CueEnd> ended;
  {
    GstCuePlayer player("fakesink sync=true", [&ended](CueEnd how) { ended.push_back(how); });
    player.play({toneAt(220, 0, 10, kTonePeak, Waveform::sine)});
    player.play({toneAt(880, 0, 0.05)});
    EXPECT_EQ(runUntil(ended, 1), std::vector<CueEnd>{CueEnd::played});
    EXPECT_EQ(player.sounding(), 1u);
  }
  EXPECT_EQ(ended.size(), 1u);
}

}  // namespace
}  // namespace quillby
