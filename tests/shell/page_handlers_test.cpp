// Which handler hears a message of the page, and for how long.
#include "shell/page/page_handlers.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/base/glib_ptr.h"

namespace quillby {
namespace {

// The handlers made by hearing capture this, so a Fixture has to stay where it was built: a copy
// or a move would leave them writing to the old heard. body is made from context and so declared
// after it.
struct Fixture {
  GObjectPtr<JSCContext> context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
  GObjectPtr<JSCValue> body = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(context.get(), "{}"));
  std::vector<std::string> heard;
  PageHandlers handlers;

  PageHandlers::Handler hearing(std::string who) {
    return [this, who = std::move(who)](const PageMessage&) { heard.push_back(who); };
  }
  // Gives back what dispatch returns, which the tests read as whether some handler heard the type.
  bool send(const char* type) { return handlers.dispatch(type, PageMessage(body.get())); }
};

TEST(PageHandlers, ASubscriptionHoldsItsHandlerForItsLife) {
  const struct {
    const char* name;
    // The hold belongs to the caller's loop, so it is still in force when act returns and heard is
    // compared.
    void (*act)(Fixture& f, std::optional<PageHandlers::Subscription>& held);
    std::vector<std::string> heard;
  } cases[] = {
      {"held, it hears its type only",
       [](Fixture& f, auto& held) {
         held = f.handlers.on("quit", f.hearing("quitter"));
         EXPECT_FALSE(f.send("status"));
         EXPECT_TRUE(f.send("quit"));
       },
       {"quitter"}},
      {"gone, it hears nothing",
       [](Fixture& f, auto& held) {
         held = f.handlers.on("quit", f.hearing("quitter"));
         held.reset();
         EXPECT_FALSE(f.send("quit"));
       },
       {}},
      {"moved, the hold goes with it",
       [](Fixture& f, auto& held) {
         PageHandlers::Subscription first = f.handlers.on("quit", f.hearing("quitter"));
         // Ownership moves on from first, so the end of emptied, built from the moved-from first,
         // must not drop the handler.
         held = std::move(first);
         { PageHandlers::Subscription emptied = std::move(first); }
         EXPECT_TRUE(f.send("quit"));
       },
       {"quitter"}},
      {"replaced, the earlier's end leaves the later",
       [](Fixture& f, auto& held) {
         {
           // earlier ends at the closing brace, after later took over "quit". An end that dropped
           // whatever is registered for the type would silence later too.
           PageHandlers::Subscription earlier = f.handlers.on("quit", f.hearing("earlier"));
           held = f.handlers.on("quit", f.hearing("later"));
         }
         EXPECT_TRUE(f.send("quit"));
       },
       {"later"}},
      {"assigned over, the earlier hold ends",
       [](Fixture& f, auto& held) {
         held = f.handlers.on("quit", f.hearing("quitter"));
         *held = f.handlers.on("status", f.hearing("watcher"));
         EXPECT_FALSE(f.send("quit"));
         EXPECT_TRUE(f.send("status"));
       },
       {"watcher"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // Declared after f, so it ends first, while the handlers it belongs to still exist.
    std::optional<PageHandlers::Subscription> held;
    c.act(f, held);
    EXPECT_EQ(f.heard, c.heard);
  }
}

TEST(PageHandlers, AHandlerMayEndItselfWhileItRuns) {
  Fixture f;
  PageHandlers::Subscription self;
  int calls = 0;
  // The assignment drops the handler being run, so the count comes first and nothing captured is
  // used afterwards. The second send then finds no handler, and calls stays at 1.
  self = f.handlers.on("quit", [&](const PageMessage&) {
    ++calls;
    self = PageHandlers::Subscription();
  });
  EXPECT_TRUE(f.send("quit"));
  EXPECT_FALSE(f.send("quit"));
  EXPECT_EQ(calls, 1);
}

TEST(PageHandlers, ASubscriptionMayOutliveTheHandlers) {
  auto handlers = std::make_unique<PageHandlers>();
  PageHandlers::Subscription held = handlers->on("quit", [](const PageMessage&) {});
  // From here held refers to handlers that are gone. Getting past its end without a crash is the
  // whole test.
  handlers.reset();
  // Its end finds nothing to drop.
  held = PageHandlers::Subscription();
  SUCCEED();
}

}  // namespace
}  // namespace quillby
