#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace torv::kest::model::detail {

// Starts one thread running the work; throws when it cannot.
using ThreadStarter = std::function<std::thread(const std::function<void()>&)>;

[[nodiscard]] ThreadStarter plainThreads();

// Runs `work` on up to `extra` started threads and on the calling thread,
// and returns once every one has finished. A thread that cannot be started
// ends the starting: the work runs on those started and on the caller, so
// `work` must take its share from a common source. No thread is left
// joinable, which would end the process. `work` must not throw.
void runOnWorkers(std::size_t extra, const std::function<void()>& work, const ThreadStarter& start = plainThreads());

}  // namespace torv::kest::model::detail
