/*
 * Checks that UniqueFd closes its descriptor when its last owner ends, and leaves it open once
 * released. The tests note the raw number and ask the kernel about it afterwards, which works only
 * because nothing opens a descriptor between the close and the check and so reuses the number.
 */
#include "shell/base/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <utility>

namespace quillby {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, EachDescriptorIsClosedOnceByItsLastOwner) {
  const struct {
    const char* name;
    void (*use)(UniqueFd&);
    bool openAfterUse;
  } cases[] = {
      {"kept", [](UniqueFd&) {}, true},
      {"moved into another", [](UniqueFd& fd) { UniqueFd other(std::move(fd)); }, false},
      {"replaced by another",
       [](UniqueFd& fd) {
         UniqueFd other(openNull());
         // other ends with the lambda and closes the descriptor it took over, so raw is closed
         // before use returns.
         other = std::move(fd);
       },
       false},
      {"closed early", [](UniqueFd& fd) { EXPECT_EQ(fd.close(), 0); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int raw = -1;
    {
      UniqueFd fd(openNull());
      ASSERT_TRUE(fd.ok());
      raw = fd.get();
      c.use(fd);
      EXPECT_EQ(isOpen(raw), c.openAfterUse);
    }
    EXPECT_FALSE(isOpen(raw));
  }
}

TEST(UniqueFd, AReleasedDescriptorBelongsToItsNewOwner) {
  int raw = -1;
  {
    UniqueFd fd(openNull());
    raw = fd.release();
    EXPECT_FALSE(fd.ok());
  }
  EXPECT_TRUE(isOpen(raw));
  ::close(raw);
}

TEST(UniqueFd, NothingHeldClosesNothing) {
  UniqueFd none;
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(none.close(), 0);
  UniqueFd failed(-1);
  EXPECT_FALSE(failed.ok());
}

}  // namespace
}  // namespace quillby
