// Whether the user is away from the desk: no keyboard or pointer input for a
// given time, learnt from one of the desktop's idle services, which are asked
// sparingly (their own watches where they have them, otherwise a question at
// the earliest moment the answer could have changed).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/timers.h"

namespace quillby {

// How long the session has had no input, as one desktop service tells it.
class IdleSource {
 public:
  using Answer = std::function<void(std::optional<double> idleMs)>;
  using Fired = std::function<void()>;

  virtual ~IdleSource() = default;
  // Asks for the milliseconds since the last input. `answer` runs later or
  // at once, with nothing when the service did not answer. It never runs
  // after the source is gone.
  virtual void ask(Answer answer) = 0;
  // A source with watches calls back by itself, and is not asked on a
  // schedule.
  virtual bool watches() const { return false; }
  // Calls `fired` each time the idle time reaches `ms`, until stopWatching.
  virtual void watchIdle(double ms, Fired fired) { (void)ms, (void)fired; }
  // Calls `fired` once, at the next input.
  virtual void watchActive(Fired fired) { (void)fired; }
  virtual void stopWatching() {}
};

// The first of several sources that answers, in their order, for as long as
// it goes on answering; a source that does not answer is passed over for
// good.
class FirstAnsweringSource : public IdleSource {
 public:
  explicit FirstAnsweringSource(std::vector<std::unique_ptr<IdleSource>> candidates);

  // Finds the source to use, if not yet found: true when one answered.
  void probe(std::function<void(bool available)> done);
  // After a probe, whether any source answered.
  std::optional<bool> available() const;

  void ask(Answer answer) override;
  bool watches() const override;
  void watchIdle(double ms, Fired fired) override;
  void watchActive(Fired fired) override;
  void stopWatching() override;

 private:
  void tryFrom(std::size_t index, Answer answer);
  IdleSource* current() const;

  std::vector<std::unique_ptr<IdleSource>> m_candidates;
  std::size_t m_index = 0;
  bool m_found = false;
  std::shared_ptr<FirstAnsweringSource*> m_self;
};

// How soon to ask again, at most, while the user is at the desk, and how
// often while away.
inline constexpr int kMostIdleAskMs = 60 * 1000;
inline constexpr int kLeastIdleAskMs = 1000;
inline constexpr int kAwayIdleAskMs = 3000;

class AwayWatch {
 public:
  // `onChange` hears an absence, with the milliseconds since the input
  // stopped, and the return.
  AwayWatch(IdleSource& source, Timers& timers, std::function<void(bool away, double idleMs)> onChange);
  ~AwayWatch();
  AwayWatch(const AwayWatch&) = delete;
  AwayWatch& operator=(const AwayWatch&) = delete;

  // Watches for an absence of `thresholdMs`; 0 stops watching. A new
  // threshold starts over, as the user at the desk.
  void watch(int thresholdMs);
  bool away() const { return m_away; }

 private:
  void ask();
  void answered(std::optional<double> idleMs);
  void askIn(int ms);
  void idleFired();
  void activeFired();
  void goAway(double idleMs);
  void comeBack();
  // A callback for the source that does nothing once this watch is over.
  template <typename F>
  auto guarded(F f);

  IdleSource& m_source;
  Timers& m_timers;
  std::function<void(bool, double)> m_onChange;
  int m_thresholdMs = 0;
  bool m_away = false;
  std::optional<double> m_lastIdleMs;
  TimerId m_next = kNoTimer;
  // Raised at each new watch, so that answers to an earlier one are dropped.
  std::shared_ptr<int> m_turn = std::make_shared<int>(0);
};

}  // namespace quillby
