// Reading the page's messages field by field.
#include "shell/page/page_message.h"

namespace quillby {

// For an object body, JavaScriptCore gives a missing property as an undefined value, not as null.
// The typed readers below therefore test both the pointer and the type.
GObjectPtr<JSCValue> PageMessage::value(const char* name) const {
  if (!m_body || !jsc_value_is_object(m_body)) return {};
  return GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(m_body, name));
}

std::optional<std::string> PageMessage::string(const char* name) const {
  GObjectPtr<JSCValue> found = value(name);
  if (!found || !jsc_value_is_string(found.get())) return std::nullopt;
  g_autofree char* text = jsc_value_to_string(found.get());
  return text ? std::optional<std::string>(text) : std::nullopt;
}

// NaN and the infinities are numbers in JavaScript and pass this check, so the range is the
// caller's to test.
std::optional<double> PageMessage::number(const char* name) const {
  GObjectPtr<JSCValue> found = value(name);
  if (!found || !jsc_value_is_number(found.get())) return std::nullopt;
  return jsc_value_to_double(found.get());
}

std::optional<bool> PageMessage::boolean(const char* name) const {
  GObjectPtr<JSCValue> found = value(name);
  if (!found || !jsc_value_is_boolean(found.get())) return std::nullopt;
  return jsc_value_to_boolean(found.get()) != FALSE;
}

// A value that JSON cannot express, such as undefined, gives an empty string.
std::string PageMessage::json() const {
  g_autofree char* text = m_body ? jsc_value_to_json(m_body, 0) : nullptr;
  return text ? text : "";
}

std::string PageMessage::jsonExcerpt() const {
  std::string text = json();
  if (text.size() <= kLogExcerptBytes) return text;
  // Taken before the cut, so a 5000-byte body still ends in "(5000 bytes)". If a three-byte
  // character starts at byte 199, the loop steps back from 200 to 199 and drops it whole.
  const std::size_t length = text.size();
  // Cut before a UTF-8 continuation byte, never inside a character.
  std::size_t cut = kLogExcerptBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text + "... (" + std::to_string(length) + " bytes)";
}

}  // namespace quillby
