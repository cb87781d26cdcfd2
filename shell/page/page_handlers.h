// Who hears which of the page's messages: one handler a type, each held by
// a subscription that drops it when it goes. Apart from the link, so that it
// needs no view and no display.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "shell/page/page_message.h"

namespace quillby {

class PageHandlers {
  struct Table;

 public:
  using Handler = std::function<void(const PageMessage&)>;

  // A handler's hold on its type of message: while it lives, the handler
  // hears them. Moved, the hold goes with it; destroyed, the handler is
  // dropped, unless a later one has taken its place. It may outlive the
  // handlers.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

   private:
    friend class PageHandlers;
    Subscription(std::weak_ptr<Table> table, std::string type, std::uint64_t id)
        : m_table(std::move(table)), m_type(std::move(type)), m_id(id) {}
    void end();

    std::weak_ptr<Table> m_table;
    std::string m_type;
    std::uint64_t m_id = 0;
  };

  PageHandlers();

  // A later handler of a type replaces an earlier one.
  [[nodiscard]] Subscription on(std::string type, Handler handler);
  // Hands a message to its type's handler; false where none listens.
  bool dispatch(std::string_view type, const PageMessage& message) const;

 private:
  std::shared_ptr<Table> m_table;
};

}  // namespace quillby
