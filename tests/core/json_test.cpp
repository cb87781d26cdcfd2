#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillby::json {
namespace {

TEST(JsonNumber, WritesShortestRoundTripLikeJavaScript) {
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
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatNumber(c.value), c.text);
  }
}

TEST(JsonParse, RejectsWhatJsonParseRejects) {
  const char* bad[] = {"",       "{",      "{'a':1}", "[1,]",   "01",     "1.",
                       ".5",     "+1",     "NaN",     "\"a\tb\"", "{\"a\"}", "tru",
                       "[1] x",  "\"\\x\"", "{\"a\":1,}", "-",   "1e",     "\"\\u12\""};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse(text).has_value());
  }
}

TEST(JsonParse, NestingBeyondTheLimitIsRejectedNotACrash) {
  EXPECT_FALSE(parse(std::string(100000, '[')).has_value());
  EXPECT_FALSE(parse(std::string(5000, '[') + std::string(5000, ']')).has_value());
}

TEST(JsonRoundTrip, MatchesJsonStringifyOfJsonParse) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {" { \"b\" : 1 , \"a\" : [ true , false , null ] } ", R"({"b":1,"a":[true,false,null]})"},
      {R"({"a":1,"a":2,"b":3})", R"({"a":2,"b":3})"},
      {R"({"x":1,"2":2,"1":1,"01":0})", R"({"1":1,"2":2,"x":1,"01":0})"},
      {R"({"n":1.0,"m":1e2,"k":-0,"big":1e400})", R"({"n":1,"m":100,"k":0,"big":null})"},
      {R"("\u00e9\/\"\\\b\f\n\r\t\u0001")", R"("é/\"\\\b\f\n\r\t\u0001")"},
      {R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
      {R"("\ud800x")", R"("\ud800x")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto v = parse(c.in);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(stringify(*v), c.out);
  }
}

}  // namespace
}  // namespace quillby::json
