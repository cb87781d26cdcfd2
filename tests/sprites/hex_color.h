// Checks the colour notation every sprite uses: "#" and six lower-case
// hexadecimal digits.
#pragma once

#include <string_view>

namespace quillby {

inline bool isHexColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return false;
  for (char ch : text.substr(1)) {
    const bool digit = ch >= '0' && ch <= '9';
    const bool lowerHex = ch >= 'a' && ch <= 'f';
    if (!digit && !lowerHex) return false;
  }
  return true;
}

}  // namespace quillby
