// A small process-wide pool of std::threads, started on first use. Each loop
// is a job whose items are claimed through an atomic counter by any worker
// and by the thread that posted it, so a loop finishes even when no worker
// could be started or all are busy with another loop.
#include "thread_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "torv/render/parallel.hpp"

namespace torv::render {
namespace {

int hardwareThreads() { return std::max(1, int(std::thread::hardware_concurrency())); }

class Job {
 public:
  Job(std::size_t count, const std::function<void(std::size_t)>& body) : count_(count), body_(body) {}

  // Claims and runs items until none is left unclaimed.
  void runItems() {
    for (;;) {
      const std::size_t i = next_.fetch_add(1);
      if (i >= count_) return;
      try {
        body_(i);
      } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      if (finished_.fetch_add(1) + 1 == count_) {
        // Under the lock, so the waiting thread cannot miss the wake-up.
        const std::lock_guard lock(mutex_);
        allDone_.notify_all();
      }
    }
  }

  void waitAndRethrow() {
    std::unique_lock lock(mutex_);
    allDone_.wait(lock, [this] { return finished_.load() == count_; });
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  const std::size_t count_;
  // The poster's; it waits for every item, so the function outlives its use.
  const std::function<void(std::size_t)>& body_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> finished_{0};
  std::mutex mutex_;
  std::condition_variable allDone_;
  std::exception_ptr failure_;
};

class Pool {
 public:
  ~Pool() { stop(); }

  void setThreads(int threads) {
    const std::lock_guard config(configMutex_);
    stop();
    wanted_ = threads;
  }

  int threads() {
    const std::lock_guard config(configMutex_);
    return wanted_ >= 1 ? wanted_ : hardwareThreads();
  }

  // Starts the workers on first use; false when there are none.
  bool ready() {
    const std::lock_guard config(configMutex_);
    if (!started_) start();
    const std::lock_guard lock(mutex_);
    return !workers_.empty();
  }

  void post(const std::shared_ptr<Job>& job) {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(job);
    }
    wake_.notify_all();
  }

  void withdraw(const std::shared_ptr<Job>& job) {
    const std::lock_guard lock(mutex_);
    jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), job), jobs_.end());
  }

 private:
  // Called under configMutex_.
  void start() {
    started_ = true;
    stopping_ = false;
    const int helpers = (wanted_ >= 1 ? wanted_ : hardwareThreads()) - 1;
    const std::lock_guard lock(mutex_);
    for (int i = 0; i < helpers; ++i) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        break;  // the posting thread does what the missing workers would have
      }
    }
  }

  // Called under configMutex_ (or at exit).
  void stop() {
    std::vector<std::thread> leaving;
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      leaving.swap(workers_);
    }
    wake_.notify_all();
    for (std::thread& t : leaving) t.join();
    started_ = false;
  }

  void work() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        job = jobs_.front();
      }
      job->runItems();
      // Nothing of this job is left to claim: later wake-ups go to the next.
      withdraw(job);
    }
  }

  std::mutex configMutex_;  // one change of the worker set at a time
  int wanted_ = 0;
  bool started_ = false;
  std::mutex mutex_;        // guards the queue, the worker list and stopping_
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> jobs_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

Pool& pool() {
  static Pool instance;
  return instance;
}

}  // namespace

void setParallelThreads(int threads) { pool().setThreads(threads); }

int parallelThreads() { return pool().threads(); }

namespace detail {

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
  if (count < 2 || !pool().ready()) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  auto job = std::make_shared<Job>(count, body);
  pool().post(job);
  job->runItems();
  pool().withdraw(job);
  job->waitAndRethrow();
}

}  // namespace detail
}  // namespace torv::render
