// Holds the desktop's other notifications back while a focus runs, and puts
// the desktop's own setting back afterwards as it was. The desktop is never
// left quiet by accident: before a change, what it was and what it became
// are recorded, so that a start after a crash puts it back; and a user who
// changes the setting meanwhile wins over the older value.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillby {

// One desktop's way of keeping notifications quiet.
class QuietMechanism {
 public:
  using Read = std::function<void(std::optional<bool> quiet)>;
  using Done = std::function<void(bool ok)>;

  virtual ~QuietMechanism() = default;
  // The name the record keeps, to find the mechanism again after a crash.
  virtual std::string_view name() const = 0;
  // Whether the desktop is quiet now; nothing when this mechanism is not
  // there. Later or at once; never after the mechanism is gone.
  virtual void read(Read read) = 0;
  virtual void write(bool quiet, Done done) = 0;
  // The same, finished before it returns, for the program's last moments.
  virtual void writeNow(bool quiet) = 0;
  // A quiet that ends by itself with this program (an inhibition the server
  // lifts when the program's connection closes) needs no record.
  virtual bool endsWithProgram() const { return false; }
  // Calls `changed` whenever the setting changes, by whoever.
  virtual void watch(std::function<void(bool quiet)> changed) { (void)changed; }
};

// What Quillby changed, kept on disk while it holds the change.
struct QuietRecord {
  std::string mechanism;
  bool before = false;  // the desktop's own state
  bool set = true;      // what Quillby made it

  friend bool operator==(const QuietRecord&, const QuietRecord&) = default;
};
std::string writeQuietRecord(const QuietRecord& record);
std::optional<QuietRecord> readQuietRecord(std::string_view text);

// Where the record lives.
class QuietRecordStore {
 public:
  virtual ~QuietRecordStore() = default;
  virtual std::optional<std::string> load() = 0;
  // Stored for good (or not) when `done` runs.
  virtual void save(std::string text, std::function<void(bool ok)> done) = 0;
  virtual void clear() = 0;
};

class QuietKeeper {
 public:
  // The mechanisms in the order they are tried; the first that answers a
  // read is used for good.
  QuietKeeper(std::vector<std::unique_ptr<QuietMechanism>> mechanisms, QuietRecordStore& records);
  // The desktop put back as it was, at once, if Quillby still holds it.
  ~QuietKeeper();
  QuietKeeper(const QuietKeeper&) = delete;
  QuietKeeper& operator=(const QuietKeeper&) = delete;

  // A record left by a start that ended without putting the desktop back:
  // put back, unless the user has changed it since. Run before anything
  // else.
  void restoreLeftOver();
  // Whether the desktop should be quiet now: while a focus runs.
  void want(bool quiet);
  // Whether Quillby holds the desktop quiet at this moment.
  bool holding() const { return m_state == State::held; }
  // Whether the desktop may be quiet by Quillby's hand at this moment: from
  // the focus's start, while the change is still on its way, until the
  // write that puts it back is answered, so that a notice sent around a
  // focus's start or end is not lost to it.
  bool mayBeQuiet() const { return m_state != State::idle && m_state != State::leftAlone; }
  // After the first want(true), whether any mechanism answered.
  std::optional<bool> available() const;
  void setOnAvailable(std::function<void(bool)> onAvailable) { m_onAvailable = std::move(onAvailable); }

 private:
  enum class State { idle, finding, reading, recording, setting, held, releasing, leftAlone };
  void find(std::size_t index);
  void step();
  void hold();
  void release();
  void changedOutside(bool quiet);
  QuietMechanism* mechanism() const;
  template <typename F>
  auto guarded(F f);

  std::vector<std::unique_ptr<QuietMechanism>> m_mechanisms;
  QuietRecordStore& m_records;
  std::size_t m_index = 0;
  bool m_found = false;
  bool m_searched = false;
  bool m_wanted = false;
  State m_state = State::idle;
  QuietRecord m_record;
  std::function<void(bool)> m_onAvailable;
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace quillby
