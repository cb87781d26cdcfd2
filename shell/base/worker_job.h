// Work that may wait on a disk, run on a thread of its own so that the GTK
// main loop never waits for it; its result is handed back on the main loop.
#pragma once

#include <glib.h>

#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace quillby {

// One run of `work` on its own thread. `done` gets the result on the main
// context of the thread that made the job, and may end the job's owner. An
// owner that goes away first waits for `work` to end, so nothing it lent the
// work is used after it is gone, and `done` is then never called.
template <typename Result>
class WorkerJob {
 public:
  WorkerJob(std::function<Result()> work, std::function<void(Result)> done)
      : m_done(std::move(done)),
        m_context(g_main_context_ref_thread_default()),
        m_posted(g_idle_source_new()) {
    g_source_set_callback(m_posted, &WorkerJob::onPosted, this, nullptr);
    m_thread = std::thread([this, work = std::move(work)] {
      m_result = work();
      // Attaching is the hand-over: the main context takes its lock, so the
      // result is there before the callback can run.
      g_source_attach(m_posted, m_context);
    });
  }
  WorkerJob(const WorkerJob&) = delete;
  WorkerJob& operator=(const WorkerJob&) = delete;
  ~WorkerJob() {
    if (m_thread.joinable()) m_thread.join();
    g_source_destroy(m_posted);
    g_source_unref(m_posted);
    g_main_context_unref(m_context);
  }

 private:
  static gboolean onPosted(gpointer data) {
    auto* self = static_cast<WorkerJob*>(data);
    self->m_thread.join();
    g_source_destroy(self->m_posted);
    // `done` may destroy this job: nothing of it is used after the call.
    std::function<void(Result)> done = std::move(self->m_done);
    Result result = std::move(*self->m_result);
    done(std::move(result));
    return G_SOURCE_REMOVE;
  }

  std::function<void(Result)> m_done;
  GMainContext* m_context;
  GSource* m_posted;
  std::optional<Result> m_result;
  std::thread m_thread;
};

}  // namespace quillby
