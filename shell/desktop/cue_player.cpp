#include "shell/desktop/cue_player.h"

#include <gst/app/gstappsrc.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "core/page_messages.h"
#include "shell/base/shell_log.h"
#include "shell/base/unique_fd.h"
#include "sound/cue_samples.h"

namespace quillby {

// One cue's pipeline and what its threads share: the samples the worker
// makes before the pipeline starts and the streaming thread then hands to
// the source. The pipeline owns it.
struct GstCuePlayer::Cue {
  GstCuePlayer* owner = nullptr;
  GstElement* pipeline = nullptr;
  std::vector<float> samples;
  bool ending = false;
  guint watch = 0;
};

// A cue for the worker to start, or a pipeline, held by a reference, for it
// to take down.
struct GstCuePlayer::Job {
  std::vector<Tone> tones;
  GstElement* pipeline = nullptr;
};

namespace {

constexpr const char* kCueKey = "quillby-cue";
constexpr const char* kStartFailed = "quillby-cue-start-failed";

// The whole cue goes into the source at once, when it first asks.
void needData(GstAppSrc* source, guint, gpointer data) {
  auto& samples = *static_cast<std::vector<float>*>(data);
  if (!samples.empty()) {
    const gsize bytes = samples.size() * sizeof(float);
    GstBuffer* buffer = gst_buffer_new_memdup(samples.data(), bytes);
    GST_BUFFER_PTS(buffer) = 0;
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(samples.size(), GST_SECOND, kCueSampleRate);
    samples.clear();
    samples.shrink_to_fit();
    (void)gst_app_src_push_buffer(source, buffer);
  }
  (void)gst_app_src_end_of_stream(source);
}

}  // namespace

// GStreamer starts on the worker too, with the first cue: its first start
// in a user's account scans every plugin.
GstCuePlayer::GstCuePlayer(std::string sink, Ended ended)
    : m_sink(std::move(sink)), m_ended(std::move(ended)), m_alive(std::make_shared<Alive>(Alive{this})) {
  // One thread, so that a pipeline's state changes come in the order asked.
  m_worker = g_thread_pool_new(&GstCuePlayer::runJob, this, 1, FALSE, nullptr);
}

GstCuePlayer::~GstCuePlayer() {
  m_alive->player = nullptr;
  g_thread_pool_free(m_worker, FALSE, TRUE);
  for (GstElement* pipeline : m_live) {
    auto* cue = static_cast<Cue*>(g_object_get_data(G_OBJECT(pipeline), kCueKey));
    g_source_remove(cue->watch);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
}

std::size_t GstCuePlayer::sounding() const {
  std::lock_guard lock(m_liveLock);
  return m_live.size();
}

void GstCuePlayer::play(std::vector<Tone> tones) {
  if (tones.empty()) return;
  g_thread_pool_push(m_worker, new Job{.tones = std::move(tones)}, nullptr);
}

void GstCuePlayer::runJob(gpointer data, gpointer self) {
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  auto& player = *static_cast<GstCuePlayer*>(self);
  if (job->pipeline) {
    gst_element_set_state(job->pipeline, GST_STATE_NULL);
    gst_object_unref(job->pipeline);
    return;
  }
  if (!player.start(std::move(job->tones))) {
    // Said on the main loop, where every other end is, unless the player
    // has gone by then.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer alive) -> gboolean {
          if (GstCuePlayer* p = static_cast<std::shared_ptr<Alive>*>(alive)->get()->player; p && p->m_ended) {
            p->m_ended(CueEnd::failed);
          }
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<Alive>(player.m_alive),
        [](gpointer alive) { delete static_cast<std::shared_ptr<Alive>*>(alive); });
  }
}

// On the worker: builds the cue's pipeline and starts it. The bus is watched
// from the main loop.
bool GstCuePlayer::start(std::vector<Tone> tones) {
  if (!m_gstStarted) {
    GError* error = nullptr;
    m_gstStarted = gst_init_check(nullptr, nullptr, &error);
    if (!*m_gstStarted) {
      logLine("quillby: the sound cues will not play: %s", error ? error->message : "GStreamer did not start");
      g_clear_error(&error);
    }
  }
  if (!*m_gstStarted) return false;
  const std::string description =
      "appsrc name=cue format=time caps=audio/x-raw,format=F32LE,layout=interleaved,channels=1,rate=" +
      std::to_string(kCueSampleRate) + " ! audioconvert ! audioresample ! " + m_sink;
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error || !pipeline) {
    // Said once, not for every cue: a program missing its plugins.
    if (!m_saidNoPipeline) {
      logLine("quillby: the sound cues will not play: %s", error ? error->message : "no pipeline");
      m_saidNoPipeline = true;
    }
    g_clear_error(&error);
    if (pipeline) gst_object_unref(pipeline);
    return false;
  }
  gst_object_ref_sink(pipeline);
  auto* cue = new Cue;
  cue->owner = this;
  cue->pipeline = pipeline;
  cue->samples = cueSamples(tones);
  g_object_set_data_full(G_OBJECT(pipeline), kCueKey, cue, [](gpointer c) { delete static_cast<Cue*>(c); });
  GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "cue");
  GstAppSrcCallbacks callbacks{};
  callbacks.need_data = &needData;
  gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, &cue->samples, nullptr);
  gst_object_unref(source);
  {
    std::lock_guard lock(m_liveLock);
    m_live.insert(pipeline);
  }
  // The worker has no main context of its own: the watch goes to the
  // program's.
  GstBus* bus = gst_element_get_bus(pipeline);
  cue->watch = gst_bus_add_watch(bus, &GstCuePlayer::onBusMessage, cue);
  gst_object_unref(bus);
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // The bus hears of it, error message or not.
    gst_element_post_message(pipeline, gst_message_new_application(GST_OBJECT(pipeline),
                                                                   gst_structure_new_empty(kStartFailed)));
  }
  return true;
}

