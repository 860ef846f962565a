/*
 * Flattens one region loop into a list of points. A straight edge contributes its start vertex; a
 * bulged edge contributes its arc points except the last, which is the next edge's start. An index
 * past the loops gives an empty list, and a loop of one vertex or none is returned as it stands.
 */
#include "torv/engine/region.hpp"

#include <cmath>

#include "torv/engine/arc_points.hpp"
#include "torv/engine/polyline.hpp"

namespace torv::engine {

using math::Vector2;

std::vector<Vector2> RegionEntity::loopOutline(std::size_t index, std::size_t arcSegments) const {
  if (index >= loops.size()) return {};
  const RegionLoop& loop = loops[index];
  const std::size_t n = loop.vertices.size();
  if (n <= 1) return loop.vertices;
  std::vector<Vector2> outline;
  for (std::size_t i = 0; i < n; ++i) {
    const double bulge = i < loop.bulges.size() ? loop.bulges[i] : 0.0;
    const auto arc = std::fabs(bulge) < 1e-10 ? std::nullopt
                                              : bulgeArc(loop.vertices[i], loop.vertices[(i + 1) % n], bulge);
    if (!arc) {
      outline.push_back(loop.vertices[i]);
      continue;
    }
    std::vector<Vector2> points = bulgeArcPoints(*arc, arcSegments);
    outline.insert(outline.end(), points.begin(), points.end() - 1);
  }
  return outline;
}

}  // namespace torv::engine
