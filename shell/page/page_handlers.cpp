/*
 * Maps each message type to at most one handler, in a table that the subscriptions reach through
 * weak pointers. Registering stores the handler under a new id and returns a subscription with the
 * same id, which dispatch never needs but which decides at the end whether the entry is still that
 * subscription's to erase.
 */
#include "shell/page/page_handlers.h"

#include <utility>

namespace quillby {

struct PageHandlers::Table {
  struct Entry {
    std::uint64_t id = 0;
    Handler handler;
  };
  std::map<std::string, Entry, std::less<>> byType;
  std::uint64_t lastId = 0;
};

PageHandlers::Subscription::Subscription(Subscription&& other) noexcept
    : m_table(std::move(other.m_table)), m_type(std::move(other.m_type)), m_id(std::exchange(other.m_id, 0)) {}

PageHandlers::Subscription& PageHandlers::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // When a subscription is reassigned from on() for its own type, the new handler is already
    // stored, say as id 2, so ending id 1 leaves it in place.
    end();
    m_table = std::move(other.m_table);
    m_type = std::move(other.m_type);
    m_id = std::exchange(other.m_id, 0);
  }
  return *this;
}

PageHandlers::Subscription::~Subscription() { end(); }

void PageHandlers::Subscription::end() {
  const std::shared_ptr<Table> table = m_table.lock();
  m_table.reset();
  const std::uint64_t id = std::exchange(m_id, 0);
  if (!table || id == 0) return;
  auto it = table->byType.find(m_type);
  if (it != table->byType.end() && it->second.id == id) table->byType.erase(it);
}

PageHandlers::PageHandlers() : m_table(std::make_shared<Table>()) {}

PageHandlers::Subscription PageHandlers::on(std::string type, Handler handler) {
  // Counting starts at 1, which leaves 0 to mean a subscription that holds nothing.
  const std::uint64_t id = ++m_table->lastId;
  m_table->byType[type] = Table::Entry{.id = id, .handler = std::move(handler)};
  return Subscription(m_table, std::move(type), id);
}

bool PageHandlers::dispatch(std::string_view type, const PageMessage& message) const {
  auto it = m_table->byType.find(type);
  if (it == m_table->byType.end()) return false;
  // The handler may replace or end itself, so it runs from a copy.
  const Handler handler = it->second.handler;
  handler(message);
  return true;
}

}  // namespace quillby
