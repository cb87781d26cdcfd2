/*
 * Runs work through runOnThread and has it report its own thread's name, stack size and identity
 * through captured locals, which the test reads straight after the call, so the work must be done
 * by then.
 */
#include "shell/start/context_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <limits>

namespace quillby {
namespace {

TEST(RunOnThread, RunsTheWorkOnANamedThreadWithTheGivenStack) {
  std::string name;
  std::size_t stackBytes = 0;
  bool otherThread = false;
  const pthread_t caller = pthread_self();
  const auto thread = runOnThread("gen-app-context", kContextThreadStackBytes, [&] {
    // Linux allows a thread name 15 characters and a null; "gen-app-context" is exactly 15 and
    // just fits.
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stackBytes);
    pthread_attr_destroy(&attributes);
    otherThread = pthread_equal(caller, pthread_self()) == 0;
  });
  EXPECT_TRUE(thread.ok());
  EXPECT_EQ(name, "gen-app-context");
  EXPECT_GE(stackBytes, 8u * 1024u * 1024u);
  EXPECT_TRUE(otherThread);
}

TEST(RunOnThread, ReportsTheSystemErrorWhenNoThreadCanBeMade) {
  bool ran = false;
  // Half the range of size_t is far more than a 64-bit process can map, so making the thread
  // fails.
  const auto thread = runOnThread("too-big", std::numeric_limits<std::size_t>::max() / 2, [&] { ran = true; });
  ASSERT_FALSE(thread.ok());
  EXPECT_NE(thread.error().find("os error"), std::string::npos);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quillby
