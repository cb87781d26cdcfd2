// Number text over the browser's own Number, for the WebAssembly build.
#include "core/number_text.h"

#include <emscripten/emscripten.h>

#include <string>

EM_JS(double, quillby_number_from_text, (const char* text, int length), {
  return Number(UTF8ToString(text, length));
});

// Number::toString never needs more than 25 characters.
EM_JS(int, quillby_number_to_text, (double value, char* out, int size), {
  var text = String(value);
  stringToUTF8(text, out, size);
  return text.length;
});

namespace quillby {

double numberFromText(std::string_view text) {
  return quillby_number_from_text(text.data(), static_cast<int>(text.size()));
}

std::string numberText(double n) {
  char text[32];
  const int length = quillby_number_to_text(n, text, static_cast<int>(sizeof text));
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace quillby
