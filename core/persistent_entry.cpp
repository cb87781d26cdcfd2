/*
 * Reads and writes one stored entry; each read sets afresh whether later writes are held back, and
 * a write before the first read goes to the store.
 */
#include "core/persistent_entry.h"

namespace quillby {

std::optional<std::string> entryText(const ItemRead& read) {
  if (!read || !*read || (*read)->empty()) return std::nullopt;
  return *read;
}

std::optional<std::string> PersistentEntry::read() {
  const ItemRead read = m_store.getItem(m_key);
  m_unread = !read.ok();
  return entryText(read);
}

Result<void, EntryWriteProblem> PersistentEntry::write(std::string_view text) {
  if (m_unread) return Failure{EntryWriteProblem::unread};
  if (!m_store.setItem(m_key, text)) return Failure{EntryWriteProblem::refused};
  return {};
}

}  // namespace quillby
