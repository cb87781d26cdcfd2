// Number text over the C library, for native builds.
#include "core/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillby {

double numberFromText(std::string_view text) {
  // strtod rounds correctly and gives the infinities for numbers past the
  // double range, as JavaScript does.
  const std::string digits(text);
  return std::strtod(digits.c_str(), nullptr);
}

std::string numberText(double n) {
  if (std::isnan(n)) return "NaN";
  if (n == 0) return "0";
  if (n < 0) return "-" + numberText(-n);
  if (std::isinf(n)) return "Infinity";

  // The fewest significant digits that read back as the same double.
  char buf[40];
  int precision = 1;
  for (; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, n);
    if (std::strtod(buf, nullptr) == n) break;
  }
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // Laid out by ECMAScript's Number::toString: point is the position of the
  // decimal point relative to the digits, k the number of digits.
  const int k = static_cast<int>(digits.size());
  const int point = exponent + 1;
  std::string out;
  if (k <= point && point <= 21) {
    out = digits + std::string(static_cast<std::size_t>(point - k), '0');
  } else if (0 < point && point <= 21) {
    out = digits.substr(0, static_cast<std::size_t>(point)) + "." +
          digits.substr(static_cast<std::size_t>(point));
  } else if (-6 < point && point <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else {
    const int e = point - 1;
    out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += e < 0 ? "e-" : "e+";
    out += std::to_string(e < 0 ? -e : e);
  }
  return out;
}

}  // namespace quillby
