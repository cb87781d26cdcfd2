// The store as the screen's owners see it: every write passes through, and a
// write that changes what an entry holds is reported once it has succeeded.
// A refused write is never dropped: its text is kept until a later write of
// the entry succeeds, and written again when asked. Writes may be held for
// the length of an event and then written together, all or nothing.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/records_journal.h"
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
  StoreProblem refusal() const { return m_refusal; }
  // Writes every refused entry again, all or nothing; true once all are
  // stored.
  bool storeAgain() {
    std::vector<StoredEntry> group;
    for (const auto& [key, value] : m_unstored) group.push_back({key, value});
    writeGroup(group);
    return allStored();
  }
  // Writes every entry again, whether or not the store took it before: for
  // when the store said it took writes that never reached its disk. A
  // refusal is kept and reported as any other.
  Result<void, StoreProblem> writeAllAgain() {
    std::vector<StoredEntry> entries;
    for (const auto& [key, known] : m_known) {
      if (key == kReplacingKey) continue;
      const auto unstored = m_unstored.find(key);
      const std::string text = unstored != m_unstored.end() ? unstored->second : known.value_or(std::string());
      // No entry is written as the empty text, which reads as none.
      if (!text.empty()) entries.push_back({key, text});
    }
    auto rewritten = rewriteEntries(m_inner, entries);
    if (!rewritten) {
      refused(entries, rewritten.error());
      return rewritten;
    }
    stored(entries);
    return {};
  }
  // From now until release(), writes are only kept, and reads see them.
  void hold() { m_holding = true; }
  // Writes what was held: several entries all or nothing.
  void release() {
    if (!m_holding) return;
    m_holding = false;
    writeGroup(std::exchange(m_held, {}));
  }
  // Forgets a refused text that must not be written after all.
  void forgetUnstored(std::string_view key, std::string_view value) override {
    auto it = m_unstored.find(std::string(key));
    if (it != m_unstored.end() && it->second == value) m_unstored.erase(it);
  }
  // How many writes so far changed what their entry held.
  int changes() const { return m_changes; }

  ItemRead getItem(std::string_view key) override {
    for (const StoredEntry& e : m_held) {
      if (e.key == key) return std::optional<std::string>(e.text);
    }
    // A refused write is the entry as it should be: EXPORT and the backups
    // take it so.
    if (const auto unstored = m_unstored.find(std::string(key)); unstored != m_unstored.end()) {
      return std::optional<std::string>(unstored->second);
    }
    // What this page read or wrote last, rather than WebKit's copy, which
    // takes back the writes its storage process failed to commit: read
    // while writes fail, it would hand EXPORT, the backups and the writes
    // made again afterwards the texts from before.
    if (const auto known = m_known.find(std::string(key)); known != m_known.end()) return known->second;
    ItemRead read = m_inner.getItem(key);
    if (read) m_known[std::string(key)] = *read;
    return read;
  }

  Result<void, StoreProblem> setItem(std::string_view key, std::string_view value) override {
    if (m_holding) {
      for (StoredEntry& e : m_held) {
        if (e.key == key) {
          e.text = std::string(value);
          return {};
        }
      }
      m_held.push_back({std::string(key), std::string(value)});
      return {};
    }
    return writeOne(key, value);
  }

 private:
  Result<void, StoreProblem> writeOne(std::string_view key, std::string_view value) {
    auto known = knownEntry(std::string(key));
    if (auto written = m_inner.setItem(key, value); !written) {
      refused({{std::string(key), std::string(value)}}, written.error());
      return written;
    }
    m_unstored.erase(std::string(key));
    const bool changed = known->second != value;
    known->second = std::string(value);
    if (changed) {
      ++m_changes;
      if (m_onChange) m_onChange();
    }
    return {};
  }

  // One entry is written as it is; several under the journal.
  void writeGroup(const std::vector<StoredEntry>& group) {
    if (group.empty()) return;
    if (group.size() == 1) {
      // A refused text is kept in m_unstored, and the refusal reported.
      (void)writeOne(group[0].key, group[0].text);
      return;
    }
    for (const StoredEntry& e : group) knownEntry(e.key);
    if (const auto replaced = replaceEntries(m_inner, group); !replaced) {
      refused(group, replaced.error());
      return;
    }
    stored(group);
  }
  std::map<std::string, std::optional<std::string>>::iterator knownEntry(const std::string& key) {
    auto known = m_known.find(key);
    if (known != m_known.end()) return known;
    // Only a first write to a key that was never read costs a read.
    const ItemRead before = m_inner.getItem(key);
    return m_known.emplace(key, before.valueOr(std::nullopt)).first;
  }
  void refused(const std::vector<StoredEntry>& group, StoreProblem why) {
    for (const StoredEntry& e : group) m_unstored[e.key] = e.text;
    m_refusal = why;
    if (m_onRefusal) m_onRefusal();
  }
  void stored(const std::vector<StoredEntry>& group) {
    bool changed = false;
    for (const StoredEntry& e : group) {
      m_unstored.erase(e.key);
      auto known = knownEntry(e.key);
      if (known->second != e.text) {
        changed = true;
        ++m_changes;
      }
      known->second = e.text;
    }
    if (changed && m_onChange) m_onChange();
  }

  KeyValueStore& m_inner;
  std::function<void()> m_onChange;
  std::function<void()> m_onRefusal;
  int m_changes = 0;
  StoreProblem m_refusal = StoreProblem::refused;
  // The latest refused text of each entry not stored since.
  std::map<std::string, std::string> m_unstored;
  bool m_holding = false;
  std::vector<StoredEntry> m_held;
  // The text each key is known to hold; no value where there is no entry.
  std::map<std::string, std::optional<std::string>> m_known;
};

}  // namespace quillby::ui
