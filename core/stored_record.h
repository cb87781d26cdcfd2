// One stored record as its owner keeps it. Every owner of a stored record
// follows the same rules, so they live here once:
// - the entry is read, and a failed read is remembered;
// - text that does not read as the owner's kind of record (it does not
//   parse, or parses to the wrong shape) counts as unreadable just the same,
//   and is kept whole until the user decides what becomes of it;
// - while either stands the entry is never written, since what runs in
//   memory started from the defaults and would replace the user's own;
// - only a newly stored entry (an import, a restore), the user's word on the
//   unreadable record, or the user's own choice lifts that hold;
// - the empty text means no entry, as no entry reads the same.
// What a record's text holds (its key, its members, how it reads, writes and
// which values it accepts) is its format's business: a small type beside
// the record, given to StoredRecord.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "core/json.h"
#include "host/key_value_store.h"

namespace quillby {

// Why a write did not reach the store.
enum class EntryWriteProblem {
  // The entry could not be read, so it is left as the store holds it.
  unread,
  // The store refused the write; the entry is as it was.
  refused,
};

// Whether a stored text is of the owner's kind; any text is, where none is
// given.
using EntryShape = bool (*)(std::string_view text);

// The shape of the JSON entries: an object. What a member of such an object
// holds is the owner's own business, and never loses the whole record.
bool isJsonObjectText(std::string_view text);

// The shape of the formats whose entries are JSON objects.
struct JsonObjectFormat {
  static bool shape(std::string_view text) { return isJsonObjectText(text); }
};

// The stored text as a JSON object, or none where it is not one.
std::optional<json::Value> storedObject(std::string_view text);

// A stored member that is a whole JSON number from `least` to `most`, as the
// program itself writes counts and minutes; none for anything else (missing,
// text, null, fractional or out of range).
std::optional<int> storedWhole(const json::Value* member, double least, double most);

// The entry's text, or none where there is none; the empty text is none.
std::optional<std::string> entryText(const ItemRead& read);

// What holds the record's writes back, and its key: the part every owner
// shows alike, whatever its record.
class PersistentEntry {
 public:
  std::string_view key() const { return m_key; }
  // Whether a failed read stands, so that nothing is written.
  bool unread() const { return m_unread; }
  // The stored text that could not be read as the owner's record, whole, as
  // long as it stands in the store.
  const std::optional<std::string>& damaged() const { return m_damaged; }
  // Whether anything holds back the entry's writes.
  bool heldBack() const { return m_unread || m_damaged.has_value(); }

 protected:
  PersistentEntry(KeyValueStore& store, std::string_view key, EntryShape shape)
      : m_store(store), m_key(key), m_shape(shape) {}

  // The entry's text; none where there is no entry, the empty text, the read
  // failed, or the text is not of the entry's shape. A failed read and an
  // unreadable text are remembered until they are taken over.
  std::optional<std::string> readText();
  // Writes the text unless a failed read or an unreadable text stands.
  Result<void, EntryWriteProblem> writeText(std::string_view text);

  // What the owner holds stands for the entry again. `whole`: the entry was
  // just stored by an import or a restore, or the user gave their word on
  // the record that could not be read. `failedRead`: a choice of the user's
  // own replaces an entry that could not be read at all, while an unreadable
  // text waits for the user's word on that record.
  enum class Taken { whole, failedRead };
  void takeOver(Taken what);

 private:
  KeyValueStore& m_store;
  std::string m_key;
  EntryShape m_shape;
  bool m_unread = false;
  std::optional<std::string> m_damaged;
};

// How the user's word on an unreadable record starts it afresh.
enum class Afresh {
  // The record in memory is stored in the unreadable one's place.
  asShown,
  // The record goes back to its defaults and the entry is emptied, which
  // stands for them.
  emptied,
};

// A record and its stored entry. `Format` says what the entry holds:
//   using Value = …;                        the record in memory
//   static constexpr std::string_view kKey; its key in the store
//   static bool shape(std::string_view);    whether a text is of its kind
//   Value none() const;                     the record where there is none
//   Value read(std::string_view) const;     the record a text of its kind holds
//   std::string write(const Value&) const;  the text that stores it
// The entry is read as the record is made.
template <typename Format>
class StoredRecord : public PersistentEntry {
 public:
  using Value = typename Format::Value;

  explicit StoredRecord(KeyValueStore& store, Format format = {})
      : PersistentEntry(store, Format::kKey, &Format::shape), m_format(std::move(format)) {
    const std::optional<std::string> text = readText();
    m_found = text.has_value();
    m_value = text ? m_format.read(*text) : m_format.none();
  }

  const Value& value() const { return m_value; }
  // Whether the read found a record of the entry's kind.
  bool found() const { return m_found; }
  const Format& format() const { return m_format; }

  // The record as it stands, stored unless something holds it back.
  Result<void, EntryWriteProblem> write() { return writeText(m_format.write(m_value)); }
  // The owner's change: the record in memory, stored unless held back.
  Result<void, EntryWriteProblem> set(Value next) {
    m_value = std::move(next);
    return write();
  }
  // The user's own choice: it also replaces an entry that could not be read
  // at all, but never an unreadable text, which waits for the user's word.
  Result<void, EntryWriteProblem> choose(Value next) {
    stand(std::move(next), Taken::failedRead);
    return write();
  }

  // A newly stored entry (an import or a restore) taken over as a start
  // would read it, without writing it again: the entry already holds it.
  void replace(Value stored) { stand(std::move(stored), Taken::whole); }
  // The same from the stored text; the empty text is no record.
  void replace(std::string_view text) { replace(text.empty() ? m_format.none() : m_format.read(text)); }

  // The user's word on a record that could not be read.
  Result<void, EntryWriteProblem> startAfresh(Afresh how) {
    if (how == Afresh::asShown) {
      stand(std::move(m_value), Taken::whole);
      return write();
    }
    stand(m_format.none(), Taken::whole);
    return writeText("");
  }

 private:
  void stand(Value value, Taken what) {
    m_value = std::move(value);
    takeOver(what);
  }

  Format m_format;
  Value m_value;
  bool m_found = false;
};

}  // namespace quillby
