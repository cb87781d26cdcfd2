// Numbers as text, the way JavaScript reads and writes them, so that what the
// native build stores and shows is what the page would.
#pragma once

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

// Both come in two builds, picked when the program is linked: over the C
// library (number_text.cpp) natively, and over the browser's own Number in
// the WebAssembly build (number_text_web.cpp), which is exact by definition
// and spares the script the C library's float formatting and parsing.

}  // namespace quillby
