#pragma once

#include <functional>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/geom/history.hpp"
#include "torv/math/matrix.hpp"
#include "view/view_pieces.hpp"

namespace torv::kest::model {
struct Material;
}

// The solid cuts of the view stages: sections, break-outs, crops, details
// and breaks, and the hatching of the faces they leave.
namespace torv::kest::drawing::detail {

// The solids that perform one section, built once per view.
struct SectionCutter {
  SectionKind kind = SectionKind::full;
  geom::Body tool;        // removed from every body (full, half, offset)
  geom::Body firstHalf;   // aligned: the two quarters whose contents remain
  geom::Body secondHalf;
  math::Matrix4 turn;     // aligned: brings the second arm in line with the first
};

enum class Keep { outside = 0, inside = 1 };

[[nodiscard]] std::vector<math::Vector3> flattenedLine(const SectionCut& cut);
[[nodiscard]] core::Result<SectionCutter> cutterFor(const SectionCut& cut, double reach);
// The polygon swept along `normal` from `below` behind to `above` before
// the plane through `origin`; straight runs and repeated points drop out.
[[nodiscard]] core::Result<geom::Body> prismBetween(const std::vector<math::Vector3>& points, math::Vector3 origin,
                                                    math::Vector3 normal, math::Vector3 xAxis, double below,
                                                    double above);
// Cuts every solid piece that the skip test (possibly empty) lets through.
[[nodiscard]] core::Result<std::vector<Piece>> cutPieces(std::vector<Piece> pieces, const geom::Body& tool, Keep keep,
                                                         bool markCut,
                                                         const std::function<bool(const Piece&)>& skip);
[[nodiscard]] Piece sectionPieceOf(const geom::Body& body, const geom::History& history, std::size_t shownIndex);
[[nodiscard]] Piece cutPieceOf(const Piece& old, const geom::Body& body, const geom::History& history, bool markCut);
// True for a body the cut leaves whole: listed not to be sectioned, or
// purchased and not listed to be.
[[nodiscard]] bool staysWhole(const model::Design& design, const Shown& shown, std::size_t index,
                              const SectionCut& cut);
[[nodiscard]] core::Result<std::vector<Piece>> sectionPieces(const model::Design& design, const Shown& shown,
                                                             const SectionCut& cut, double size);
[[nodiscard]] std::string hatchPatternFor(const model::Material* material);

// Break-outs, then the detail's or crop's boundary, then breaks farthest first.
[[nodiscard]] core::Result<std::vector<Piece>> modified(const model::Design& design, const Shown& shown,
                                                        const ViewDefinition& definition, std::vector<Piece> pieces,
                                                        const math::Bounds3& box);

// The hatch loops of a planar face in view coordinates.
[[nodiscard]] std::vector<engine::HatchLoop> cutFaceLoops(const geom::Body& body, int face,
                                                          const std::function<math::Vector2(math::Vector3)>& projector,
                                                          double tolerance);
// The bulge of the arc from a through m to b; positive counter-clockwise.
[[nodiscard]] double bulgeThrough(math::Vector2 a, math::Vector2 m, math::Vector2 b);
void hatchCutFaces(const model::Design& design, const ViewDefinition& definition, const ViewPieces& pieces,
                   const ProjectionFrame& frame, double diag, ViewCurves& curves);

}  // namespace torv::kest::drawing::detail
