/*
 * Reads and writes one stored entry; a read that fails or gives text of the wrong shape blocks
 * write() until a later read succeeds or the owner takes over.
 */
#include "core/persistent_entry.h"

#include "core/json.h"

namespace quillby {

bool isJsonObjectText(std::string_view text) {
  const auto value = json::parse(text);
  return value && value->isObject();
}

std::optional<std::string> entryText(const ItemRead& read) {
  // A failed read, an absent entry and an empty text all end as none, so only m_unread tells the
  // failure apart.
  if (!read || !*read || (*read)->empty()) return std::nullopt;
  return *read;
}

std::optional<std::string> PersistentEntry::read() {
  const ItemRead read = m_store.getItem(m_key);
  m_unread = !read.ok();
  m_damaged.reset();
  std::optional<std::string> text = entryText(read);
  if (text && m_shape && !m_shape(*text)) {
    m_damaged = std::move(text);
    return std::nullopt;
  }
  return text;
}

Result<void, EntryWriteProblem> PersistentEntry::write(std::string_view text) {
  if (heldBack()) return Failure{EntryWriteProblem::unread};
  if (!m_store.setItem(m_key, text)) return Failure{EntryWriteProblem::refused};
  return {};
}

}  // namespace quillby
