#pragma once

#include <functional>
#include <thread>

namespace torv::render::detail {

// Starts the worker threads of `DisplayListCache::rebuildAll`. Tests replace
// it to make a start fail; a starter that throws leaves the slice to the
// calling thread.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;
[[nodiscard]] ThreadStarter& displayListThreadStarter();

}  // namespace torv::render::detail
