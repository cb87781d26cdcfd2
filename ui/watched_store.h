// The store as the screen's owners see it: every write passes through, and a
// write that changes what an entry holds is reported once it has succeeded.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "host/key_value_store.h"

namespace quillby::ui {

class WatchedStore final : public KeyValueStore {
 public:
  explicit WatchedStore(KeyValueStore& inner) : m_inner(inner) {}

  void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
  // How many writes so far changed what their entry held.
  int changes() const { return m_changes; }

  ItemRead getItem(std::string_view key) override {
    ItemRead read = m_inner.getItem(key);
    if (!read.failed) m_known[std::string(key)] = read.value;
    return read;
  }

  bool setItem(std::string_view key, std::string_view value) override {
    auto known = m_known.find(std::string(key));
    if (known == m_known.end()) {
      // Only a first write to a key that was never read costs a read.
      const ItemRead before = m_inner.getItem(key);
      known = m_known.emplace(std::string(key), before.failed ? std::nullopt : before.value).first;
    }
    if (!m_inner.setItem(key, value)) return false;
    const bool changed = known->second != value;
    known->second = std::string(value);
    if (changed) {
      ++m_changes;
      if (m_onChange) m_onChange();
    }
    return true;
  }

 private:
  KeyValueStore& m_inner;
  std::function<void()> m_onChange;
  int m_changes = 0;
  // The text each key is known to hold; no value where there is no entry.
  std::map<std::string, std::optional<std::string>> m_known;
};

}  // namespace quillby::ui
