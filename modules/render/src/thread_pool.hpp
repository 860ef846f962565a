#pragma once

#include <cstddef>
#include <functional>

namespace torv::render::detail {

// Runs body(i) for every i below `count` on the process's worker threads
// with the calling thread taking part, and returns when all are done. Fewer
// than two items, or a single thread, run on the calling thread alone. The
// first exception thrown by `body` is raised again here once every item has
// finished; workers never let one out.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

}  // namespace torv::render::detail
