#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "path_common.hpp"
#include "sweep_common.hpp"
#include "torv/core/result.hpp"
#include "torv/geom/loft.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/regen_context.hpp"

// Steps of the sweep and the loft that their tests reach directly.
namespace torv::kest::features::detail {

// The path of "path" or "path_edges", chained and run so that it starts in
// the plane of `profilePlane` and goes away from it.
[[nodiscard]] core::Result<std::vector<Piece>> sweepPath(RegenContext& context,
                                                         const model::SketchFrame& profilePlane);

// One section of a loft: the region's single loop in the plane of its sketch.
struct LoftSectionRecord {
  geom::Frame frame;
  geom::ProfileLoop loop;  // in polyline form when it can be
  RegionLoops loops;
  math::Vector3 center;  // of the outline's polygon, in model space
};

// How a loft leaves its first section and reaches its last; a weight only
// when its end is square and it is set.
struct LoftEnds {
  bool ruled = false;
  bool startSquare = false;
  bool endSquare = false;
  std::optional<double> startWeight;
  std::optional<double> endWeight;
};

// Sections from the regions, in order; a region with a hole is refused.
[[nodiscard]] core::Result<std::vector<LoftSectionRecord>> loftSections(
    const RegenContext& context, const std::vector<RegenContext::InputProfile>& profiles);
// Shape, the end choices and their weights; a weight must be above zero.
[[nodiscard]] core::Result<LoftEnds> loftEnds(RegenContext& context);
// What the loft through the sections is told about its ends.
[[nodiscard]] core::Result<geom::LoftNormals> loftNormals(const RegenContext& context, const LoftEnds& ends,
                                                          const std::vector<LoftSectionRecord>& sections);

// The name of a loft's side face by section and piece: the sketch curve of
// that piece of the section's first loop, else "section.piece".
[[nodiscard]] std::string loftSideName(const std::vector<LoftSectionRecord>& sections, std::int32_t section,
                                       std::int32_t piece);

}  // namespace torv::kest::features::detail
