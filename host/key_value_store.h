// The persistent key-value store the UI layer keeps its entries in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quillby {

// Why the store did not do what it was asked.
enum class StoreProblem {
  // A read failed.
  unreadable,
  // A write was refused, for a reason the store does not tell.
  refused,
  // A write was refused because the store's room is full.
  full,
};

// What a read gave: the stored text, or none where there is no entry.
using ItemRead = Result<std::optional<std::string>, StoreProblem>;

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  virtual ItemRead getItem(std::string_view key) = 0;
  // On a refusal the stored entries are as they were.
  virtual Result<void, StoreProblem> setItem(std::string_view key, std::string_view value) = 0;
  // A store that keeps refused writes to try them again forgets this one,
  // where it still holds this text: it must not be written after all.
  virtual void forgetUnstored(std::string_view key, std::string_view value) {
    (void)key;
    (void)value;
  }
};

}  // namespace quillby
