// The table of receivers behind a shell link, one per message type, each
// ending with its subscription. The browser's link and the tests' fake
// share it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "host/shell_link.h"

namespace quillby {

class ShellReceivers {
 public:
  Subscription add(std::string type, ShellLink::Receiver receiver) {
    const std::uint64_t id = ++m_lastId;
    m_table[type] = {id, std::move(receiver)};
    return Subscription([this, type = std::move(type), id] {
      auto it = m_table.find(type);
      if (it != m_table.end() && it->second.id == id) m_table.erase(it);
    });
  }

  // Hands a message to its type's receiver; false when nobody receives it.
  bool deliver(std::string_view type, std::string_view body) const {
    auto it = m_table.find(type);
    if (it == m_table.end()) return false;
    // The receiver may end or replace itself, so it runs from a copy.
    ShellLink::Receiver receiver = it->second.receiver;
    receiver(body);
    return true;
  }

 private:
  struct Entry {
    std::uint64_t id = 0;
    ShellLink::Receiver receiver;
  };
  std::map<std::string, Entry, std::less<>> m_table;
  std::uint64_t m_lastId = 0;
};

}  // namespace quillby
