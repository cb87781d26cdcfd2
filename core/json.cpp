#include "core/json.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/number_text.h"

namespace quillby::json {

namespace {

// An array index in JavaScript's sense: the canonical decimal text of an
// integer from 0 to 2^32 - 2.
std::optional<std::uint32_t> arrayIndex(std::string_view key) {
  if (key.empty() || key.size() > 10) return std::nullopt;
  if (key.size() > 1 && key[0] == '0') return std::nullopt;
  std::uint64_t n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n > 4294967294ULL) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

std::uint32_t hashKey(std::string_view key) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

// Small objects are searched member by member; a table pays off only above
// this many named members.
constexpr std::size_t kTableFrom = 8;

}  // namespace

Value Value::boolean(bool b) {
  Value v;
  v.m_kind = Kind::boolean;
  v.m_bool = b;
  return v;
}

Value Value::number(double n) {
  Value v;
  v.m_kind = Kind::number;
  v.m_number = n;
  return v;
}

Value Value::string(std::string s) {
  Value v;
  v.m_kind = Kind::string;
  v.m_string = std::move(s);
  return v;
}

Value Value::array() {
  Value v;
  v.m_kind = Kind::array;
  return v;
}

Value Value::object() {
  Value v;
  v.m_kind = Kind::object;
  return v;
}

void Value::copyShallow(const Value& other) {
  m_kind = other.m_kind;
  m_bool = other.m_bool;
  m_number = other.m_number;
  m_string = other.m_string;
  m_indexCount = other.m_indexCount;
  m_table = other.m_table;
}

Value::Value(const Value& other) {
  copyShallow(other);
  // Each copied container is filled completely before any of its children
  // is visited, so the pointers on the stack stay valid.
  std::vector<std::pair<const Value*, Value*>> pending{{&other, this}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    to->m_members.reserve(from->m_members.size());
    for (const Member& m : from->m_members) {
      to->m_members.push_back(Member{m.key, Value()});
      to->m_members.back().value.copyShallow(m.value);
    }
    for (std::size_t i = 0; i < from->m_members.size(); ++i) {
      if (!from->m_members[i].value.m_members.empty()) {
        pending.emplace_back(&from->m_members[i].value, &to->m_members[i].value);
      }
    }
  }
}

Value::Value(Value&& other) noexcept
    : m_kind(other.m_kind),
      m_bool(other.m_bool),
      m_number(other.m_number),
      m_string(std::move(other.m_string)),
      m_members(std::move(other.m_members)),
      m_indexCount(other.m_indexCount),
      m_table(std::move(other.m_table)) {
  other.m_members.clear();
  other.m_indexCount = 0;
  other.m_table.clear();
}

Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  // The old contents go through the destructor, which never recurses.
  Value old(std::move(*this));
  m_kind = other.m_kind;
  m_bool = other.m_bool;
  m_number = other.m_number;
  m_string = std::move(other.m_string);
  m_members = std::move(other.m_members);
  m_indexCount = other.m_indexCount;
  m_table = std::move(other.m_table);
  other.m_members.clear();
  other.m_indexCount = 0;
  other.m_table.clear();
  return *this;
}

Value::~Value() {
  // Containers nested in this one are moved onto a list and emptied one at a
  // time, so no destructor ever runs inside a child's destructor deeper than
  // one level.
  auto nested = [](const Value& v) {
    return std::any_of(v.m_members.begin(), v.m_members.end(),
                       [](const Member& m) { return !m.value.m_members.empty(); });
  };
  if (!nested(*this)) return;
  std::vector<Value> pending;
  auto takeChildren = [&pending](Value& v) {
    for (Member& m : v.m_members) {
      if (!m.value.m_members.empty()) pending.push_back(std::move(m.value));
    }
  };
  takeChildren(*this);
  while (!pending.empty()) {
    Value v = std::move(pending.back());
    pending.pop_back();
    takeChildren(v);
  }
}

void Value::push(Value v) { m_members.push_back(Member{std::string(), std::move(v)}); }

