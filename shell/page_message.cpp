// Reading the page's messages field by field.
#include "shell/page_message.h"

namespace quillby {

// Empty only when there is no body or it isn't an object. A missing property comes back as a
// JavaScript undefined, which the type checks in the readers below turn away.
GObjectPtr<JSCValue> PageMessage::value(const char* name) const {
  if (!m_body || !jsc_value_is_object(m_body)) return {};
  // The getter hands over a new reference, so it is adopted, not retained again.
  return GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(m_body, name));
}

// Nothing is converted: a field holding 5 gives none, not "5".
std::optional<std::string> PageMessage::string(const char* name) const {
  GObjectPtr<JSCValue> found = value(name);
  if (!found || !jsc_value_is_string(found.get())) return std::nullopt;
  g_autofree char* text = jsc_value_to_string(found.get());
  return text ? std::optional<std::string>(text) : std::nullopt;
}

// NaN and the infinities are numbers too and pass through.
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

// An empty string, which is not valid JSON, means no body or no serialized text.
std::string PageMessage::json() const {
  g_autofree char* text = m_body ? jsc_value_to_json(m_body, 0) : nullptr;
  return text ? text : "";
}

}  // namespace quillby
