// What a redraw costs: the DOM operations and the calls into the page for a
// full first render, for one countdown tick and for showing each tab, and how
// long the diff takes natively (median over many runs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/fake/fake_host.h"
#include "ui/app.h"
#include "ui/cat_stage.h"
#include "ui/fake/fake_dom.h"

namespace {

using namespace quillby;
using namespace quillby::ui;

struct Screen : FakeHost {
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
  // Ticks of one focus, which runs out after 1500 of them. The clock runs
  // up to just before each tick untimed, so the cat's frame steps in between
  // are not counted.
  Figures tick;
  std::vector<double> tickTimes;
  for (int i = 0; i < 1000; ++i) {
    s.clock.advance(999);
    const int ops = s.dom.ops(), calls = s.dom.applies();
    const auto t0 = std::chrono::steady_clock::now();
    s.clock.advance(1);
    tickTimes.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    tick = {s.dom.ops() - ops, s.dom.applies() - calls};
  }
  std::sort(tickTimes.begin(), tickTimes.end());
  const double tickMicros = tickTimes[tickTimes.size() / 2];

  // The cat stage alone, stepping frames in each state: what one frame step
  // sends to the page, on average over many steps.
  struct StageFigures {
    const char* state;
    double ops = 0;
    double calls = 0;
  };
  std::vector<StageFigures> stages;
  for (const char* state : {"idle", "sleep", "hunt", "annoyed"}) {
    ManualClock clock;
    SequenceRandom random{{0.3, 0.7, 0.1, 0.9}};
    FixedMotionPreference motion;
    FakeDom dom;
    Renderer renderer(dom);
    CatStage stage({clock, clock, random, motion}, {.state = catStateFromWord(state)});
    renderer.render(Element("div").child(stage.mount()));
    constexpr int kSteps = 600;
    const int ops = dom.ops(), calls = dom.applies();
    // Drawn as the page would be, after every wake of the stage's timer.
    for (int i = 0; i < kSteps * framePeriodMs(catStateFromWord(state)); ++i) {
      clock.advance(1);
      renderer.renderComponents();
    }
    stages.push_back({state, double(dom.ops() - ops) / kSteps, double(dom.applies() - calls) / kSteps});
  }

  // Showing a tab from the TIMER tab, which is shown again between runs. The
  // room holds all eight pieces and the heat map a full log.
  struct TabShow {
    const char* name;
    const char* key;
    Figures figures;
    double micros = 0;
  };
  TabShow shows[] = {{"show ROOM (all pieces)", "2", {}, 0}, {"show HISTORY (84 days)", "3", {}, 0}};
  for (TabShow& show : shows) {
    Screen t;
    std::string log;
    for (int d = 1; d <= 28; ++d) log += std::string(log.empty() ? "" : ",") + "\"2026-02-" + (d < 10 ? "0" : "") +
                                          std::to_string(d) + "\":" + std::to_string(d % 5);
    t.store.put("quillby-care", "{\"treats\":3,\"sessionLog\":{" + log + "}}");
    t.store.put("quillby-stats", "{\"streak\":0,\"best\":0,\"totalSessions\":100}");
    t.app = std::make_unique<App>(t.host, t.dom);
    t.clock.advance(0);
    show.micros = medianMicros(kRuns / 4, [&] {
      const int ops = t.dom.ops(), calls = t.dom.applies();
      t.app->onKey(show.key);
      show.figures = {t.dom.ops() - ops, t.dom.applies() - calls};
      t.app->onKey("1");
    });
  }

  std::printf("Redraw (native, median of %d)   DOM ops   calls into the page   time\n", kRuns);
  std::printf("first render (app created)     %7d   %19d   %6.1f us\n", first.ops, first.calls, firstMicros);
  std::printf("countdown tick (median of 1000) %7d   %19d   %6.1f us\n", tick.ops, tick.calls, tickMicros);
  for (const TabShow& show : shows) {
    std::printf("%-31s %7d   %19d   %6.1f us (with the way back)\n", show.name, show.figures.ops, show.figures.calls,
                show.micros);
  }
  std::printf(
      "\nCat stage, per frame step (mean of 600; the marks' steps, the glides and the mouse's moves included)\n");
  std::printf("state      DOM ops   calls into the page\n");
  for (const auto& f : stages) std::printf("%-8s %9.2f %21.2f\n", f.state, f.ops, f.calls);
  return 0;
}
