/*
 * Holds the desktop's notifications back while that is wanted and puts the earlier setting back
 * afterwards. want() stores the wish, and step() picks the move for the current state: a search
 * for a mechanism, then hold(), later release(). These moves end in callbacks that set the next
 * state and mostly call step() again, so a wish that changed midway is picked up then. Where
 * endsWithProgram() is false, a stored record lets restoreLeftOver() undo the change at a later
 * start.
 */
#include "core/quiet_keeper.h"

#include "core/json.h"

namespace quillby {

namespace {

constexpr const char* kMechanism = "mechanism";
constexpr const char* kBefore = "before";
constexpr const char* kSet = "set";

}  // namespace

std::string writeQuietRecord(const QuietRecord& record) {
  json::Value out = json::Value::object();
  out.set(kMechanism, json::Value::string(record.mechanism));
  out.set(kBefore, json::Value::boolean(record.before));
  out.set(kSet, json::Value::boolean(record.set));
  return json::stringify(out);
}

std::optional<QuietRecord> readQuietRecord(std::string_view text) {
  const auto value = json::parse(text);
  if (!value || !value->isObject()) return std::nullopt;
  const json::Value* mechanism = value->find(kMechanism);
  const json::Value* before = value->find(kBefore);
  const json::Value* set = value->find(kSet);
  // A record counts only with all three members of the right type; restoreLeftOver() clears any
  // other.
  if (!mechanism || !mechanism->isString() || !before || !before->isBoolean() || !set || !set->isBoolean()) {
    return std::nullopt;
  }
  return QuietRecord{.mechanism = mechanism->asString(), .before = before->asBoolean(), .set = set->asBoolean()};
}

QuietKeeper::QuietKeeper(std::vector<std::unique_ptr<QuietMechanism>> mechanisms, QuietRecordStore& records)
    : m_mechanisms(std::move(mechanisms)), m_records(records) {}

QuietKeeper::~QuietKeeper() {
  // Dropped first, so that no guarded callback runs on a keeper being destroyed.
  m_alive.reset();
  QuietMechanism* m = mechanism();
  if (!m) return;
  // While reading or recording, the desktop is still unchanged and needs nothing put back; while
  // setting, the write may already have landed, so it is undone too.
  if (m_state == State::held || m_state == State::setting || m_state == State::releasing) {
    m->writeNow(m_record.before);
    if (!m->endsWithProgram()) m_records.clear();
  }
}

// Wraps a callback so that it does nothing once the destructor has dropped m_alive. The capture is
// weak because a shared one would keep the check passing for good.
template <typename F>
auto QuietKeeper::guarded(F f) {
  std::weak_ptr<int> alive = m_alive;
  return [alive, f](auto... args) {
    if (alive.lock()) f(args...);
  };
}

QuietMechanism* QuietKeeper::mechanism() const {
  return m_found && m_index < m_mechanisms.size() ? m_mechanisms[m_index].get() : nullptr;
}

// Nothing until a search has ended; false only after one that found no mechanism.
std::optional<bool> QuietKeeper::available() const {
  if (!m_searched) return std::nullopt;
  return m_found;
}

void QuietKeeper::restoreLeftOver() {
  const std::optional<std::string> text = m_records.load();
  if (!text) return;
  const std::optional<QuietRecord> record = readQuietRecord(*text);
  if (!record) {
    m_records.clear();
    return;
  }
  for (auto& candidate : m_mechanisms) {
    if (candidate->name() != record->mechanism) continue;
    QuietMechanism* m = candidate.get();
    // This state makes step() wait, so a want() arriving meanwhile is only stored, and acted on
    // when the callback steps.
    m_state = State::releasing;
    m->read(guarded([this, m, record = *record](std::optional<bool> quiet) {
      if (!quiet) {
        // Not there now (its daemon not started yet): the record waits for
        // a later start.
        m_state = State::idle;
        step();
      } else if (*quiet == record.set) {
        // With before false and set true, a reading of true leads here and writes false; a reading
        // of false leaves the desktop alone.
        m->write(record.before, guarded([this](bool) {
          m_records.clear();
          m_state = State::idle;
          step();
        }));
      } else {
        // Changed since by the user, who wins.
        m_records.clear();
        m_state = State::idle;
        step();
      }
    }));
    return;
  }
}

void QuietKeeper::want(bool quiet) {
  m_wanted = quiet;
  step();
}

void QuietKeeper::step() {
  switch (m_state) {
    case State::idle:
      if (!m_wanted) return;
      if (!m_found) {
        if (!m_searched) {
          m_state = State::finding;
          find(0);
        }
        return;
      }
      hold();
      return;
    case State::held:
      if (!m_wanted) release();
      return;
    case State::leftAlone:
      // Staying here until the wish ends keeps the user's choice from being overridden within the
      // same focus.
      if (!m_wanted) m_state = State::idle;
      return;
    default:
      // A step under way steps again when it ends.
      return;
  }
}

void QuietKeeper::find(std::size_t index) {
  if (index >= m_mechanisms.size()) {
    m_searched = true;
    m_state = State::idle;
    if (m_onAvailable) m_onAvailable(false);
    return;
  }
  // The first mechanism whose read gives a value is taken; one that gives nothing passes the
  // search to the next index.
  m_mechanisms[index]->read(guarded([this, index](std::optional<bool> quiet) {
    if (!quiet) {
      find(index + 1);
      return;
    }
    m_index = index;
    m_found = true;
    m_searched = true;
    m_state = State::idle;
    mechanism()->watch(guarded([this](bool q) { changedOutside(q); }));
    if (m_onAvailable) m_onAvailable(true);
    step();
  }));
}

void QuietKeeper::hold() {
  QuietMechanism* m = mechanism();
  m_state = State::reading;
  m->read(guarded([this, m](std::optional<bool> quiet) {
    if (!quiet || *quiet) {
      // Quiet already by the user's own hand, or gone: nothing of it is
      // Quillby's to put back.
      m_state = State::leftAlone;
      step();
      return;
    }
    m_record = {.mechanism = std::string(m->name()), .before = false, .set = true};
    auto set = [this, m] {
      m_state = State::setting;
      m->write(true, guarded([this, m](bool ok) {
        if (!ok) {
          if (!m->endsWithProgram()) m_records.clear();
          m_state = State::leftAlone;
        } else {
          m_state = State::held;
        }
        // If want(false) came during the write, this releases at once.
        step();
      }));
    };
    if (m->endsWithProgram()) {
      set();
      return;
    }
    // The record first: without it on disk the desktop is not changed.
    m_state = State::recording;
    m_records.save(writeQuietRecord(m_record), guarded([this, set](bool ok) {
      if (!ok) {
        m_state = State::leftAlone;
        step();
        return;
      }
      set();
    }));
  }));
}

void QuietKeeper::release() {
  QuietMechanism* m = mechanism();
  m_state = State::releasing;
  auto done = guarded([this, m](bool) {
    if (!m->endsWithProgram()) m_records.clear();
    m_state = State::idle;
    step();
  });
  if (m->endsWithProgram()) {
    // hold() goes on only after reading false, so false is the earlier value and no record is
    // needed.
    m->write(false, done);
    return;
  }
  m->read(guarded([this, m, done](std::optional<bool> quiet) {
    if (quiet && *quiet == m_record.set) {
      m->write(m_record.before, done);
    } else {
      // The user changed it meanwhile, and wins.
      done(true);
    }
  }));
}

void QuietKeeper::changedOutside(bool quiet) {
  // A report equal to m_record.set, which is true after hold(), changes nothing, so the hold goes
  // on.
  if (m_state != State::held || quiet == m_record.set) return;
  // The user changed the setting during the focus: theirs stands, and
  // nothing is put back over it.
  if (!mechanism()->endsWithProgram()) m_records.clear();
  m_state = State::leftAlone;
}

}  // namespace quillby
