#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/record_tags.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"
#include "view/box_grid.hpp"

namespace torv::kest::model {
class Design;
}

// What the view computation works on between its stages.
namespace torv::kest::drawing::detail {

// The bodies a view shows, moved into the coordinates it is seen in; three
// lists side by side.
struct Shown {
  std::vector<geom::Body> bodies;
  std::vector<std::uint64_t> bodyIds;
  std::vector<std::vector<std::uint64_t>> paths;  // occurrence ids from the root
};

// One solid or sheet as the view draws it. Empty origin lists: each edge or
// face is the shown body's of the same index; -1 marks one a cut made.
struct Piece {
  geom::Body body;
  std::size_t shownIndex = 0;
  std::vector<int> edgeOrigins;
  std::vector<int> faceOrigins;
  std::vector<bool> cutFaces;  // per face: made by a hatched cut; missing: false
  bool cut = false;            // cut by a section or a break-out
};

// The origin of a piece's sub-shape through its origin list: itself for an
// empty list, -1 past the list's end (one a cut made).
[[nodiscard]] inline int originOf(const std::vector<int>& origins, int index) {
  if (origins.empty()) return index;
  if (index < 0 || index >= static_cast<int>(origins.size())) return -1;
  return origins[static_cast<std::size_t>(index)];
}

struct ViewPieces {
  Shown shown;
  std::vector<Piece> pieces;
  math::Bounds3 box;  // of the shown bodies before any cut
};

struct ProjectionFrame {
  math::Vector3 target;
  math::Vector3 dir;
  math::Vector3 x;
  math::Vector3 y;
};

// Finds, for a projected curve, the model edge or curved face it shows, by
// sampling each piece's edges in view coordinates once.
class CurveNamer {
 public:
  CurveNamer(const model::Design& design, const ViewPieces& pieces, const ProjectionFrame& frame, double tolerance);

  [[nodiscard]] std::optional<CurveTag> tagFor(std::size_t piece, const std::vector<math::Vector2>& curve);
  [[nodiscard]] const std::vector<std::vector<math::Vector2>>& edgeSamples(std::size_t piece);
  [[nodiscard]] std::optional<CurveTag> tagOf(std::size_t piece, std::int32_t kind, int index, bool silhouette,
                                              bool cut) const;

 private:
  [[nodiscard]] std::optional<int> nearestEdge(std::size_t piece, const std::vector<math::Vector2>& samples);
  [[nodiscard]] std::optional<CurveTag> outlineTag(std::size_t piece, const std::vector<math::Vector2>& curve);
  [[nodiscard]] const std::vector<int>& curvedFaces(std::size_t piece);
  [[nodiscard]] math::Bounds2 seenFrom(const math::Bounds3& box) const;

  const model::Design& design_;
  const ViewPieces& pieces_;
  ProjectionFrame frame_;
  double tolerance_;
  std::map<std::size_t, std::vector<std::vector<math::Vector2>>> samples_;
  std::map<std::size_t, std::vector<std::vector<double>>> depths_;
  // Per edge, its samples' box grown by the tolerance: a curve outside it
  // cannot lie on the edge, which spares the exact test on most edges. The
  // grid finds the boxes around a curve without looking at every edge.
  std::map<std::size_t, BoxGrid> boxes_;
  // Per piece, its named faces that are not planes: found once, since the
  // kind comes from a face's whole geometry, area integration included.
  std::map<std::size_t, std::vector<int>> curvedFaces_;
  // Beside each of those faces, its box seen in the view and grown past the
  // tolerance: a line of sight outside it cannot come within the tolerance of
  // the face, so its exact distance is measured only inside.
  std::map<std::size_t, std::vector<math::Bounds2>> curvedFaceWindows_;
};

// The shown bodies as the view's stages leave them: cut by the section,
// trimmed by break-outs, boundaries and breaks.
[[nodiscard]] core::Result<ViewPieces> piecesFor(const model::Design& design, const ViewDefinition& definition);

[[nodiscard]] double distanceToPolyline(math::Vector2 point, const std::vector<math::Vector2>& polyline);

}  // namespace torv::kest::drawing::detail
