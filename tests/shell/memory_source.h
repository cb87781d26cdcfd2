// A resource source over an in-memory table, for tests; a row can be marked
// unreadable, as a stream that does not decode would be.
#pragma once

#include <map>
#include <set>
#include <string>

#include "shell/ui-bundle/resource_source.h"

namespace quillby {

class MemorySource final : public ResourceSource {
 public:
  MemorySource& add(std::string path, std::string_view text) {
    m_rows[std::move(path)] = Bytes(text.begin(), text.end());
    return *this;
  }
  MemorySource& breakRow(std::string path) {
    m_broken.insert(std::move(path));
    return *this;
  }

  std::optional<Bytes> getResource(std::string_view path) const override {
    const std::string key(path);
    m_asked.push_back(key);
    const auto row = m_rows.find(key);
    if (row == m_rows.end() || m_broken.count(key) != 0) {
      return std::nullopt;
    }
    return row->second;
  }

  const std::vector<std::string>& asked() const { return m_asked; }

 private:
  std::map<std::string, Bytes> m_rows;
  std::set<std::string> m_broken;
  mutable std::vector<std::string> m_asked;
};

inline std::string textOf(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace quillby
