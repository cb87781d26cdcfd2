// The table of receivers behind a shell link, one per message type, each
// ending with its subscription. The browser's link and the tests' fake
// share it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/shell_link.h"

namespace quillby {

class ShellReceivers {
 public:
  Subscription add(std::string type, ShellLink::Receiver receiver) {
    const std::uint64_t id = ++m_lastId;
    (*m_table)[type] = {id, std::move(receiver)};
    // A subscription that outlives the table ends nothing.
    return Subscription([table = std::weak_ptr<Table>(m_table), type = std::move(type), id] {
      const std::shared_ptr<Table> held = table.lock();
      if (!held) return;
      auto it = held->find(type);
      if (it != held->end() && it->second.id == id) held->erase(it);
    });
  }

  // Hands a message to its type's receiver; false when nobody receives it.
  bool deliver(std::string_view type, std::string_view body) const {
    auto it = m_table->find(type);
    if (it == m_table->end()) return false;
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
  using Table = std::map<std::string, Entry, std::less<>>;
  std::shared_ptr<Table> m_table = std::make_shared<Table>();
  std::uint64_t m_lastId = 0;
};

}  // namespace quillby
