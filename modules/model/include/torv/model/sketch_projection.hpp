#pragma once

#include <cstdint>
#include <vector>

#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"

namespace torv::kest::model {

enum class ProjectionKind : std::int32_t { subshape = 0, section = 1, entity = 2 };

// Reference geometry brought into a sketch: what it came from and the
// entities it made, in the order made.
struct SketchProjection {
  ProjectionKind kind = ProjectionKind::subshape;
  SubshapeName name;         // subshape: the projected edge or corner
  BodyId body;               // section: the body cut by the plane
  std::uint64_t entity = 0;  // entity: the entity of another sketch
  std::vector<std::uint64_t> made;
};

}  // namespace torv::kest::model
