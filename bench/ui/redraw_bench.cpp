// What a redraw costs: the DOM operations and the calls into the page for a
// full first render and for one countdown tick, and how long the diff takes
// natively (median over many runs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/fake/manual_clock.h"
#include "host/fake/memory_store.h"
#include "host/fake/recording_audio_output.h"
#include "host/fake/recording_notifier.h"
#include "host/fake/sequence_random.h"
#include "ui/app.h"
#include "ui/fake/fake_dom.h"

namespace {

using namespace quillby;
using namespace quillby::ui;

struct Screen {
  MemoryStore store;
  ManualClock clock{CivilDate{2026, 3, 7}, 10};
  SequenceRandom random;
  RecordingAudioOutput audio;
  RecordingNotifier notifier;
  Host host{store, clock, clock, clock, random, audio, notifier};
  FakeDom dom;
  std::unique_ptr<App> app;
};

struct Figures {
  int ops = 0;
  int calls = 0;
};

template <class Step>
double medianMicros(int runs, Step step) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  constexpr int kRuns = 2000;

  Figures first;
  const double firstMicros = medianMicros(kRuns, [&] {
    Screen s;
    s.app = std::make_unique<App>(s.host, s.dom);
    first = {s.dom.ops(), s.dom.applies()};
  });

  Screen s;
  s.app = std::make_unique<App>(s.host, s.dom);
  s.clock.advance(0);
  s.app->onKey(" ");
  // Ticks of one focus, which runs out after 1500 of them.
  Figures tick;
  const double tickMicros = medianMicros(1000, [&] {
    const int ops = s.dom.ops(), calls = s.dom.applies();
    s.clock.advance(1000);
    tick = {s.dom.ops() - ops, s.dom.applies() - calls};
  });

  std::printf("Redraw (native, median of %d)   DOM ops   calls into the page   time\n", kRuns);
  std::printf("first render (app created)     %7d   %19d   %6.1f us\n", first.ops, first.calls, firstMicros);
  std::printf("countdown tick (median of 1000) %7d   %19d   %6.1f us\n", tick.ops, tick.calls, tickMicros);
  return 0;
}
