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

// One cue's pipeline and what its threads share: the tones, and the samples
// the worker makes of them before the pipeline starts and the streaming
// thread then hands to the source. The pipeline owns it.
struct GstCuePlayer::Cue {
  GstCuePlayer* owner = nullptr;
  GstElement* pipeline = nullptr;
  std::vector<Tone> tones;
  std::vector<float> samples;
  bool sent = false;
  bool ending = false;
  guint watch = 0;
};

// A state change for the worker, holding a reference to the pipeline.
struct GstCuePlayer::Job {
  GstElement* pipeline = nullptr;
  GstState state = GST_STATE_NULL;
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

GstCuePlayer::GstCuePlayer(std::string sink, Ended ended) : m_sink(std::move(sink)), m_ended(std::move(ended)) {
  GError* error = nullptr;
  m_ready = gst_init_check(nullptr, nullptr, &error);
  if (!m_ready) {
    logLine("quillby: the sound cues will not play: %s", error ? error->message : "GStreamer did not start");
    g_clear_error(&error);
    return;
  }
  // One thread, so that a pipeline's state changes come in the order asked.
  m_worker = g_thread_pool_new(&GstCuePlayer::runJob, nullptr, 1, FALSE, nullptr);
}

GstCuePlayer::~GstCuePlayer() {
  if (m_worker) g_thread_pool_free(m_worker, FALSE, TRUE);
  for (GstElement* pipeline : m_live) {
    auto* cue = static_cast<Cue*>(g_object_get_data(G_OBJECT(pipeline), kCueKey));
    g_source_remove(cue->watch);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
}

void GstCuePlayer::play(std::vector<Tone> tones) {
  if (!m_ready || tones.empty()) return;
  const std::string description =
      "appsrc name=cue format=time caps=audio/x-raw,format=F32LE,layout=interleaved,channels=1,rate=" +
      std::to_string(kCueSampleRate) + " ! audioconvert ! audioresample ! " + m_sink;
  GError* error = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (error || !pipeline) {
    // Not logged for each cue: a program missing its base plugins says so
    // once.
    static const bool said = (logLine("quillby: the sound cues will not play: %s",
                                      error ? error->message : "no pipeline"), true);
    (void)said;
    g_clear_error(&error);
    if (pipeline) gst_object_unref(pipeline);
    if (m_ended) m_ended(CueEnd::failed);
    return;
  }
  gst_object_ref_sink(pipeline);
  auto* cue = new Cue;
  cue->owner = this;
  cue->pipeline = pipeline;
  cue->tones = std::move(tones);
  g_object_set_data_full(G_OBJECT(pipeline), kCueKey, cue, [](gpointer c) { delete static_cast<Cue*>(c); });
  GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "cue");
  GstAppSrcCallbacks callbacks{};
  callbacks.need_data = &needData;
  gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, &cue->samples, nullptr);
  gst_object_unref(source);
  GstBus* bus = gst_element_get_bus(pipeline);
  cue->watch = gst_bus_add_watch(bus, &GstCuePlayer::onBusMessage, cue);
  gst_object_unref(bus);
  m_live.insert(pipeline);
  g_thread_pool_push(m_worker, new Job{static_cast<GstElement*>(gst_object_ref(pipeline)), GST_STATE_PLAYING},
                     nullptr);
}

void GstCuePlayer::runJob(gpointer data, gpointer) {
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  if (job->state == GST_STATE_PLAYING) {
    auto* cue = static_cast<Cue*>(g_object_get_data(G_OBJECT(job->pipeline), kCueKey));
    cue->samples = cueSamples(cue->tones);
    if (gst_element_set_state(job->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      // The bus hears of it, error message or not.
      gst_element_post_message(job->pipeline,
                               gst_message_new_application(GST_OBJECT(job->pipeline),
                                                           gst_structure_new_empty(kStartFailed)));
    }
  } else {
    gst_element_set_state(job->pipeline, GST_STATE_NULL);
  }
  gst_object_unref(job->pipeline);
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
  m_live.erase(pipeline);
  g_thread_pool_push(m_worker, new Job{pipeline, GST_STATE_NULL}, nullptr);
  if (m_ended) m_ended(how);
}

bool playCueMessage(std::string_view json, CuePlayer& player) {
  std::optional<page_messages::play_cue::Body> body = page_messages::play_cue::read(json);
  if (!body) return false;
  player.play(std::move(body->tones));
  return true;
}

PageCues::PageCues(PageLink& link, std::unique_ptr<CuePlayer> player) : m_link(link), m_player(std::move(player)) {
  m_link.on(page_messages::play_cue::kName, [this](const PageMessage& message) {
    if (!playCueMessage(message.json(), *m_player)) m_link.logIgnored("a sound cue: " + message.jsonExcerpt());
  });
}

PageCues::~PageCues() { m_link.on(page_messages::play_cue::kName, {}); }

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
