// Which of the page's notifications stand on the desktop: the server's
// number for each, which one a later one with the same tag replaces, and
// which wait for the number of the one they replace. Kept apart from WebKit
// and the bus, so that the races between the page and the server can be
// tested; `Held` is what the caller keeps with each, dropped when it goes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillby {

template <typename Held>
class NotificationPlaces {
 public:
  // The caller's own name for one notification.
  using Key = const void*;

  struct Send {
    Key key = nullptr;
    std::uint32_t replacesId = 0;
  };

  // What follows the server's answer to a Notify.
  struct AfterNumber {
    // One that waited for this number may be sent now.
    bool sendWaiting = false;
    // Gone before the server answered: closed on the server, where numbered.
    std::uint32_t closeOnServer = 0;
  };

  struct Closed {
    Held held;
    bool pageKnows = false;
  };

  // The page shows one. A later one with the same tag takes the earlier
  // one's place on the desktop; where the server has not numbered the
  // earlier one yet, the later one waits for that number.
  void show(Key key, std::string tag, Held held) {
    Entry entry{.key = key, .tag = std::move(tag), .held = std::move(held)};
    if (!entry.tag.empty()) {
      const auto earlier = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&entry](const Entry& e) { return e.tag == entry.tag; });
      if (earlier != m_entries.end()) {
        entry.replacesId = earlier->serverId;
        if (earlier->sent && earlier->serverId == 0) entry.waitsFor = earlier->key;
        m_entries.erase(earlier);
      }
    }
    m_entries.push_back(std::move(entry));
  }

  // Those to send to the server now, each once.
  std::vector<Send> takeSendable() {
    std::vector<Send> sends;
    for (Entry& entry : m_entries) {
      if (entry.sent || entry.waitsFor) continue;
      entry.sent = true;
      sends.push_back({.key = entry.key, .replacesId = entry.replacesId});
    }
    return sends;
  }

  // The server numbered `key`, or said 0: it is not shown.
  AfterNumber numbered(Key key, std::uint32_t serverId) {
    const auto entry = find(key);
    if (entry != m_entries.end()) {
      if (serverId == 0) {
        m_entries.erase(entry);
      } else {
        entry->serverId = serverId;
      }
      return {};
    }
    // Gone before the server answered: a later one with the same tag takes
    // its place, or else the page closed it.
    const auto later =
        std::find_if(m_entries.begin(), m_entries.end(), [key](const Entry& e) { return e.waitsFor == key; });
    if (later != m_entries.end()) {
      later->replacesId = serverId;
      later->waitsFor = nullptr;
      return {.sendWaiting = true};
    }
    return {.closeOnServer = serverId};
  }

  // The one shown under the server's number, unless the page closed it.
  Held* standing(std::uint32_t serverId) {
    const auto entry = find(serverId);
    return entry == m_entries.end() || entry->closedByPage ? nullptr : &entry->held;
  }

  // The server closed it: forgotten before the page hears of it.
  std::optional<Closed> closedByServer(std::uint32_t serverId) {
    const auto entry = find(serverId);
    if (entry == m_entries.end()) return std::nullopt;
    Closed closed{.held = std::move(entry->held), .pageKnows = entry->closedByPage};
    m_entries.erase(entry);
    return closed;
  }

  // The page closed it. It stays until forgetClosed, so that one with the
  // same tag shown in the same turn replaces it. True when newly closed.
  bool closedByPage(Key key) {
    const auto entry = find(key);
    if (entry == m_entries.end() || entry->closedByPage) return false;
    entry->closedByPage = true;
    return true;
  }

  // Forgets those the page closed; the numbers to close on the server. One
  // not numbered yet is closed there when its number comes.
  std::vector<std::uint32_t> forgetClosed() {
    std::vector<std::uint32_t> close;
    std::erase_if(m_entries, [&close](const Entry& e) {
      if (!e.closedByPage) return false;
      if (e.serverId != 0) close.push_back(e.serverId);
      return true;
    });
    return close;
  }

  void clear() { m_entries.clear(); }

 private:
  struct Entry {
    Key key = nullptr;
    std::string tag;
    Held held;
    std::uint32_t replacesId = 0;
    // The one it replaces while the server has not numbered it yet.
    Key waitsFor = nullptr;
    std::uint32_t serverId = 0;  // 0 until the server answers
    bool sent = false;
    bool closedByPage = false;
  };

  typename std::vector<Entry>::iterator find(Key key) {
    return std::find_if(m_entries.begin(), m_entries.end(), [key](const Entry& e) { return e.key == key; });
  }
  typename std::vector<Entry>::iterator find(std::uint32_t serverId) {
    if (serverId == 0) return m_entries.end();
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [serverId](const Entry& e) { return e.serverId == serverId; });
  }

  std::vector<Entry> m_entries;
};

}  // namespace quillby
