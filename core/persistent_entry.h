// One stored entry as the owner of its record keeps it. Every owner of a
// stored record follows the same rules, so they live here once:
// - the entry is read, and a failed read is remembered;
// - text that does not read as the owner's kind of record (it does not
//   parse, or parses to the wrong shape) counts as unreadable just the same,
//   and is kept whole until the user decides what becomes of it;
// - while either stands the entry is never written, since what runs in
//   memory started from the defaults and would replace the user's own;
// - the empty text means no entry, as no entry reads the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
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

class PersistentEntry {
 public:
  PersistentEntry(KeyValueStore& store, std::string_view key, EntryShape shape = nullptr)
      : m_store(store), m_key(key), m_shape(shape) {}

  std::string_view key() const { return m_key; }

  // The entry's text; none where there is no entry, the empty text, the read
  // failed, or the text is not of the entry's shape. A failed read and an
  // unreadable text are remembered until takeOver().
  std::optional<std::string> read();
  // Whether a failed read stands, so that nothing is written.
  bool unread() const { return m_unread; }
  // The stored text that could not be read as the owner's record, whole, as
  // long as it stands in the store.
  const std::optional<std::string>& damaged() const { return m_damaged; }
  // Whether anything holds back the entry's writes.
  bool heldBack() const { return m_unread || m_damaged.has_value(); }

  // Writes the text unless a failed read or an unreadable text stands.
  Result<void, EntryWriteProblem> write(std::string_view text);

  // The owner's record stands for the entry again (it was just stored whole
  // by an import, or the user replaced it by a choice of their own), so
  // nothing holds back its writes any more.
  void takeOver() {
    m_unread = false;
    m_damaged.reset();
  }
  // A choice of the user's own replaces an entry that could not be read at
  // all; an unreadable text waits for the user's word on that record.
  void takeOverUnread() { m_unread = false; }

 private:
  KeyValueStore& m_store;
  std::string m_key;
  EntryShape m_shape;
  bool m_unread = false;
  std::optional<std::string> m_damaged;
};

// The entry's text, or none where there is none; the empty text is none.
std::optional<std::string> entryText(const ItemRead& read);

}  // namespace quillby
