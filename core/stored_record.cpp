/*
 * Reads and writes one store entry for its owner and keeps the two conditions that block a write:
 * a failed read and text of the wrong shape. readText sets both afresh, writeText checks them
 * before it touches the store, and takeOver lifts them.
 */
#include "core/stored_record.h"

#include <cmath>

namespace quillby {

bool isJsonObjectText(std::string_view text) { return storedObject(text).has_value(); }

std::optional<json::Value> storedObject(std::string_view text) {
  std::optional<json::Value> value = json::parse(text);
  if (!value || !value->isObject()) return std::nullopt;
  return value;
}

std::optional<int> storedWhole(const json::Value* member, double least, double most) {
  if (!member || !member->isNumber()) return std::nullopt;
  const double v = member->asNumber();
  // The negated range test also turns away NaN, which fails both comparisons. With a range of 5 to
  // 120, 25 passes, while 25.5 and 121 give none.
  if (!(v >= least && v <= most) || std::floor(v) != v) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<std::string> entryText(const ItemRead& read) {
  if (!read || !*read || (*read)->empty()) return std::nullopt;
  return *read;
}

std::optional<std::string> PersistentEntry::readText() {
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

Result<void, EntryWriteProblem> PersistentEntry::writeText(std::string_view text) {
  if (heldBack()) return Failure{EntryWriteProblem::unread};
  if (!m_store.setItem(m_key, text)) return Failure{EntryWriteProblem::refused};
  return {};
}

void PersistentEntry::takeOver(Taken what) {
  m_unread = false;
  // After failedRead a damaged text still stands, so writeText goes on refusing.
  if (what == Taken::whole) m_damaged.reset();
}

}  // namespace quillby
