/*
 * Checks detail::parallelFor, which runs a callback once per index on a pool sized by
 * setParallelThreads. The tests cover every index running exactly once, only the caller's thread
 * being used when the size is 1, the first exception being rethrown only after all items ran, and
 * concurrent loops finishing across a resize.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "thread_pool.hpp"
#include "torv/render/parallel.hpp"

namespace torv::render {
namespace {

// Setting 0 restores the default size after each test.
struct PoolSizeGuard {
  ~PoolSizeGuard() { setParallelThreads(0); }
};

TEST(ParallelFor, RunsEveryItemOnce) {
  const PoolSizeGuard guard;
  for (int threads : {1, 2, 8}) {
    setParallelThreads(threads);
    for (std::size_t count : {0u, 1u, 2u, 1000u}) {
      std::vector<std::atomic<int>> runs(count);
      detail::parallelFor(count, [&](std::size_t i) { ++runs[i]; });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << threads << " threads, item " << i;
    }
  }
}

TEST(ParallelFor, OneThreadStaysOnTheCaller) {
  const PoolSizeGuard guard;
  setParallelThreads(1);
  EXPECT_EQ(parallelThreads(), 1);
  const auto caller = std::this_thread::get_id();
  std::atomic<int> elsewhere = 0;
  detail::parallelFor(100, [&](std::size_t) { elsewhere += std::this_thread::get_id() != caller; });
  EXPECT_EQ(elsewhere.load(), 0);
  setParallelThreads(0);
  // 0 means the hardware concurrency, and at least 1.
  EXPECT_EQ(parallelThreads(), int(std::max(1u, std::thread::hardware_concurrency())));
}

TEST(ParallelFor, TheFirstFailureReachesTheCallerAfterEveryItem) {
  const PoolSizeGuard guard;
  setParallelThreads(4);
  std::atomic<int> runs = 0;
  EXPECT_THROW(detail::parallelFor(200,
                                   [&](std::size_t i) {
                                     ++runs;
                                     // Items 3, 53, 103 and 153 throw; the other 196 must still
                                     // run.
                                     if (i % 50 == 3) throw std::runtime_error("item failed");
                                   }),
               std::runtime_error);
  EXPECT_EQ(runs.load(), 200);
}

TEST(ParallelFor, LoopsFromSeveralThreadsAndAResizeMeanwhileAllFinish) {
  const PoolSizeGuard guard;
  setParallelThreads(3);
  std::atomic<long> total = 0;
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&] {
      for (int round = 0; round < 20; ++round) detail::parallelFor(50, [&](std::size_t i) { total += long(i); });
    });
  setParallelThreads(2);
  for (std::thread& t : callers) t.join();
  // Each round adds 0 + 1 + ... + 49 = 1225. Four callers times 20 rounds give 98000, so no item
  // was lost or doubled across the resize.
  EXPECT_EQ(total.load(), 4L * 20 * (49 * 50 / 2));
}

}  // namespace
}  // namespace torv::render
