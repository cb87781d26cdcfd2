// The page's sound cues, played by the program itself rather than by a Web
// Audio context in the page: WebKitGTK gives every such context a media
// session, which puts a media player that plays nothing on the session bus.
#pragma once

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/audio_output.h"
#include "shell/page/page_link.h"

namespace quillby {

// How a cue's playing ended.
enum class CueEnd { played, failed };

// Where the cues sound.
class CuePlayer {
 public:
  virtual ~CuePlayer() = default;
  // Starts one cue, its tones timed from now, beside any cue still sounding;
  // returns at once. A cue that cannot sound is dropped without a word.
  virtual void play(std::vector<Tone> tones) = 0;
};

// Over GStreamer: each cue a pipeline of its own, from its samples through
// the desktop's default audio output (or `sink`, a pipeline description),
// taken down once it has played. With no audio device the cue plays into
// nothing. Everything but the bus's messages runs on a worker thread, one
// cue at a time: GStreamer's start, the cue's synthesis and the state
// changes, which open and close the sound server's stream.
class GstCuePlayer final : public CuePlayer {
 public:
  using Ended = std::function<void(CueEnd)>;

  explicit GstCuePlayer(std::string sink = "autoaudiosink", Ended ended = {});
  GstCuePlayer(const GstCuePlayer&) = delete;
  GstCuePlayer& operator=(const GstCuePlayer&) = delete;
  // Stops whatever still plays.
  ~GstCuePlayer() override;

  void play(std::vector<Tone> tones) override;
  // The cues started and not yet over.
  std::size_t sounding() const;

 private:
  struct Cue;
  struct Job;
  // What a failure to start, said later on the main loop, finds of the
  // player: nothing once it has gone.
  struct Alive {
    GstCuePlayer* player;
  };
  static void runJob(gpointer job, gpointer self);
  bool start(std::vector<Tone> tones);
  static gboolean onBusMessage(GstBus* bus, GstMessage* message, gpointer cue);
  void end(Cue& cue, CueEnd how);

  std::string m_sink;
  Ended m_ended;
  std::shared_ptr<Alive> m_alive;
  GThreadPool* m_worker = nullptr;
  // The worker's own.
  std::optional<bool> m_gstStarted;
  bool m_saidNoPipeline = false;
  mutable std::mutex m_liveLock;
  std::set<GstElement*> m_live;
};

// Whether a "play-cue" message holds a cue, which then goes to `player`.
bool playCueMessage(std::string_view json, CuePlayer& player);

// Hears the page's cues and plays them, for as long as it lives.
class PageCues {
 public:
  PageCues(PageLink& link, std::unique_ptr<CuePlayer> player);
  PageCues(const PageCues&) = delete;
  PageCues& operator=(const PageCues&) = delete;
  ~PageCues();

  // The program's own: through the desktop's audio output. A test build
  // told to (QUILLBY_TEST_CUE_TRACE, a file) writes a line there as each
  // cue ends, "played" or "failed".
  static std::unique_ptr<PageCues> listen(PageLink& link, bool automation);

 private:
  std::unique_ptr<CuePlayer> m_player;
  PageLink::Subscription m_cue;
};

}  // namespace quillby
