#include "core/persistent_entry.h"

namespace quillby {

std::optional<std::string> entryText(const ItemRead& read) {
  if (read.failed || !read.value || read.value->empty()) return std::nullopt;
  return read.value;
}

std::optional<std::string> PersistentEntry::read() {
  const ItemRead read = m_store.getItem(m_key);
  m_unread = read.failed;
  return entryText(read);
}

Result<void, EntryWriteProblem> PersistentEntry::write(std::string_view text) {
  if (m_unread) return Failure{EntryWriteProblem::unread};
  if (!m_store.setItem(m_key, text)) return Failure{EntryWriteProblem::refused};
  return {};
}

}  // namespace quillby
