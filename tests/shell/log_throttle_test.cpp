#include "shell/base/log_throttle.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillby {
namespace {

TEST(LogThrottle, AFloodWritesAFewLinesAMinuteAndCountsTheRest) {
  constexpr std::int64_t kSecond = 1'000'000;
  LogThrottle throttle(3, 60 * kSecond);
  const struct {
    std::int64_t atUs;
    std::optional<int> expected;
  } lines[] = {
      {0, 0},
      {1, 0},
      {2, 0},
      // The fourth within the minute and all after it are held back.
      {3, std::nullopt},
      {10 * kSecond, std::nullopt},
      {59 * kSecond, std::nullopt},
      // A new minute: the first line says how many were held back.
      {60 * kSecond, 3},
      {61 * kSecond, 0},
      {62 * kSecond, 0},
      {63 * kSecond, std::nullopt},
      // After a quiet spell, the next line counts the one held back before.
      {500 * kSecond, 1},
      {501 * kSecond, 0},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line.atUs);
    EXPECT_EQ(throttle.admit(line.atUs), line.expected);
  }
  for (int i = 0; i < 100000; ++i) (void)throttle.admit(502 * kSecond + i);
  EXPECT_EQ(throttle.heldBack(), 100000 - 1);
}

}  // namespace
}  // namespace quillby
