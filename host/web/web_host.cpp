#include "host/web/web_host.h"

#include <emscripten/emscripten.h>

#include <map>
#include <string>

#include "host/web/web_audio_output.h"

// Every localStorage call can throw (storage refused, full, or blocked by
// the browser's settings); the JavaScript side catches it and reports a code
// instead, so a failure never reaches C++ as an exception.
EM_JS(int, quillby_store_get, (const char* key, int keyLen), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key, keyLen));
    if (v === null) return -1;
    Module.pendingText = v;
    return lengthBytesUTF8(v);
  } catch (e) {
    return -2;
  }
});

EM_JS(void, quillby_store_take, (char* out, int size), {
  stringToUTF8(Module.pendingText, out, size);
  Module.pendingText = null;
});

EM_JS(int, quillby_store_set, (const char* key, int keyLen, const char* value, int valueLen), {
  try {
    window.localStorage.setItem(UTF8ToString(key, keyLen), UTF8ToString(value, valueLen));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(double, quillby_timer_start, (int id, int ms, int repeating), {
  var run = function() { _quillby_timer_fire(id); };
  return repeating ? setInterval(run, ms) : setTimeout(run, ms);
});

EM_JS(void, quillby_timer_clear, (double handle), {
  clearTimeout(handle);
  clearInterval(handle);
});

EM_JS(double, quillby_now, (), { return performance.now(); });

EM_JS(int, quillby_today, (), {
  var d = new Date();
  return d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
});

EM_JS(double, quillby_random, (), { return Math.random(); });

namespace quillby {

namespace {

struct WebTimer {
  std::function<void()> callback;
  // Kept at full width: a browser may hand out ids beyond 32 bits.
  double handle = 0;
  bool repeating = false;
};

// Timer ids are never reused, so a callback that arrives for a cancelled
// timer finds nothing and does nothing.
std::map<TimerId, WebTimer>& liveTimers() {
  static std::map<TimerId, WebTimer> timers;
  return timers;
}
TimerId g_nextTimer = 1;

TimerId startTimer(std::function<void()> callback, int ms, bool repeating) {
  const TimerId id = g_nextTimer++;
  auto& timer = liveTimers()[id];
  timer.callback = std::move(callback);
  timer.repeating = repeating;
  timer.handle = quillby_timer_start(static_cast<int>(id), ms, repeating ? 1 : 0);
  return id;
}

}  // namespace

ItemRead WebStore::getItem(std::string_view key) {
  const int size = quillby_store_get(key.data(), static_cast<int>(key.size()));
  if (size == -2) return {.failed = true, .value = std::nullopt};
  if (size < 0) return {};
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  quillby_store_take(text.data(), size + 1);
  text.resize(static_cast<std::size_t>(size));
  return {.failed = false, .value = std::move(text)};
}

bool WebStore::setItem(std::string_view key, std::string_view value) {
  return quillby_store_set(key.data(), static_cast<int>(key.size()), value.data(),
                           static_cast<int>(value.size())) == 1;
}

TimerId WebTimers::startRepeating(std::function<void()> callback, int periodMs) {
  return startTimer(std::move(callback), periodMs, true);
}

TimerId WebTimers::startOneShot(std::function<void()> callback, int delayMs) {
  return startTimer(std::move(callback), delayMs, false);
}

void WebTimers::cancel(TimerId id) {
  auto it = liveTimers().find(id);
  if (it == liveTimers().end()) return;
  quillby_timer_clear(it->second.handle);
  liveTimers().erase(it);
}

double WebClock::nowMs() { return quillby_now(); }

CivilDate WebClock::today() {
  const int packed = quillby_today();
  return {.year = packed / 10000, .month = packed / 100 % 100, .day = packed % 100};
}

double WebRandom::next() { return quillby_random(); }

Host& webHost() {
  static WebStore store;
  static WebTimers timers;
  static WebClock clock;
  static WebRandom random;
  static WebAudioOutput audio;
  static WebNotifier notifier;
  static Host host{store, timers, clock, clock, random, audio, notifier};
  return host;
}

}  // namespace quillby

extern "C" EMSCRIPTEN_KEEPALIVE void quillby_timer_fire(int id) {
  auto& timers = quillby::liveTimers();
  auto it = timers.find(static_cast<quillby::TimerId>(id));
  if (it == timers.end()) return;
  // The callback may cancel this timer or start others, so it runs from a
  // copy; a one-shot is forgotten before it runs.
  auto callback = it->second.callback;
  if (!it->second.repeating) timers.erase(it);
  callback();
}
