#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch::bench {

// Sketch fixtures built straight into the lists, without the checks of the
// sketch's own edits, so that the fixtures stay cheap beside what is timed
// (building through the edits has a benchmark of its own).
struct Builder {
  Sketch sketch;
  std::uint64_t next = 1;

  std::uint64_t entity(Entity geometry) {
    sketch.entities.push_back({next, std::move(geometry), false, false});
    return next++;
  }
  void constraint(ConstraintKind kind, std::vector<PointRef> points, std::vector<std::uint64_t> entities,
                  double value = 0) {
    sketch.constraints.push_back({next++, kind, std::move(points), std::move(entities), value, false, 0, 0});
  }
  Sketch done() {
    sketch.nextId = next;
    return std::move(sketch);
  }
};

}  // namespace torv::kest::sketch::bench
