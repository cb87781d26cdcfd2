// One message from the page, read field by field. Apart from the link
// itself, so that what reads a message needs only JavaScriptCore's GLib
// types, not all of WebKit and GTK.
#pragma once

#include <jsc/jsc.h>

#include <cstddef>
#include <optional>
#include <string>

#include "shell/base/glib_ptr.h"

namespace quillby {

inline constexpr std::size_t kLogExcerptBytes = 200;

// The body of one message from the page, read field by field; a field that
// is missing or of another type reads as no value.
class PageMessage {
 public:
  explicit PageMessage(JSCValue* body) : m_body(body) {}

  std::optional<std::string> string(const char* field) const;
  std::optional<double> number(const char* field) const;
  std::optional<bool> boolean(const char* field) const;
  // The whole body as JSON text.
  std::string json() const;
  // The body as JSON text for a log line: at most kLogExcerptBytes of it,
  // then how long it was, so that a huge message never floods the log.
  std::string jsonExcerpt() const;
  // The field's value as it is, or none when it is missing or the body is
  // not an object.
  GObjectPtr<JSCValue> value(const char* field) const;

 private:
  JSCValue* m_body;
};

}  // namespace quillby
