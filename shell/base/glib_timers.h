// The core's timers and monotonic clock over the GLib main loop, for the
// shell's own owners that take them.
#pragma once

#include <glib.h>

#include <functional>
#include <map>
#include <memory>

#include "host/timers.h"

namespace quillby {

class GLibTimers final : public Timers, public MonotonicClock {
 public:
  GLibTimers() = default;
  GLibTimers(const GLibTimers&) = delete;
  GLibTimers& operator=(const GLibTimers&) = delete;
  ~GLibTimers() override {
    for (auto& [id, entry] : m_timers) g_source_remove(entry->source);
  }

  TimerId startRepeating(std::function<void()> callback, int periodMs) override {
    return add(std::move(callback), periodMs, true);
  }
  TimerId startOneShot(std::function<void()> callback, int delayMs) override {
    return add(std::move(callback), delayMs, false);
  }
  void cancel(TimerId id) override {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    g_source_remove(it->second->source);
    m_timers.erase(it);
  }
  double nowMs() override { return static_cast<double>(g_get_monotonic_time()) / 1000.0; }

 private:
  struct Entry {
    GLibTimers* owner;
    TimerId id;
    std::function<void()> callback;
    bool repeating;
    guint source = 0;
  };

  TimerId add(std::function<void()> callback, int ms, bool repeating) {
    const TimerId id = m_nextId++;
    auto entry = std::make_unique<Entry>(Entry{this, id, std::move(callback), repeating});
    entry->source = g_timeout_add(static_cast<guint>(ms < 0 ? 0 : ms), &GLibTimers::fire, entry.get());
    m_timers.emplace(id, std::move(entry));
    return id;
  }

  static gboolean fire(gpointer data) {
    auto* entry = static_cast<Entry*>(data);
    GLibTimers* owner = entry->owner;
    const TimerId id = entry->id;
    // The callback may cancel this timer or start others: it runs from a
    // copy, and a one-shot is forgotten first.
    std::function<void()> callback = entry->callback;
    const bool repeating = entry->repeating;
    if (!repeating) owner->m_timers.erase(id);
    callback();
    return repeating && owner->m_timers.count(id) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }

  std::map<TimerId, std::unique_ptr<Entry>> m_timers;
  TimerId m_nextId = 1;
};

}  // namespace quillby
