// A small JSON reader and writer whose output matches what JavaScript's
// JSON.parse followed by JSON.stringify gives for the same text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillby::json {

// Values nest to any depth that fits in memory: copying, destroying, reading
// and writing all walk the tree with a stack on the heap rather than by
// recursion, since the UI script's own stack is small.
class Value {
 public:
  enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

  Value() = default;
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  static Value boolean(bool b);
  static Value number(double n);
  static Value string(std::string s);
  static Value array();
  static Value object();

  Kind kind() const { return m_kind; }
  bool isNull() const { return m_kind == Kind::null; }
  bool isBoolean() const { return m_kind == Kind::boolean; }
  bool isNumber() const { return m_kind == Kind::number; }
  bool isString() const { return m_kind == Kind::string; }
  bool isArray() const { return m_kind == Kind::array; }
  bool isObject() const { return m_kind == Kind::object; }

  // Each accessor expects the matching kind; the others give a neutral value.
  bool asBoolean() const { return m_kind == Kind::boolean && m_bool; }
  double asNumber() const { return m_kind == Kind::number ? m_number : 0.0; }
  const std::string& asString() const { return m_string; }

  // Arrays and objects: the number of elements or members.
  std::size_t size() const;
  const Value& at(std::size_t i) const;
  void push(Value v);

  // Objects. Members keep JavaScript's property order: keys that are array
  // indices come first in ascending order, the others in insertion order.
  // Setting an existing key replaces its value where it stands. Looking up,
  // adding and replacing take constant time on average, so building or
  // reading an object of n members takes time in proportion to n.
  const std::string& keyAt(std::size_t i) const;
  const Value* find(std::string_view key) const;
  void set(std::string key, Value v);
  // Removes the member; false when there was none.
  bool erase(std::string_view key);

 private:
  struct Member;
  friend class Reader;

  std::size_t findPosition(std::string_view key) const;
  void appendNamed(std::string key, Value v);
  void rebuildTable();
  void copyShallow(const Value& other);

  Kind m_kind = Kind::null;
  bool m_bool = false;
  double m_number = 0;
  std::string m_string;
  // Elements of an array (with empty keys) or members of an object.
  std::vector<Member> m_members;
  // Objects: the members that are array indices come first, sorted.
  std::size_t m_indexCount = 0;
  // Objects with many other members: an open-addressing hash table of their
  // positions after the index members, plus one; 0 marks a free slot.
  std::vector<std::uint32_t> m_table;
};

struct Value::Member {
  std::string key;
  Value value;
};

inline std::size_t Value::size() const { return m_members.size(); }
inline const Value& Value::at(std::size_t i) const { return m_members[i].value; }
inline const std::string& Value::keyAt(std::size_t i) const { return m_members[i].key; }

// Reads one JSON text (RFC 8259, as strict as JSON.parse); nothing when the
// text is not JSON. Strings are held as UTF-8, where a lone surrogate (from
// an escape, or from text carried over from UTF-16) keeps its three-byte form
// and a surrogate pair becomes one four-byte code point.
std::optional<Value> parse(std::string_view text);

// Whether text that is not JSON breaks off early: nothing in it is wrong
// until the text runs out, as in a file that was cut short.
bool endsEarly(std::string_view text);

// Writes a value without whitespace, as JSON.stringify does.
std::string stringify(const Value& value);

}  // namespace quillby::json
