#include "worker_threads.hpp"

#include <vector>

namespace torv::kest::model::detail {
namespace {

// Joins on every way out, so that no started thread is left joinable.
struct JoinAll {
  std::vector<std::thread>& threads;
  ~JoinAll() {
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
  }
};

}  // namespace

ThreadStarter plainThreads() {
  return [](const std::function<void()>& work) { return std::thread(work); };
}

void runOnWorkers(std::size_t extra, const std::function<void()>& work, const ThreadStarter& start) {
  std::vector<std::thread> started;
  started.reserve(extra);
  const JoinAll joiner{started};
  for (std::size_t i = 0; i < extra; ++i) {
    try {
      started.push_back(start(work));
    } catch (...) {
      // Out of threads (or memory): the caller takes the rest of the work.
      break;
    }
  }
  work();
}

}  // namespace torv::kest::model::detail
