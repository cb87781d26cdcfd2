/*
 * Holds json::parse, json::stringify and json::Value to what JavaScript's JSON.parse and
 * JSON.stringify do. In the tables of valid text, a row is parsed, the optional is checked before
 * it is dereferenced, and the written text is compared byte for byte with the expected one. Other
 * tests push nesting and member counts very high, or edit a Value in place after reading it.
 * SCOPED_TRACE names the row in a failure message.
 */
#include "core/json.h"

#include <gtest/gtest.h>

namespace quillby::json {
namespace {

TEST(JsonParse, RejectsWhatJsonParseRejects) {
  const char* bad[] = {"",       "{",      "{'a':1}", "[1,]",   "01",     "1.",
                       ".5",     "+1",     "NaN",     "\"a\tb\"", "{\"a\"}", "tru",
                       "[1] x",  "\"\\x\"", "{\"a\":1,}", "-",   "1e",     "\"\\u12\""};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse(text).has_value());
  }
}

TEST(JsonParse, UnclosedNestingIsRejectedNotACrash) {
  EXPECT_FALSE(parse(std::string(100000, '[')).has_value());
  // One closing bracket short: 100,000 are opened and 99,999 closed, so only the outermost array
  // is still open at the end.
  EXPECT_FALSE(parse(std::string(100000, '[') + std::string(99999, ']')).has_value());
  EXPECT_FALSE(parse("{\"a\":" + std::string(100000, '[')).has_value());
}

// Depth costs heap, never call stack: a value as deep as a full store reads,
// copies, writes and goes away without recursion.
TEST(JsonParse, AnyDepthReadsAndWritesBackUnchanged) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"arrays", std::string(300'000, '[') + std::string(300'000, ']')},
      {"objects", [] {
         std::string t;
         for (int i = 0; i < 100'000; ++i) t += "{\"a\":";
         t += "1";
         t += std::string(100'000, '}');
         return t;
       }()},
      {"mixed with siblings", [] {
         std::string t;
         for (int i = 0; i < 100'000; ++i) t += i % 2 ? "{\"k\":0,\"x\":" : "[1,";
         t += "null";
         // Closers go from the deepest level outwards, so i counts down: level 99,999 is odd,
         // opened an object, and is closed first with a brace.
         for (int i = 100'000 - 1; i >= 0; --i) t += i % 2 ? "}" : "]";
         return t;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = parse(c.text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(stringify(*v), c.text);
    Value copy = *v;
    EXPECT_EQ(stringify(copy), c.text);
    // The target already holds an object, so assignment has to replace contents as well as copy.
    // The parsed original is then destroyed before the last comparison, which fails if the copy
    // leans on it.
    Value assigned = Value::object();
    assigned = copy;
    v.reset();
    EXPECT_EQ(stringify(assigned), c.text);
  }
}

// Reading and writing take time in proportion to the text: members are found
// by hash, and array-index keys are sorted once per object.
TEST(JsonObject, ManyMembersKeepJavaScriptOrder) {
  std::string text = "{";
  std::string expectedIndexed;
  std::string expectedNamed;
  constexpr int kMembers = 20'000;
  // Keys go in from 19,999 down to 0, so sorted order and insertion order differ: index keys must
  // come out ascending and first, named keys after them as inserted, which puts "k19999" at
  // position 20,000.
  for (int i = kMembers - 1; i >= 0; --i) {
    if (i != kMembers - 1) text += ',';
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",\"" + std::to_string(i) + "\":" +
            std::to_string(i);
  }
  // Both keys exist already. A repeat replaces the value and adds no member, so the size stays at
  // 40,000.
  text += ",\"k5\":\"again\",\"7\":\"again\"}";
  auto v = parse(text);
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->size(), 2u * kMembers);
  EXPECT_EQ(v->keyAt(0), "0");
  EXPECT_EQ(v->keyAt(kMembers - 1), std::to_string(kMembers - 1));
  EXPECT_EQ(v->keyAt(kMembers), "k" + std::to_string(kMembers - 1));
  EXPECT_EQ(v->find("k5")->asString(), "again");
  EXPECT_EQ(v->find("7")->asString(), "again");
  // at() takes a position, not a key; the two agree here only because index keys 0 to 19,999 are
  // all present and sorted to the front.
  EXPECT_EQ(v->at(7).asString(), "again");

  Value o = *v;
  for (int i = 0; i < kMembers; ++i) o.set("n" + std::to_string(i), Value::number(i));
  EXPECT_EQ(o.size(), 3u * kMembers);
  EXPECT_TRUE(o.erase("k5"));
  EXPECT_FALSE(o.erase("k5"));
  EXPECT_TRUE(o.erase("3"));
  EXPECT_EQ(o.find("k5"), nullptr);
  EXPECT_EQ(o.find("n19999")->asNumber(), 19999);
  EXPECT_EQ(o.find("4")->asNumber(), 4);
  // With "3" erased, "4" had moved up to position 3. Setting "3" again must sort it back among the
  // index keys instead of appending it.
  o.set("3", Value::boolean(true));
  EXPECT_EQ(o.keyAt(3), "3");
  EXPECT_EQ(stringify(*parse(stringify(o))), stringify(o));
}

TEST(JsonString, SurrogatesMatchJavaScript) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"raw lone high then closing quote", "[\"\xED\xA0\x80\"]", R"(["\ud800"])"},
      {"raw lone low", "\"a\xED\xBF\xBF" "b\"", R"("a\udfffb")"},
      {"escaped high, raw low join", "\"\\ud83d\xED\xB8\x80\"", "\"\xF0\x9F\x98\x80\""},
      {"raw high, escaped low join", "\"\xED\xA0\xBD\\ude00\"", "\"\xF0\x9F\x98\x80\""},
      {"escaped pair", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
      {"two highs", R"("\ud800\ud800")", R"("\ud800\ud800")"},
      {"low then high stay apart", R"("\udc00\ud800")", R"("\udc00\ud800")"},
      {"ordinary three-byte characters", "\"\xED\x9F\xBF\xE2\x82\xAC\"", "\"\xED\x9F\xBF\xE2\x82\xAC\""},
      {"lone surrogate as a key", "{\"\xED\xA0\x80\":1}", R"({"\ud800":1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = parse(c.in);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(stringify(*v), c.out);
  }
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
  // Index keys move to the front in number order, but "01" is no index and keeps its place after
  // "x". 1e400 overflows to infinity, which is written as null.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto v = parse(c.in);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(stringify(*v), c.out);
  }
}

TEST(Json, EndsEarlyTellsACutTextFromAWrongOne) {
  const struct {
    const char* text;
    bool early;
  } cases[] = {
      {R"({"a":)", true},   {R"({"a":1)", true},  {R"(["x)", true},   {R"("\u12)", true},
      {R"({"a":nu)", true}, {R"({"a":x})", false}, {R"({"a":1}})", false}, {R"({"a":nux)", false},
      {R"({"a":1})", false},
  };
  // True means more text could still complete it: "nu" may become null, "nux" cannot. A complete
  // text also gives false, so false alone does not mean the text is wrong.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json::endsEarly(c.text), c.early);
  }
}

}  // namespace
}  // namespace quillby::json
