/*
 * Checks that WorkerJob runs its work on another thread and hands the result to the owner through
 * the GLib main loop. The tests drive that loop themselves, so they decide when an answer can
 * arrive, and they also end the job before and during its answer.
 */
#include "shell/base/worker_job.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace quillby {
namespace {

// Runs the thread's main context until `done` says so.
template <typename Done>
void runUntil(Done done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

TEST(WorkerJob, TheWorkRunsOnAThreadOfItsOwnAndItsResultComesBackOnTheLoop) {
  std::optional<std::thread::id> workedOn;
  std::optional<std::thread::id> answeredOn;
  std::optional<int> result;
  WorkerJob<int> job(
      [&] {
        workedOn = std::this_thread::get_id();
        return 42;
      },
      [&](int value) {
        answeredOn = std::this_thread::get_id();
        result = value;
      });
  runUntil([&] { return result.has_value(); });
  EXPECT_EQ(*result, 42);
  EXPECT_NE(*workedOn, std::this_thread::get_id());
  EXPECT_EQ(*answeredOn, std::this_thread::get_id());
}

TEST(WorkerJob, TheResultWaitsForTheLoop) {
  std::promise<void> finished;
  bool answered = false;
  WorkerJob<int> job(
      [&] {
        finished.set_value();
        return 1;
      },
      [&](int) { answered = true; });
  // Waiting on the future blocks without running the loop, so the result cannot be delivered yet.
  finished.get_future().wait();
  // The work is over, but nothing reaches the owner outside its loop.
  EXPECT_FALSE(answered);
  runUntil([&] { return answered; });
}

TEST(WorkerJob, AnOwnerThatGoesFirstWaitsForTheWorkAndHearsNothing) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool workEnded = false;
  bool answered = false;
  auto job = std::make_unique<WorkerJob<int>>(
      [&, released] {
        released.wait();
        workEnded = true;
        return 1;
      },
      [&](int) { answered = true; });
  // This has to start before reset(), which blocks the present thread until the work ends; the
  // work itself waits for the release.
  std::thread letGo([&] { release.set_value(); });
  job.reset();
  EXPECT_TRUE(workEnded);
  letGo.join();
  // Runs whatever is still pending without blocking, so a late answer would show up here.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_FALSE(answered);
}

TEST(WorkerJob, TheAnswerMayEndItsOwnJob) {
  std::unique_ptr<WorkerJob<int>> job;
  std::optional<int> result;
  job = std::make_unique<WorkerJob<int>>([] { return 7; },
                                         [&](int value) {
                                           // The job ends first and result is written afterwards
                                           // through the lambda's capture, so the lambda has to
                                           // outlive the job that called it.
                                           job.reset();
                                           result = value;
                                         });
  runUntil([&] { return result.has_value(); });
  EXPECT_EQ(*result, 7);
  EXPECT_EQ(job, nullptr);
}

}  // namespace
}  // namespace quillby
