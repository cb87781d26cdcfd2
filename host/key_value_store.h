// The persistent key-value store the UI layer keeps its entries in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillby {

// What a read gave: the stored text, no entry, or a store that refused.
struct ItemRead {
  bool failed = false;
  std::optional<std::string> value;
};

// Why the latest write was refused, where the store can tell.
enum class StoreRefusal { unknown, full };

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  virtual ItemRead getItem(std::string_view key) = 0;
  // Returns false when the store refused the write; the stored entries are
  // then as they were.
  virtual bool setItem(std::string_view key, std::string_view value) = 0;
  // Why the latest refused write was refused.
  virtual StoreRefusal lastRefusal() const { return StoreRefusal::unknown; }
  // A store that keeps refused writes to try them again forgets this one,
  // where it still holds this text: it must not be written after all.
  virtual void forgetUnstored(std::string_view key, std::string_view value) {
    (void)key;
    (void)value;
  }
};

}  // namespace quillby
