#include "host/web/web_host.h"

#include <emscripten/emscripten.h>

#include <map>
#include <string>

#include "host/web/web_audio_output.h"
#include "sound/shell_audio_output.h"

// Every localStorage call can throw (storage refused, full, or blocked by
// the browser's settings); the JavaScript side catches it and reports a code
// instead, so a failure never reaches C++ as an exception.
// Text crosses into WebAssembly as WTF-8: UTF-8 in which a lone surrogate
// keeps its own three-byte form, so every UTF-16 string, well-formed or
// not, comes back unchanged. Emscripten's UTF-8 helpers would pair a lone
// surrogate with whatever follows it.
EM_JS(int, quillby_store_get, (const char* key, int keyLen), {
  var v;
  try {
    v = window.localStorage.getItem(UTF8ToString(key, keyLen));
  } catch (e) {
    return -2;
  }
  if (v === null) return -1;
  var n = v.length;
  var out = new Uint8Array(n * 3);
  var j = 0;
  for (var i = 0; i < n; i++) {
    var c = v.charCodeAt(i);
    if (c < 0x80) {
      out[j++] = c;
      continue;
    }
    if (c < 0x800) {
      out[j++] = 0xC0 | (c >> 6);
      out[j++] = 0x80 | (c & 63);
      continue;
    }
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) {
      var d = v.charCodeAt(i + 1);
      if (d >= 0xDC00 && d < 0xE000) {
        i++;
        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        out[j++] = 0xF0 | (c >> 18);
        out[j++] = 0x80 | ((c >> 12) & 63);
        out[j++] = 0x80 | ((c >> 6) & 63);
        out[j++] = 0x80 | (c & 63);
        continue;
      }
    }
    out[j++] = 0xE0 | (c >> 12);
    out[j++] = 0x80 | ((c >> 6) & 63);
    out[j++] = 0x80 | (c & 63);
  }
  Module.pendingText = out.subarray(0, j);
  return j;
});

EM_JS(void, quillby_store_take, (char* out), {
  HEAPU8.set(Module.pendingText, out);
  Module.pendingText = null;
});

EM_JS(int, quillby_store_set, (const char* key, int keyLen, const char* value, int valueLen), {
  var text = "";
  var units = [];
  var end = value + valueLen;
  for (var i = value; i < end;) {
    var b = HEAPU8[i++];
    var c = b;
    if (b >= 0xF0) {
      c = ((b & 7) << 18) | ((HEAPU8[i] & 63) << 12) | ((HEAPU8[i + 1] & 63) << 6) | (HEAPU8[i + 2] & 63);
      i += 3;
      c -= 0x10000;
      units.push(0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF));
    } else if (b >= 0xE0) {
      units.push(((b & 15) << 12) | ((HEAPU8[i] & 63) << 6) | (HEAPU8[i + 1] & 63));
      i += 2;
    } else if (b >= 0xC0) {
      units.push(((b & 31) << 6) | (HEAPU8[i] & 63));
      i += 1;
    } else {
      units.push(c);
    }
    if (units.length >= 8192) {
      text += String.fromCharCode.apply(null, units);
      units = [];
    }
  }
  text += String.fromCharCode.apply(null, units);
  try {
    window.localStorage.setItem(UTF8ToString(key, keyLen), text);
    return 1;
  } catch (e) {
    // 2: the origin's storage is full; 0: any other refusal.
    return e && (e.name === "QuotaExceededError" || e.code === 22) ? 2 : 0;
  }
});

// Handles are kept as doubles: browsers and test clocks may hand out ids far
// beyond 32 bits, and a cut handle would miss its clear.
EM_JS(double, quillby_timer_start, (int id, int ms, int repeating), {
  var run = function() { _quillby_timer_fire(id); };
  return repeating ? setInterval(run, ms) : setTimeout(run, ms);
});

EM_JS(void, quillby_timer_clear, (double handle), {
  clearTimeout(handle);
  clearInterval(handle);
});

EM_JS(double, quillby_now, (), { return performance.now(); });

EM_JS(int, quillby_date_ms_ago, (double ms), {
  var d = new Date(Date.now() - ms);
  return d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
});

EM_JS(int, quillby_minute_of_day_ms_ago, (double ms), {
  var d = new Date(Date.now() - ms);
  return d.getHours() * 60 + d.getMinutes();
});

EM_JS(double, quillby_random, (), { return Math.random(); });

// One media query list for the page's life; it follows the setting by itself.
// A hidden page (minimised, or covered where that is known) shows no motion,
// and its timers would only do work for nobody.
EM_JS(int, quillby_reduced_motion, (), {
  var query = Module.quillbyMotion || (Module.quillbyMotion = window.matchMedia('(prefers-reduced-motion: reduce)'));
  return query.matches || document.hidden ? 1 : 0;
});

namespace quillby {

namespace {

struct WebTimer {
  std::function<void()> callback;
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
  if (size == -2) return Failure{StoreProblem::unreadable};
  if (size < 0) return std::optional<std::string>();
  std::string text(static_cast<std::size_t>(size), '\0');
  quillby_store_take(text.data());
  return std::optional<std::string>(std::move(text));
}

Result<void, StoreProblem> WebStore::setItem(std::string_view key, std::string_view value) {
  const int result = quillby_store_set(key.data(), static_cast<int>(key.size()), value.data(),
                                       static_cast<int>(value.size()));
  if (result == 1) return {};
  return Failure{result == 2 ? StoreProblem::full : StoreProblem::refused};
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

CivilDate WebClock::today() { return dateMsAgo(0); }

CivilDate WebClock::dateMsAgo(double ms) {
  const int packed = quillby_date_ms_ago(ms);
  return {.year = packed / 10000, .month = packed / 100 % 100, .day = packed % 100};
}

int WebClock::minuteOfDayMsAgo(double ms) { return quillby_minute_of_day_ms_ago(ms); }

double WebRandom::next() { return quillby_random(); }

bool WebMotionPreference::reduced() { return quillby_reduced_motion() != 0; }

Host& webHost() {
  static WebStore store;
  static WebTimers timers;
  static WebClock clock;
  static WebRandom random;
  static WebNotifier notifier;
  static WebMotionPreference motion;
  static WebShellLink shell;
  // Shown by the native program, the page leaves its cues to it.
  static WebAudioOutput webAudio;
  static ShellAudioOutput audio(shell, webAudio);
  static WebFiles files;
  static WebWallClock wallClock;
  static Host host{store, timers, clock, clock, random, audio, notifier, motion, shell, files, wallClock};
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
