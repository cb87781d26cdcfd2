// The host services over the browser: localStorage, setInterval/setTimeout,
// performance.now, Date, Math.random, the reduced-motion media query, Web
// Audio, the Notification API and the WebKit message handler of the native
// program.
#pragma once

#include "host/host.h"

namespace quillby {

class WebStore final : public KeyValueStore {
 public:
  ItemRead getItem(std::string_view key) override;
  Result<void, StoreProblem> setItem(std::string_view key, std::string_view value) override;
};

class WebTimers final : public Timers {
 public:
  TimerId startRepeating(std::function<void()> callback, int periodMs) override;
  TimerId startOneShot(std::function<void()> callback, int delayMs) override;
  void cancel(TimerId id) override;
};

class WebClock final : public MonotonicClock, public LocalCalendar {
 public:
  double nowMs() override;
  CivilDate today() override;
  CivilDate dateMsAgo(double ms) override;
  int minuteOfDayMsAgo(double ms) override;
};

class WebRandom final : public RandomSource {
 public:
  double next() override;
};

class WebNotifier final : public Notifier {
 public:
  bool pageHasFocus() override;
  Result<void, NoticeProblem> show(std::string_view title, std::string_view body) override;
};

class WebMotionPreference final : public MotionPreference {
 public:
  bool reduced() override;
};

// Messages to and from the native program through a WebKit script message
// handler; in a browser without one, nothing is sent and nothing arrives.
class WebShellLink final : public ShellLink {
 public:
  Result<void, LinkProblem> send(std::string_view type, std::string_view body) override;
  Subscription receive(std::string type, Receiver receiver) override;
};

class WebFiles final : public FileExchange {
 public:
  Result<void, SaveProblem> save(std::string_view suggestedName, std::string_view text) override;
  void choose(std::size_t maxBytes, std::function<void(ChosenFile)> onChosen) override;
};

class WebWallClock final : public WallClock {
 public:
  double unixMs() override;
};

// The services of the page, alive as long as the module.
Host& webHost();

}  // namespace quillby