gboolean GstCuePlayer::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
  auto& cue = *static_cast<Cue*>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      cue.owner->end(cue, CueEnd::played);
      return G_SOURCE_REMOVE;
    case GST_MESSAGE_ERROR:
      cue.owner->end(cue, CueEnd::failed);
      return G_SOURCE_REMOVE;
    case GST_MESSAGE_APPLICATION:
      if (gst_message_has_name(message, kStartFailed)) {
        cue.owner->end(cue, CueEnd::failed);
        return G_SOURCE_REMOVE;
      }
      return G_SOURCE_CONTINUE;
    default:
      return G_SOURCE_CONTINUE;
  }
}

// The pipeline goes down on the worker, which then lets go of it.
void GstCuePlayer::end(Cue& cue, CueEnd how) {
  if (cue.ending) return;
  cue.ending = true;
  cue.watch = 0;
  GstElement* pipeline = cue.pipeline;
  {
    std::lock_guard lock(m_liveLock);
    m_live.erase(pipeline);
  }
  g_thread_pool_push(m_worker, new Job{.tones = {}, .pipeline = pipeline}, nullptr);
  if (m_ended) m_ended(how);
}

bool playCueMessage(std::string_view json, CuePlayer& player) {
  std::optional<page_messages::play_cue::Body> body = page_messages::play_cue::read(json);
  if (!body) return false;
  player.play(std::move(body->tones));
  return true;
}

PageCues::PageCues(PageLink& link, std::unique_ptr<CuePlayer> player) : m_player(std::move(player)) {
  m_cue = link.on(page_messages::play_cue::kMessage,
                  [this](const page_messages::play_cue::Body& body) { m_player->play(body.tones); });
}

PageCues::~PageCues() = default;

std::unique_ptr<PageCues> PageCues::listen(PageLink& link, bool automation) {
  GstCuePlayer::Ended ended;
  const char* trace = automation ? g_getenv("QUILLBY_TEST_CUE_TRACE") : nullptr;
  if (trace) {
    auto file = std::make_shared<UniqueFd>(::open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    ended = [file](CueEnd how) {
      const std::string line = how == CueEnd::played ? "played\n" : "failed\n";
      if (::write(file->get(), line.data(), line.size()) < 0) return;
    };
  }
  return std::make_unique<PageCues>(link, std::make_unique<GstCuePlayer>("autoaudiosink", std::move(ended)));
}

}  // namespace quillby
