/*
 * Checks the worker pool. Submitted tasks come back through next_completed in the order they
 * finish, not the order they were submitted. Each completion carries its submission index and
 * either a result or the captured exception. Destroying the pool still runs every task, even when
 * no outcome was collected. worker_count is checked to lie within its bounds.
 */
#include "platform/threads/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

using platform::WorkerPool;

TEST(WorkerPool, HandsBackEveryOutcomeInTheOrderTasksFinish) {
  WorkerPool<int> pool(3);
  // The first task finishes last.
  pool.submit([] {
    // With three workers the other two tasks run meanwhile and finish well before this 100 ms
    // sleep, so index 0 arrives last.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
  });
  pool.submit([] { return 1; });
  pool.submit([]() -> int { throw std::runtime_error("task 2 failed"); });
  std::vector<std::size_t> order;
  std::set<int> results;
  int failures = 0;
  // The loop ends when next_completed yields nothing, which the size check below requires after
  // exactly three completions.
  while (auto completion = pool.next_completed()) {
    order.push_back(completion->index);
    if (completion->result) results.insert(*completion->result);
    if (completion->failure) {
      ++failures;
      EXPECT_THROW(std::rethrow_exception(completion->failure), std::runtime_error);
    }
  }
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order.back(), 0u);
  EXPECT_EQ(results, (std::set<int>{0, 1}));
  EXPECT_EQ(failures, 1);
}

TEST(WorkerPool, RunsTasksAtTheSameTimeAndFinishesThemAllOnShutdown) {
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<int> finished{0};
  {
    WorkerPool<bool> pool(4);
    for (int i = 0; i < 16; ++i) {
      // running counts the tasks inside this body at once. The compare-exchange loop raises most
      // to the highest count seen. A peak above one shows real parallelism, and a peak of at most
      // four matches the pool's four workers.
      pool.submit([&] {
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
        ++finished;
        return true;
      });
    }
  }  // destroyed without taking the outcomes: every task still runs
  EXPECT_EQ(finished, 16);
  EXPECT_GT(most, 1);
  EXPECT_LE(most, 4);
}

TEST(WorkerPool, WorkerCountIsBetweenOneAndTheLimit) {
  const std::size_t count = platform::worker_count();
  EXPECT_GE(count, 1u);
  EXPECT_LE(count, 8u);
  // An explicit argument of 1 yields exactly one worker.
  EXPECT_EQ(platform::worker_count(1), 1u);
}

}  // namespace