std::size_t Value::findPosition(std::string_view key) const {
  const std::size_t none = m_members.size();
  if (auto index = arrayIndex(key)) {
    auto begin = m_members.begin();
    auto end = begin + static_cast<std::ptrdiff_t>(m_indexCount);
    auto it = std::lower_bound(begin, end, *index,
                               [](const Member& m, std::uint32_t n) { return *arrayIndex(m.key) < n; });
    return it != end && it->key == key ? static_cast<std::size_t>(it - begin) : none;
  }
  if (m_table.empty()) {
    for (std::size_t i = m_indexCount; i < m_members.size(); ++i) {
      if (m_members[i].key == key) return i;
    }
    return none;
  }
  const std::size_t mask = m_table.size() - 1;
  for (std::size_t slot = hashKey(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = m_table[slot];
    if (entry == 0) return none;
    const std::size_t at = m_indexCount + entry - 1;
    if (m_members[at].key == key) return at;
  }
}

const Value* Value::find(std::string_view key) const {
  const std::size_t at = findPosition(key);
  return at < m_members.size() ? &m_members[at].value : nullptr;
}

void Value::rebuildTable() {
  const std::size_t named = m_members.size() - m_indexCount;
  m_table.clear();
  if (named < kTableFrom) return;
  std::size_t capacity = 16;
  while (capacity < named * 2) capacity *= 2;
  m_table.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < named; ++i) {
    std::size_t slot = hashKey(m_members[m_indexCount + i].key) & mask;
    while (m_table[slot] != 0) slot = (slot + 1) & mask;
    m_table[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

// Appends a member that is not an array index and not yet present.
void Value::appendNamed(std::string key, Value v) {
  m_members.push_back(Member{std::move(key), std::move(v)});
  const std::size_t named = m_members.size() - m_indexCount;
  if (named < kTableFrom) return;
  if (m_table.size() < named * 2) {
    rebuildTable();
    return;
  }
  const std::size_t mask = m_table.size() - 1;
  std::size_t slot = hashKey(m_members.back().key) & mask;
  while (m_table[slot] != 0) slot = (slot + 1) & mask;
  m_table[slot] = static_cast<std::uint32_t>(named);
}

void Value::set(std::string key, Value v) {
  const std::size_t at = findPosition(key);
  if (at < m_members.size()) {
    m_members[at].value = std::move(v);
    return;
  }
  if (auto index = arrayIndex(key)) {
    // The named members' table counts from the end of the index members, so
    // it stays valid as they grow.
    auto begin = m_members.begin();
    auto pos = std::lower_bound(begin, begin + static_cast<std::ptrdiff_t>(m_indexCount), *index,
                                [](const Member& m, std::uint32_t n) { return *arrayIndex(m.key) < n; });
    m_members.insert(pos, Member{std::move(key), std::move(v)});
    ++m_indexCount;
    return;
  }
  appendNamed(std::move(key), std::move(v));
}

bool Value::erase(std::string_view key) {
  const std::size_t at = findPosition(key);
  if (at >= m_members.size()) return false;
  m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(at));
  if (at < m_indexCount) {
    --m_indexCount;
  } else {
    rebuildTable();
  }
  return true;
}

// ---------------------------------------------------------------- reading

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHighSurrogateTail(const std::string& out) {
  const std::size_t n = out.size();
  return n >= 3 && static_cast<unsigned char>(out[n - 3]) == 0xED &&
         (static_cast<unsigned char>(out[n - 2]) & 0xF0) == 0xA0;
}

void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Appends one UTF-16 code unit or code point. A low surrogate right after a
// high one, whether each came escaped or raw, joins it into one code point,
// as the two code units make one character in JavaScript; a lone surrogate
// keeps its three-byte form.
void appendCodeUnit(std::string& out, unsigned cp) {
  if (cp >= 0xDC00 && cp <= 0xDFFF && isHighSurrogateTail(out)) {
    const std::size_t n = out.size();
    const unsigned high = 0xD000u | ((static_cast<unsigned char>(out[n - 2]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(out[n - 1]) & 0x3Fu);
    out.resize(n - 3);
    appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00));
    return;
  }
  appendUtf8(out, cp);
}

}  // namespace

// Reads with an explicit stack of the containers still open, so the depth of
// nesting costs heap, not call stack.
class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) {}

  // Where reading stopped: after a failed document, the fault's position.
  std::size_t position() const { return m_pos; }

  std::optional<Value> document() {
    struct Open {
      Value container;
      std::string key;  // objects: the key of the member being read
      // Objects: members whose keys are array indices, gathered in the order
      // read and sorted once when the object closes.
      std::vector<Value::Member> indexMembers;
    };
    std::vector<Open> open;
    for (;;) {
      skipSpace();
      Value done;
      const char c = peek();
      if (c == '{' || c == '[') {
        ++m_pos;
        open.push_back(Open{c == '{' ? Value::object() : Value::array(), std::string(), {}});
        skipSpace();
        if (peek() != (c == '{' ? '}' : ']')) {
          if (c == '{' && !memberKey(open.back().key)) return std::nullopt;
          continue;  // read the first element or member value
        }
        ++m_pos;
        done = std::move(open.back().container);
        open.pop_back();
      } else if (!scalar(done)) {
        return std::nullopt;
      }
      // Hand the finished value to the container it belongs to, closing
      // every container that ends right after it.
      for (;;) {
        if (open.empty()) {
          skipSpace();
          if (m_pos != m_text.size()) return std::nullopt;
          return done;
        }
        Open& top = open.back();
        const bool isObject = top.container.isObject();
        if (!isObject) {
          top.container.push(std::move(done));
        } else if (arrayIndex(top.key)) {
          top.indexMembers.push_back(Value::Member{std::move(top.key), std::move(done)});
        } else {
          const std::size_t at = top.container.findPosition(top.key);
          if (at < top.container.m_members.size()) {
            top.container.m_members[at].value = std::move(done);
          } else {
            top.container.appendNamed(std::move(top.key), std::move(done));
          }
        }
        top.key.clear();
        skipSpace();
        if (peek() == ',') {
          ++m_pos;
          if (isObject) {
            skipSpace();
            if (!memberKey(top.key)) return std::nullopt;
          }
          break;
        }
        if (peek() != (isObject ? '}' : ']')) return std::nullopt;
        ++m_pos;
        if (isObject) placeIndexMembers(top.container, std::move(top.indexMembers));
        done = std::move(top.container);
        open.pop_back();
      }
    }
  }

 private:
  // JavaScript puts index keys first in ascending order; a key read twice
  // keeps the last value.
  static void placeIndexMembers(Value& object, std::vector<Value::Member> members) {
    if (members.empty()) return;
    // Sorted by index, then by the order read, as one number each.
    std::vector<std::uint64_t> order(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      order[i] = (std::uint64_t{*arrayIndex(members[i].key)} << 32) | i;
    }
    std::sort(order.begin(), order.end());
    std::vector<Value::Member> unique;
    unique.reserve(members.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i + 1 < order.size() && (order[i + 1] >> 32) == (order[i] >> 32)) continue;
      unique.push_back(std::move(members[order[i] & 0xFFFFFFFFu]));
    }
    object.m_indexCount = unique.size();
    object.m_members.insert(object.m_members.begin(), std::make_move_iterator(unique.begin()),
                            std::make_move_iterator(unique.end()));
  }

  bool atEnd() const { return m_pos >= m_text.size(); }
  char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

  void skipSpace() {
    while (!atEnd()) {
      char c = m_text[m_pos];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++m_pos;
    }
  }

  bool literal(std::string_view word) {
    if (m_text.substr(m_pos, word.size()) != word) {
      // A word cut off by the end of the text counts as read up to the end.
      const std::string_view rest = m_text.substr(m_pos);
      if (word.substr(0, rest.size()) == rest) m_pos = m_text.size();
      return false;
    }
    m_pos += word.size();
    return true;
  }

  // A member's key and the colon after it.
  bool memberKey(std::string& key) {
    if (peek() != '"' || !string(key)) return false;
    skipSpace();
    if (peek() != ':') return false;
    ++m_pos;
    return true;
  }

  bool scalar(Value& out) {
    switch (peek()) {
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = Value::string(std::move(s));
        return true;
      }
      case 't': out = Value::boolean(true); return literal("true");
      case 'f': out = Value::boolean(false); return literal("false");
      case 'n': return literal("null");
      default: return number(out);
    }
  }

  bool number(Value& out) {
    const std::size_t start = m_pos;
    if (peek() == '-') ++m_pos;
    if (peek() == '0') {
      ++m_pos;
    } else if (isDigit(peek())) {
      while (isDigit(peek())) ++m_pos;
    } else {
      return false;
    }
    if (peek() == '.') {
      ++m_pos;
      if (!isDigit(peek())) return false;
      while (isDigit(peek())) ++m_pos;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++m_pos;
      if (peek() == '+' || peek() == '-') ++m_pos;
      if (!isDigit(peek())) return false;
      while (isDigit(peek())) ++m_pos;
    }
    out = Value::number(numberFromText(m_text.substr(start, m_pos - start)));
    return true;
  }

  std::optional<unsigned> hex4() {
    if (m_pos + 4 > m_text.size()) {
      m_pos = m_text.size();
      return std::nullopt;
    }
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = m_text[m_pos++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else return std::nullopt;
    }
    return v;
  }

  bool string(std::string& out) {
    ++m_pos;  // '"'
    out.clear();
    for (;;) {
      // Plain bytes are copied a run at a time.
      const std::size_t run = m_pos;
      while (!atEnd()) {
        const auto c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == '"' || c == '\\' || c < 0x20 || c == 0xED) break;
        ++m_pos;
      }
      out.append(m_text.data() + run, m_pos - run);
      if (atEnd()) return false;
      const auto c = static_cast<unsigned char>(m_text[m_pos++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c == 0xED) {
        // A surrogate carried over raw from UTF-16 text.
        if (m_pos + 2 <= m_text.size() && (static_cast<unsigned char>(m_text[m_pos]) & 0xE0) == 0xA0) {
          const unsigned cp = 0xD000u | ((static_cast<unsigned char>(m_text[m_pos]) & 0x3Fu) << 6) |
                              (static_cast<unsigned char>(m_text[m_pos + 1]) & 0x3Fu);
          m_pos += 2;
          appendCodeUnit(out, cp);
        } else {
          out += static_cast<char>(c);
        }
        continue;
      }
      if (atEnd()) return false;
      const char e = m_text[m_pos++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          auto cp = hex4();
          if (!cp) return false;
          appendCodeUnit(out, *cp);
          break;
        }
        default: return false;
      }
    }
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

