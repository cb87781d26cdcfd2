// An in-memory key-value store for tests, which can be told to fail reads or
// writes.
#pragma once

#include <map>
#include <string>

#include "host/key_value_store.h"

namespace quillby {

class MemoryStore final : public KeyValueStore {
 public:
  ItemRead getItem(std::string_view key) override {
    ++m_reads;
    if (failReads) return Failure{StoreProblem::unreadable};
    auto it = m_items.find(std::string(key));
    if (it == m_items.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }

  Result<void, StoreProblem> setItem(std::string_view key, std::string_view value) override {
    ++m_writeAttempts;
    if (failWrites) return Failure{refusal};
    m_items[std::string(key)] = std::string(value);
    ++m_writes;
    return {};
  }

  // Test helpers that bypass the failure switches and the counters.
  void put(const std::string& key, const std::string& value) { m_items[key] = value; }
  std::optional<std::string> peek(const std::string& key) const {
    auto it = m_items.find(key);
    if (it == m_items.end()) return std::nullopt;
    return it->second;
  }
  int reads() const { return m_reads; }
  int writes() const { return m_writes; }
  int writeAttempts() const { return m_writeAttempts; }

  bool failReads = false;
  bool failWrites = false;
  // What a refused write gives as its reason.
  StoreProblem refusal = StoreProblem::refused;

 private:
  std::map<std::string, std::string> m_items;
  int m_reads = 0;
  int m_writes = 0;
  int m_writeAttempts = 0;
};

}  // namespace quillby
