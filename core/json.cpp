#include "core/json.h"

#include <utility>

namespace quillby::json {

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

void Value::push(Value v) { m_items.push_back(std::move(v)); }

const Value* Value::find(std::string_view key) const {
  for (std::size_t i = 0; i < m_keys.size(); ++i) {
    if (m_keys[i] == key) return &m_items[i];
  }
  return nullptr;
}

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

}  // namespace

void Value::set(std::string key, Value v) {
  for (std::size_t i = 0; i < m_keys.size(); ++i) {
    if (m_keys[i] == key) {
      m_items[i] = std::move(v);
      return;
    }
  }
  std::size_t at = m_keys.size();
  if (auto index = arrayIndex(key)) {
    at = 0;
    while (at < m_keys.size()) {
      auto other = arrayIndex(m_keys[at]);
      if (!other || *other > *index) break;
      ++at;
    }
  }
  m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(at), std::move(key));
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(v));
}

// ---------------------------------------------------------------- reading

namespace {

constexpr int kMaxDepth = 256;

class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) {}

  std::optional<Value> document() {
    skipSpace();
    auto v = value(0);
    if (!v) return std::nullopt;
    skipSpace();
    if (m_pos != m_text.size()) return std::nullopt;
    return v;
  }

 private:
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
    if (m_text.substr(m_pos, word.size()) != word) return false;
    m_pos += word.size();
    return true;
  }

  std::optional<Value> value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    switch (peek()) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': {
        auto s = string();
        if (!s) return std::nullopt;
        return Value::string(std::move(*s));
      }
      case 't': return literal("true") ? std::optional(Value::boolean(true)) : std::nullopt;
      case 'f': return literal("false") ? std::optional(Value::boolean(false)) : std::nullopt;
      case 'n': return literal("null") ? std::optional(Value()) : std::nullopt;
      default: return number();
    }
  }

  std::optional<Value> object(int depth) {
    ++m_pos;  // '{'
    Value obj = Value::object();
    skipSpace();
    if (peek() == '}') {
      ++m_pos;
      return obj;
    }
    for (;;) {
      skipSpace();
      if (peek() != '"') return std::nullopt;
      auto key = string();
      if (!key) return std::nullopt;
      skipSpace();
      if (peek() != ':') return std::nullopt;
      ++m_pos;
      skipSpace();
      auto v = value(depth + 1);
      if (!v) return std::nullopt;
      obj.set(std::move(*key), std::move(*v));
      skipSpace();
      if (peek() == ',') {
        ++m_pos;
        continue;
      }
      if (peek() == '}') {
        ++m_pos;
        return obj;
      }
      return std::nullopt;
    }
  }

  std::optional<Value> array(int depth) {
    ++m_pos;  // '['
    Value arr = Value::array();
    skipSpace();
    if (peek() == ']') {
      ++m_pos;
      return arr;
    }
    for (;;) {
      skipSpace();
      auto v = value(depth + 1);
      if (!v) return std::nullopt;
      arr.push(std::move(*v));
      skipSpace();
      if (peek() == ',') {
        ++m_pos;
        continue;
      }
      if (peek() == ']') {
        ++m_pos;
        return arr;
      }
      return std::nullopt;
    }
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  std::optional<Value> number() {
    const std::size_t start = m_pos;
    if (peek() == '-') ++m_pos;
    if (peek() == '0') {
      ++m_pos;
    } else if (isDigit(peek())) {
      while (isDigit(peek())) ++m_pos;
    } else {
      return std::nullopt;
    }
    if (peek() == '.') {
      ++m_pos;
      if (!isDigit(peek())) return std::nullopt;
      while (isDigit(peek())) ++m_pos;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++m_pos;
      if (peek() == '+' || peek() == '-') ++m_pos;
      if (!isDigit(peek())) return std::nullopt;
      while (isDigit(peek())) ++m_pos;
    }
    return Value::number(numberFromText(m_text.substr(start, m_pos - start)));
  }

  std::optional<unsigned> hex4() {
    if (m_pos + 4 > m_text.size()) return std::nullopt;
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

  // Code points are written as UTF-8; a lone surrogate is kept in the same
  // three-byte form so that writing the string escapes it again.
  static void appendUtf8(std::string& out, unsigned cp) {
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

  std::optional<std::string> string() {
    ++m_pos;  // '"'
    std::string out;
    for (;;) {
      if (atEnd()) return std::nullopt;
      const char c = m_text[m_pos++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (atEnd()) return std::nullopt;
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
          if (!cp) return std::nullopt;
          if (*cp >= 0xD800 && *cp <= 0xDBFF && m_text.substr(m_pos, 2) == "\\u") {
            const std::size_t save = m_pos;
            m_pos += 2;
            auto low = hex4();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
              appendUtf8(out, 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00));
              break;
            }
            m_pos = save;
          }
          appendUtf8(out, *cp);
          break;
        }
        default: return std::nullopt;
      }
    }
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

}  // namespace

std::optional<Value> parse(std::string_view text) { return Reader(text).document(); }

// ---------------------------------------------------------------- writing

std::string quote(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\b': out += "\\b"; continue;
      case '\f': out += "\\f"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      continue;
    }
    // A lone surrogate, held as three bytes ED A0..BF xx, is escaped as
    // JSON.stringify escapes it.
    if (c == 0xED && i + 2 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0xA0) {
      const unsigned cp = 0xD000u | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                          (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      out += "\\u";
      out += kHex[(cp >> 12) & 0xF];
      out += kHex[(cp >> 8) & 0xF];
      out += kHex[(cp >> 4) & 0xF];
      out += kHex[cp & 0xF];
      i += 2;
      continue;
    }
    out += static_cast<char>(c);
  }
  out += '"';
  return out;
}

namespace {

void write(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::null: out += "null"; break;
    case Value::Kind::boolean: out += v.asBoolean() ? "true" : "false"; break;
    case Value::Kind::number: out += formatNumber(v.asNumber()); break;
    case Value::Kind::string: out += quote(v.asString()); break;
    case Value::Kind::array:
      out += '[';
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        write(out, v.at(i));
      }
      out += ']';
      break;
    case Value::Kind::object:
      out += '{';
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        out += quote(v.keyAt(i));
        out += ':';
        write(out, v.at(i));
      }
      out += '}';
      break;
  }
}

}  // namespace

std::string stringify(const Value& value) {
  std::string out;
  write(out, value);
  return out;
}

}  // namespace quillby::json
