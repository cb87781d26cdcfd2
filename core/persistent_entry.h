// One stored entry as the owner of its record keeps it. Every owner of a
// stored record follows the same rules, so they live here once:
// - the entry is read, and a failed read is remembered;
// - while a failed read stands the entry is never written, since what runs
//   in memory started from the defaults and would replace the user's own;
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

class PersistentEntry {
 public:
  PersistentEntry(KeyValueStore& store, std::string_view key) : m_store(store), m_key(key) {}

  std::string_view key() const { return m_key; }

  // The entry's text; none where there is no entry, the empty text, or the
  // read failed. A failed read is remembered until takeOver().
  std::optional<std::string> read();
  // Whether a failed read stands, so that nothing is written.
  bool unread() const { return m_unread; }

  // Writes the text unless a failed read stands.
  Result<void, EntryWriteProblem> write(std::string_view text);

  // The owner's record stands for the entry again (it was just stored whole
  // by an import, or the user replaced it by a choice of their own), so a
  // failed read no longer holds back its writes.
  void takeOver() { m_unread = false; }

 private:
  KeyValueStore& m_store;
  std::string m_key;
  bool m_unread = false;
};

// The entry's text, or none where there is none; the empty text is none.
std::optional<std::string> entryText(const ItemRead& read);

}  // namespace quillby
