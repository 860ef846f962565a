#pragma once

// The threads that run the rasterizer's parallel loop (silhouette extraction,
// one item per scene piece), the calling thread included.
namespace torv::render {

// At first the hardware's concurrency; 1 keeps the loop on the calling
// thread; below 1 goes back to the hardware's concurrency. Takes effect from
// the next loop; loops running meanwhile finish on the calling thread.
void setParallelThreads(int threads);
[[nodiscard]] int parallelThreads();

}  // namespace torv::render
