// A store whose process is killed after a number of writes, for tests of
// what a kill leaves: the writes before reach the disk, later ones are taken
// and lost.
#pragma once

#include <string_view>

#include "host/fake/memory_store.h"
#include "host/key_value_store.h"

namespace quillby {

class KilledStore final : public KeyValueStore {
 public:
  // A negative count keeps every write until kill() is called.
  KilledStore(MemoryStore& disk, int writesKept) : m_disk(disk), m_writesLeft(writesKept) {}
  ItemRead getItem(std::string_view key) override { return m_disk.getItem(key); }
  Result<void, StoreProblem> setItem(std::string_view key, std::string_view value) override {
    if (m_writesLeft == 0) return {};
    --m_writesLeft;
    return m_disk.setItem(key, value);
  }
  void kill(int writesKept) { m_writesLeft = writesKept; }
  bool killed() const { return m_writesLeft == 0; }

 private:
  MemoryStore& m_disk;
  int m_writesLeft;
};

}  // namespace quillby
