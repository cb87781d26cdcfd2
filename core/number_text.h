// Numbers as text, the way JavaScript reads and writes them, so that what the
// native build stores and shows is what the page would.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillby {

// A double as JavaScript's String(n) writes it: the shortest digits that
// read back as the same double ("42", "0.30000000000000004", "1e+21",
// "1e-7"), and "Infinity", "-Infinity", "NaN".
std::string numberText(double n);

// The double nearest to a JSON number's text, infinite past the double
// range, as JavaScript reads it. The text must be a valid JSON number.
double numberFromText(std::string_view text);

// A whole number from 0 up in decimal digits, with leading zeros up to the
// width: "07" for the clock's two digits, "0987" for a date's year. Written
// by hand so that the WebAssembly build needs no printf.
inline std::string zeroPadded(int value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Both come in two builds, picked when the program is linked: over the C
// library (number_text.cpp) natively, and over the browser's own Number in
// the WebAssembly build (number_text_web.cpp), which is exact by definition
// and spares the script the C library's float formatting and parsing.

}  // namespace quillby
