/*
 * Checks how large the window opens: the wanted size, cut to what the work area leaves inside the
 * frame, but not below the minimum, each dimension on its own.
 */
#include "shell/window/window_fit.h"

#include <gtest/gtest.h>

namespace quillby {
namespace {

TEST(WindowFit, OpensAtItsSizeOrAsMuchAsTheWorkAreaHoldsDownToTheMinimum) {
  const Size wanted{480, 800};
  const Size minimum{400, 680};
  const Size frame{16, 48};
  const struct {
    const char* name;
    std::optional<Size> workArea;
    Size opening;
  } cases[] = {
      {"work area unknown", std::nullopt, {480, 800}},
      {"a large screen", Size{1920, 1080}, {480, 800}},
      {"exactly room for the window and its frame", Size{496, 848}, {480, 800}},
      {"a 1366 x 768 screen", Size{1366, 768}, {480, 720}},
      {"the same screen under a 28-pixel panel", Size{1366, 740}, {480, 692}},
      // GDK gives the work area in logical pixels: 2560 x 1600 at scale 2.
      {"2560 x 1600 at scale 2", Size{1280, 800}, {480, 752}},
      {"too short even for the minimum", Size{1024, 700}, {480, 680}},
      {"too narrow as well", Size{300, 500}, {400, 680}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // At 1366 x 768 the height is 768 - 48 = 720 and the width stays 480; at 1024 x 700 only 652
    // would remain, so the minimum of 680 wins.
    const Size opening = fittedInnerSize(wanted, minimum, c.workArea, frame);
    EXPECT_EQ(opening.width, c.opening.width);
    EXPECT_EQ(opening.height, c.opening.height);
  }
}

}  // namespace
}  // namespace quillby
