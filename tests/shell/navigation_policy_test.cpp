// Where the web view may go.
#include "shell/window/navigation_policy.h"

#include <gtest/gtest.h>

namespace quillby {
namespace {

constexpr const char* kOrigin = "quillby://app";

TEST(NavigationPolicy, ThePageStaysOnItsOwnContentAndSavesWhatItMakes) {
  using K = NavigationKind;
  using S = NavigationStep;
  const struct {
    const char* name;
    K kind;
    const char* uri;
    S step;
  } cases[] = {
      {"the origin itself", K::inView, "quillby://app", S::follow},
      {"the document", K::inView, "quillby://app/index.html", S::follow},
      {"a query", K::inView, "quillby://app?x=1", S::follow},
      {"a fragment", K::inView, "quillby://app#top", S::follow},
      {"the blank page", K::inView, "about:blank", S::follow},
      {"another host sharing the origin's start", K::inView, "quillby://application/index.html", S::ignore},
      {"the origin with a port after it", K::inView, "quillby://app:80/", S::ignore},
      {"a user part before the host", K::inView, "quillby://app@evil/", S::ignore},
      {"a file dropped on the window", K::inView, "file:///home/ann/records.json", S::ignore},
      {"a link elsewhere", K::inView, "https://example.com/", S::ignore},
      {"a shorter origin", K::inView, "quillby://ap", S::ignore},
      {"the page's own blob", K::inView, "blob:quillby://app/1f2e-33", S::download},
      {"another origin's blob", K::inView, "blob:https://example.com/1f2e", S::ignore},
      {"a new window of the page's own content", K::newWindow, "quillby://app/index.html", S::ignore},
      {"a new window of the page's blob", K::newWindow, "blob:quillby://app/1f2e-33", S::ignore},
      {"a new window elsewhere", K::newWindow, "https://example.com/", S::ignore},
  };
  for (const auto& c : cases) {
    // EXPECT_EQ does not stop the loop, so the trace is what tells which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(navigationStep(c.kind, c.uri, kOrigin), c.step);
  }
}

}  // namespace
}  // namespace quillby
