// Numbers written and read as JavaScript writes and reads them.
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillby {
namespace {

// The notation switches at the edges shown: 1e20 is written out in full and 1e21 takes an
// exponent, 0.000001 stays plain and 1e-7 does not. Negative zero loses its sign.
TEST(NumberText, WritesShortestRoundTripLikeJavaScript) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {42, "42"},
      {-7, "-7"},
      {0.1 + 0.2, "0.30000000000000004"},
      {25.2, "25.2"},
      {66.93499999999999, "66.93499999999999"},
      {74.3, "74.3"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::nan(""), "NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberText(c.value), c.text);
  }
}

// Overflow keeps its sign and is not an error, and 1e-999 underflows to 0. The largest finite
// double must still read as itself, not as infinity.
TEST(NumberText, ReadsPastTheDoubleRangeAsInfinity) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1e999", std::numeric_limits<double>::infinity()},
      {"-1e999", -std::numeric_limits<double>::infinity()},
      {"1e-999", 0},
      {"0.30000000000000004", 0.1 + 0.2},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Equality is exact, with no tolerance, so a result one bit off fails.
    EXPECT_EQ(numberFromText(c.text), c.value);
  }
}

}  // namespace
}  // namespace quillby
