/*
 * Works out whether the user is away from idle times and reports each change through a callback.
 * One class picks an idle source by trying its candidates in order and keeps the first that
 * answers, forwarding later questions and watches to it. The other asks a source once per new
 * threshold, then either relies on the source's own callbacks or asks again by timer. Each answer
 * sets the delay to the next question. Callbacks hold weak pointers, so one that arrives after its
 * owner is gone does nothing.
 */
#include "core/away_watch.h"

#include <algorithm>
#include <cmath>

namespace quillby {

FirstAnsweringSource::FirstAnsweringSource(std::vector<std::unique_ptr<IdleSource>> candidates)
    : m_candidates(std::move(candidates)), m_self(std::make_shared<FirstAnsweringSource*>(this)) {}

// Empty means undecided: no candidate has answered yet, but some are left to try.
std::optional<bool> FirstAnsweringSource::available() const {
  if (m_found) return true;
  if (m_index >= m_candidates.size()) return false;
  return std::nullopt;
}

IdleSource* FirstAnsweringSource::current() const {
  return m_index < m_candidates.size() ? m_candidates[m_index].get() : nullptr;
}

void FirstAnsweringSource::probe(std::function<void(bool)> done) {
  if (const std::optional<bool> known = available()) {
    done(*known);
    return;
  }
  ask([done = std::move(done)](std::optional<double> idleMs) { done(idleMs.has_value()); });
}

void FirstAnsweringSource::ask(Answer answer) { tryFrom(m_index, std::move(answer)); }

void FirstAnsweringSource::tryFrom(std::size_t index, Answer answer) {
  m_index = index;
  IdleSource* source = current();
  if (!source) {
    answer(std::nullopt);
    return;
  }
  // The weak pointer expires with this object, and a reply after that is dropped without calling
  // `answer`.
  std::weak_ptr<FirstAnsweringSource*> self = m_self;
  source->ask([self, index, answer = std::move(answer)](std::optional<double> idleMs) {
    const auto alive = self.lock();
    if (!alive) return;
    FirstAnsweringSource* me = *alive;
    if (idleMs) {
      me->m_found = true;
      answer(idleMs);
    } else if (me->m_found) {
      // The source in use missed one answer; it stays in use.
      answer(std::nullopt);
    } else {
      // With two silent candidates the index goes 0, 1, 2; at 2 there is no source, so the caller
      // gets an empty answer and available() turns false.
      me->tryFrom(index + 1, answer);
    }
  });
}

bool FirstAnsweringSource::watches() const {
  IdleSource* source = current();
  return m_found && source && source->watches();
}

void FirstAnsweringSource::watchIdle(double ms, Fired fired) {
  if (watches()) current()->watchIdle(ms, std::move(fired));
}

void FirstAnsweringSource::watchActive(Fired fired) {
  if (watches()) current()->watchActive(std::move(fired));
}

void FirstAnsweringSource::stopWatching() {
  if (IdleSource* source = current()) source->stopWatching();
}

AwayWatch::AwayWatch(IdleSource& source, Timers& timers, std::function<void(bool, double)> onChange)
    : m_source(source), m_timers(timers), m_onChange(std::move(onChange)) {}

// The source and the timers are held by reference, so both must outlive this watch.
AwayWatch::~AwayWatch() {
  m_timers.cancel(m_next);
  m_source.stopWatching();
}

// The weak pointer expires when watch() replaces m_turn or this object is destroyed, so the
// wrapped method never runs for an earlier threshold.
template <typename F>
auto AwayWatch::guarded(F f) {
  std::weak_ptr<int> turn = m_turn;
  const int at = *m_turn;
  return [this, turn, at, f](auto... args) {
    const auto alive = turn.lock();
    if (alive && *alive == at) (this->*f)(args...);
  };
}

void AwayWatch::watch(int thresholdMs) {
  // Repeating the current threshold leaves the running watch and its state untouched.
  if (thresholdMs == m_thresholdMs) return;
  // A new turn: the old one's answers and watches are dropped.
  m_turn = std::make_shared<int>(*m_turn + 1);
  m_timers.cancel(m_next);
  m_next = kNoTimer;
  m_source.stopWatching();
  m_thresholdMs = std::max(0, thresholdMs);
  m_lastIdleMs.reset();
  if (m_away) {
    m_away = false;
    if (m_onChange) m_onChange(false, 0);
  }
  if (m_thresholdMs == 0) return;
  ask();
}

void AwayWatch::ask() {
  m_next = kNoTimer;
  m_source.ask(guarded(&AwayWatch::answered));
}

void AwayWatch::answered(std::optional<double> idleMs) {
  if (m_source.watches()) {
    // Asked once at the start: from then on the watches tell.
    if (idleMs && *idleMs >= m_thresholdMs) goAway(*idleMs);
    else m_source.watchIdle(m_thresholdMs, guarded(&AwayWatch::idleFired));
    return;
  }
  if (!idleMs) {
    // No answer this time: try again no sooner than the longest wait.
    askIn(m_away ? kAwayIdleAskMs : kMostIdleAskMs);
    return;
  }
  const double idle = *idleMs;
  // The previous answer is needed because a short threshold can pass again between questions: at
  // 2000 ms, an answer of 2500 after one of 5000 still shows input.
  const std::optional<double> last = m_lastIdleMs;
  m_lastIdleMs = idle;
  if (m_away) {
    // Any input since the last answer brings the idle time down.
    if ((last && idle < *last) || idle < m_thresholdMs) comeBack();
  } else if (idle >= m_thresholdMs) {
    goAway(idle);
  }
  if (m_away) {
    askIn(kAwayIdleAskMs);
  } else {
    // The threshold cannot be passed before the time still missing to it.
    const double missing = std::ceil(m_thresholdMs - idle);
    // For a threshold of 300000, idle 100000 leaves 200000, cut to 60000; idle 290000 waits 10000;
    // idle 299800 leaves 200, raised to 1000.
    askIn(static_cast<int>(std::clamp<double>(missing, kLeastIdleAskMs, kMostIdleAskMs)));
  }
}

// The callback carries no measurement, so the threshold itself is reported as the idle time.
void AwayWatch::idleFired() {
  if (!m_away) goAway(m_thresholdMs);
}

void AwayWatch::activeFired() {
  if (m_away) comeBack();
}

void AwayWatch::askIn(int ms) {
  m_timers.cancel(m_next);
  std::weak_ptr<int> turn = m_turn;
  const int at = *m_turn;
  m_next = m_timers.startOneShot(
      [this, turn, at] {
        const auto alive = turn.lock();
        if (alive && *alive == at) ask();
      },
      ms);
}

void AwayWatch::goAway(double idleMs) {
  m_away = true;
  // This watch fires only once, so it is set anew at each absence.
  if (m_source.watches()) m_source.watchActive(guarded(&AwayWatch::activeFired));
  if (m_onChange) m_onChange(true, idleMs);
}

void AwayWatch::comeBack() {
  m_away = false;
  if (m_onChange) m_onChange(false, 0);
}

}  // namespace quillby
