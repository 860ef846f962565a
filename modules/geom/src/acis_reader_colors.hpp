#pragma once
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <cstdint>
#include <optional>
#include <vector>

#include "torv/geom/acis.hpp"

// Colours and no-merge marks of faces and edges: the reader notes a point on
// each marked face or edge while it builds, and once the repaired body is
// finished gives each note to the face or edge nearest to it.
namespace torv::geom::acis::reading {

struct ColorProbe {
  // In the model's coordinates, before the owning body's transform.
  math::Vector3 point;
  std::int64_t body = -1;
  // Empty for a no-merge mark.
  SubshapeTag color;
};

struct Probes {
  std::vector<ColorProbe> faceColors;
  std::vector<ColorProbe> edgeColors;
  std::vector<ColorProbe> noMergeProbes;
  [[nodiscard]] bool empty() const { return faceColors.empty() && edgeColors.empty() && noMergeProbes.empty(); }
};

[[nodiscard]] std::optional<math::Vector3> pointInsideFace(const TopoDS_Face& face);
// The 0-based index into `shapes` of the one nearest the probe, or -1 when
// none is within the probe's acceptance distance.
[[nodiscard]] int nearestShape(const detail::View& view, const TopTools_IndexedMapOfShape& shapes,
                               const ColorProbe& probe);
[[nodiscard]] Body tagged(const detail::View& view, const Body& body, const Probes& probes);

}  // namespace torv::geom::acis::reading
