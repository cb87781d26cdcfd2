/*
 * A page message is evaluated in a real JavaScript context and its log excerpt is compared with
 * one built by hand, for a message that fits and two that must be cut.
 */
#include "shell/page/page_link.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "shell/base/glib_ptr.h"

namespace quillby {
namespace {

TEST(PageLink, ALogExcerptOfAMessageStaysShort) {
  const struct {
    const char* name;
    const char* script;
    std::string excerpt;
  } cases[] = {
      {"a short message whole", R"(({"phase":"focus"}))", R"({"phase":"focus"})"},
      {"a long array cut", "new Array(2000000).fill(1)",
       [] {
         // Two million ones, 1999999 commas and two brackets make the 4000001 bytes reported.
         std::string s = "[";
         while (s.size() < kLogExcerptBytes) s += "1,";
         return s.substr(0, kLogExcerptBytes) + "... (4000001 bytes)";
       }()},
      {"a long text cut before a character", "({\"x\":\"\\u00e9\".repeat(300)})",
       [] {
         // The cut must not split a two-byte character. The full size is 6 + 300 * 2 + 2 = 608
         // bytes.
         std::string s = "{\"x\":\"";
         while (s.size() + 2 <= kLogExcerptBytes) s += "\xc3\xa9";
         return s + "... (608 bytes)";
       }()},
  };
  GObjectPtr<JSCContext> context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GObjectPtr<JSCValue> body = GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context.get(), c.script, -1));
    const std::string excerpt = PageMessage(body.get()).jsonExcerpt();
    EXPECT_EQ(excerpt, c.excerpt);
    // The 30 bytes leave room for the ending that gives the full size.
    EXPECT_LE(excerpt.size(), kLogExcerptBytes + 30);
  }
}

}  // namespace
}  // namespace quillby