std::optional<Value> parse(std::string_view text) { return Reader(text).document(); }

bool endsEarly(std::string_view text) {
  Reader reader(text);
  return !reader.document() && reader.position() >= text.size();
}

// ---------------------------------------------------------------- writing

namespace {

void appendQuoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c != 0xED) continue;
    const char* escape = nullptr;
    switch (c) {
      case '"': escape = "\\\""; break;
      case '\\': escape = "\\\\"; break;
      case '\b': escape = "\\b"; break;
      case '\f': escape = "\\f"; break;
      case '\n': escape = "\\n"; break;
      case '\r': escape = "\\r"; break;
      case '\t': escape = "\\t"; break;
      default: break;
    }
    if (c == 0xED && !(i + 2 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0xA0)) {
      continue;  // an ordinary three-byte character
    }
    out.append(s.data() + run, i - run);
    if (escape) {
      out += escape;
      run = i + 1;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      run = i + 1;
    } else {
      // A lone surrogate, held as three bytes ED A0..BF xx, is escaped as
      // JSON.stringify escapes it.
      const unsigned cp = 0xD000u | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      out += "\\u";
      out += kHex[(cp >> 12) & 0xF];
      out += kHex[(cp >> 8) & 0xF];
      out += kHex[(cp >> 4) & 0xF];
      out += kHex[cp & 0xF];
      i += 2;
      run = i + 1;
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

// Scalars and empty containers.
void writeLeaf(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::null: out += "null"; break;
    case Value::Kind::boolean: out += v.asBoolean() ? "true" : "false"; break;
    // JSON has no form for NaN and the infinities; JSON.stringify writes null.
    case Value::Kind::number: out += std::isfinite(v.asNumber()) ? numberText(v.asNumber()) : "null"; break;
    case Value::Kind::string: appendQuoted(out, v.asString()); break;
    case Value::Kind::array: out += "[]"; break;
    case Value::Kind::object: out += "{}"; break;
  }
}

}  // namespace

std::string stringify(const Value& value) {
  std::string out;
  if (value.size() == 0) {
    writeLeaf(out, value);
    return out;
  }
  // The containers still open, each with the next member to write.
  struct Open {
    const Value* container;
    std::size_t next;
  };
  std::vector<Open> open;
  out += value.isObject() ? '{' : '[';
  open.push_back({&value, 0});
  while (!open.empty()) {
    const Value& container = *open.back().container;
    const std::size_t i = open.back().next;
    if (i == container.size()) {
      out += container.isObject() ? '}' : ']';
      open.pop_back();
      continue;
    }
    ++open.back().next;
    if (i) out += ',';
    if (container.isObject()) {
      appendQuoted(out, container.keyAt(i));
      out += ':';
    }
    const Value& child = container.at(i);
    if (child.size() == 0) {
      writeLeaf(out, child);
    } else {
      out += child.isObject() ? '{' : '[';
      open.push_back({&child, 0});
    }
  }
  return out;
}

}  // namespace quillby::json
