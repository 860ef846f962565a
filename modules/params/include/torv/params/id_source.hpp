#pragma once

#include <cstdint>

namespace torv::kest::params {

// Where the ids of a design's parameters, sketch entities and constraints come
// from. The design's id allocator implements it over its one counter.
class IdSource {
 public:
  virtual ~IdSource() = default;
  // An id never handed out before.
  virtual std::uint64_t nextId() = 0;
  // Makes every later nextId() return more than `id` (an id already in use).
  virtual void reservePast(std::uint64_t id) = 0;
};

}  // namespace torv::kest::params
