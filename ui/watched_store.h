// The store as the screen's owners see it: every write passes through, and a
// write that changes what an entry holds is reported once it has succeeded.
// A refused write is never dropped: its text is kept until a later write of
// the entry succeeds, and written again when asked.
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
  // Told when a write is refused.
  void setOnRefusal(std::function<void()> onRefusal) { m_onRefusal = std::move(onRefusal); }
  // Whether every write so far is stored.
  bool allStored() const { return m_unstored.empty(); }
  // Why the latest write was refused.
  StoreRefusal refusal() const { return m_refusal; }
  // Writes every refused entry again; true once all are stored.
  bool storeAgain() {
    const auto unstored = m_unstored;
    // Each refusal stays in m_unstored, so the answer below counts them.
    for (const auto& [key, value] : unstored) (void)setItem(key, value);
    return allStored();
  }
  // Forgets a refused text that must not be written after all.
  void forgetUnstored(std::string_view key, std::string_view value) override {
    auto it = m_unstored.find(std::string(key));
    if (it != m_unstored.end() && it->second == value) m_unstored.erase(it);
  }
  // How many writes so far changed what their entry held.
  int changes() const { return m_changes; }

  ItemRead getItem(std::string_view key) override {
    ItemRead read = m_inner.getItem(key);
    if (!read.failed) m_known[std::string(key)] = read.value;
    return read;
  }

  StoreRefusal lastRefusal() const override { return m_refusal; }

  bool setItem(std::string_view key, std::string_view value) override {
    auto known = m_known.find(std::string(key));
    if (known == m_known.end()) {
      // Only a first write to a key that was never read costs a read.
      const ItemRead before = m_inner.getItem(key);
      known = m_known.emplace(std::string(key), before.failed ? std::nullopt : before.value).first;
    }
    if (!m_inner.setItem(key, value)) {
      m_unstored[std::string(key)] = std::string(value);
      m_refusal = m_inner.lastRefusal();
      if (m_onRefusal) m_onRefusal();
      return false;
    }
    m_unstored.erase(std::string(key));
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
  std::function<void()> m_onRefusal;
  int m_changes = 0;
  StoreRefusal m_refusal = StoreRefusal::unknown;
  // The latest refused text of each entry not stored since.
  std::map<std::string, std::string> m_unstored;
  // The text each key is known to hold; no value where there is no entry.
  std::map<std::string, std::optional<std::string>> m_known;
};

}  // namespace quillby::ui
