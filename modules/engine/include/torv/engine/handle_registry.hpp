#pragma once

#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace torv::engine {

// Hands out a drawing's handles and pairs each with its entity's id. Every
// handle in the drawing stays at or below `lastHandle`.
struct HandleRegistry {
  // Atomic so that code building entities on several threads can draw
  // handles without a lock.
  std::atomic<std::uint64_t> lastHandle{1};
  std::unordered_map<std::uint64_t, std::uint64_t> idByHandle;
  std::unordered_map<std::uint64_t, std::uint64_t> handleById;

  // Records the pair and raises `lastHandle` past the handle; for handles
  // read from files.
  void add(std::uint64_t handle, std::uint64_t id);
};

}  // namespace torv::engine
