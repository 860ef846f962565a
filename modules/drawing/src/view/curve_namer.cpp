/*
 * Names the 2D curves of a view after the model edge or face they come from. On first use per
 * piece, each edge is sampled into a projected polyline with per-point depths, and its
 * tolerance-grown box goes into a BoxGrid; samples, depths and grid are cached together. tagFor
 * looks for an edge that lies under every sample of the curve and is nearest the eye. If none is
 * found, it looks for a curved face whose outline the curve is. tagOf turns the winner into a
 * CurveTag carrying the design's subshape name as JSON and the occurrence path.
 */
#include <algorithm>

#include <nlohmann/json.hpp>

#include "torv/geom/distance.hpp"
#include "torv/geom/face_bounds.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/design.hpp"
#include "torv/model/subshape_json.hpp"
#include "view/view_pieces.hpp"

namespace torv::kest::drawing::detail {
namespace {

// Stands for "no distance". distanceToPolyline returns it when there is no segment, so such a
// polyline never falls within tolerance.
constexpr double kFar = 1e300;

// Gives the parameter of the point on segment a→b nearest q, clamped to 0..1; a zero-length
// segment gives 0. For example, a=(0,0), b=(2,0) and q=(3,1) give 1.5, which is clamped to 1.
double segmentFraction(math::Vector2 q, math::Vector2 a, math::Vector2 b) {
  const math::Vector2 ab = b - a;
  const double lengthSquared = math::dot(ab, ab);
  return lengthSquared == 0 ? 0.0 : std::clamp(math::dot(q - a, ab) / lengthSquared, 0.0, 1.0);
}

// Each vertex followed by the midpoint of its segment to the next.
std::vector<math::Vector2> curveSamples(const std::vector<math::Vector2>& curve) {
  // For n vertices this gives 2n−1 samples. For example, (0,0),(2,0) gives (0,0),(1,0),(2,0).
  std::vector<math::Vector2> samples;
  for (std::size_t i = 0; i < curve.size(); ++i) {
    samples.push_back(curve[i]);
    if (i + 1 < curve.size()) samples.push_back((curve[i] + curve[i + 1]) * 0.5);
  }
  return samples;
}

}  // namespace

// Takes the minimum over all segments of the distance to each segment's nearest point.
double distanceToPolyline(math::Vector2 point, const std::vector<math::Vector2>& polyline) {
  if (polyline.size() < 2) return kFar;
  double best = kFar;
  for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
    const double c = segmentFraction(point, polyline[i], polyline[i + 1]);
    best = std::min(best, math::distance(point, math::lerp(polyline[i], polyline[i + 1], c)));
  }
  return best;
}

CurveNamer::CurveNamer(const model::Design& design, const ViewPieces& pieces, const ProjectionFrame& frame,
                       double tolerance)
    : design_(design), pieces_(pieces), frame_(frame), tolerance_(tolerance) {}

// Computed once per piece. The first call fills samples_, depths_ and boxes_ together, which is
// why nearestEdge can use at() on depths_ and boxes_ right after calling this.
const std::vector<std::vector<math::Vector2>>& CurveNamer::edgeSamples(std::size_t piece) {
  if (const auto it = samples_.find(piece); it != samples_.end()) return it->second;
  const geom::Body& body = pieces_.pieces[piece].body;
  std::vector<std::vector<math::Vector2>> polylines;
  std::vector<std::vector<double>> depths;
  for (int edge = 0; edge < body.edgeCount(); ++edge) {
    // Every edge gets an entry, even a skipped one, so entry indices stay equal to edge numbers.
    // Edges with fewer than two faces stay empty and can never match.
    polylines.emplace_back();
    depths.emplace_back();
    if (geom::edgeFaces(body, edge).size() < 2) continue;
    const auto geometry = geom::edgeGeometry(body, edge);
    // A line needs only its two ends; any other curve, or a failed geometry query, gets 257
    // points.
    const int n = !core::isError(geometry) && core::valueOf(geometry).curve == geom::CurveKind::line ? 1 : 256;
    for (int j = 0; j <= n; ++j) {
      const auto at = geom::pointOnEdge(body, edge, static_cast<double>(j) / n);
      // A failed point is skipped in both lists together, so each polyline and its depths stay the
      // same length.
      if (core::isError(at)) continue;
      const math::Vector3 q = core::valueOf(at).point - frame_.target;
      polylines.back().push_back({math::dot(q, frame_.x), math::dot(q, frame_.y)});
      depths.back().push_back(math::dot(q, frame_.dir));
    }
  }
  std::vector<math::Bounds2> boxes;
  for (const auto& polyline : polylines) {
    math::Bounds2 box;
    for (const auto& point : polyline) box.add(point);
    // Growing each box by the tolerance lets a sample that lies within tolerance of the edge, but
    // just outside its exact box, still find the edge.
    boxes.push_back(box.grown(tolerance_));
  }
  boxes_[piece] = BoxGrid(std::move(boxes));
  depths_[piece] = std::move(depths);
  return samples_[piece] = std::move(polylines);
}

// The candidate edge nearest the eye; among about equally near ones the first.
std::optional<int> CurveNamer::nearestEdge(std::size_t piece, const std::vector<math::Vector2>& samples) {
  const auto& edges = edgeSamples(piece);
  const auto& depths = depths_.at(piece);
  const BoxGrid& grid = boxes_.at(piece);
  math::Bounds2 reach;
  for (const auto& sample : samples) reach.add(sample);
  // Only this middle sample sets the candidate's depth.
  const math::Vector2 middle = samples[samples.size() / 2];
  double best = -kFar;
  std::optional<int> chosen;
  // An edge whose box holds both corners of the curve's box, in edge order.
  (void)grid.anyHolding(reach.min, [&](std::size_t e) {
    const auto& edge = edges[e];
    // The box must also hold reach.max. Holding both corners means it holds the curve's whole box.
    // Edges with fewer than two points are skipped.
    if (edge.size() < 2 || !grid.boxes()[e].contains(reach.max)) return false;
    const bool onEdge = std::all_of(samples.begin(), samples.end(),
                                    [&](math::Vector2 s) { return distanceToPolyline(s, edge) <= tolerance_; });
    if (!onEdge) return false;
    double nearest = kFar;
    std::size_t segment = 1;
    // Finds the segment nearest the middle sample; on ties the earlier segment stays.
    for (std::size_t j = 1; j < edge.size(); ++j) {
      const double c = segmentFraction(middle, edge[j - 1], edge[j]);
      const double distance = math::distance(middle, math::lerp(edge[j - 1], edge[j], c));
      if (distance < nearest) {
        nearest = distance;
        segment = j;
      }
    }
    const double c = segmentFraction(middle, edge[segment - 1], edge[segment]);
    // The depth is interpolated linearly along that segment, at the same fraction as the nearest
    // point.
    const double depth = depths[e][segment - 1] + (depths[e][segment] - depths[e][segment - 1]) * c;
    // Larger depth along dir counts as nearer the eye. A later candidate replaces the choice only
    // when it is deeper by more than the tolerance, so among near-equal depths the lowest edge
    // index stays. Returning false lets every candidate be examined.
    if (depth > best + tolerance_) {
      chosen = static_cast<int>(e);
      best = depth;
    }
    return false;
  });
  return chosen;
}

// Builds, once per piece, the list of non-planar faces that have an origin. curvedFaceWindows_ is
// filled alongside in the same order, so index k of one matches index k of the other.
const std::vector<int>& CurveNamer::curvedFaces(std::size_t piece) {
  auto [found, added] = curvedFaces_.try_emplace(piece);
  if (!added) return found->second;
  const Piece& owner = pieces_.pieces[piece];
  const std::vector<math::Bounds3> boxes = geom::faceBoxes(owner.body);
  std::vector<math::Bounds2>& windows = curvedFaceWindows_[piece];
  for (int face = 0; face < owner.body.faceCount(); ++face) {
    // When faceOrigins is non-empty, faces past its end are skipped. originOf then drops faces
    // whose origin is negative.
    if (!owner.faceOrigins.empty() && face >= static_cast<int>(owner.faceOrigins.size())) continue;
    if (originOf(owner.faceOrigins, face) < 0) continue;
    const auto geometry = geom::faceGeometry(owner.body, face);
    if (core::isError(geometry) || core::valueOf(geometry).surface == geom::SurfaceKind::plane) continue;
    found->second.push_back(face);
    const auto f = static_cast<std::size_t>(face);
    // A face with no entry in the box list gets seenFrom of a default box instead.
    windows.push_back(f < boxes.size() ? seenFrom(boxes[f]) : seenFrom(math::Bounds3{}));
  }
  return found->second;
}

// A 3D box as the view sees it, grown by twice the tolerance so that rounding
// never rules out a face the exact measurement would take. A box the view
// cannot place (empty, or reaching infinity) is kept as all of the plane.
math::Bounds2 CurveNamer::seenFrom(const math::Bounds3& box) const {
  math::Bounds2 seen;
  if (!box.isEmpty() && math::isFinite(box.min) && math::isFinite(box.max)) {
    // The three low bits of the corner number pick max or min for x, y and z. For example, corner
    // 5 is max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
      const math::Vector3 c{(corner & 1) != 0 ? box.max.x : box.min.x, (corner & 2) != 0 ? box.max.y : box.min.y,
                            (corner & 4) != 0 ? box.max.z : box.min.z};
      const math::Vector3 q = c - frame_.target;
      seen.add(math::Vector2{math::dot(q, frame_.x), math::dot(q, frame_.y)});
    }
    if (math::isFinite(seen.min) && math::isFinite(seen.max)) return seen.grown(2 * tolerance_);
  }
  return math::Bounds2{{-math::Bounds2::kInf, -math::Bounds2::kInf}, {math::Bounds2::kInf, math::Bounds2::kInf}};
}

// A curve on no edge is the outline of a curved face the eye looks along.
std::optional<CurveTag> CurveNamer::outlineTag(std::size_t piece, const std::vector<math::Vector2>& curve) {
  const Piece& owner = pieces_.pieces[piece];
  // A two-point curve is tested at its midpoint; a longer one at its middle vertex.
  const math::Vector2 m = curve.size() == 2 ? (curve[0] + curve[1]) * 0.5 : curve[curve.size() / 2];
  // Lifts the 2D point back onto the view plane through the target, in 3D.
  const math::Vector3 point = frame_.target + frame_.x * m.x + frame_.y * m.y;
  const std::vector<int>& faces = curvedFaces(piece);
  const std::vector<math::Bounds2>& windows = curvedFaceWindows_.at(piece);
  for (std::size_t k = 0; k < faces.size(); ++k) {
    // The window test is a cheap rejection made before the distance query.
    if (!windows[k].contains(m)) continue;
    const int face = faces[k];
    const int origin = originOf(owner.faceOrigins, face);
    // Measures how far the face is from the line of sight through the point. A distance under the
    // tolerance means the line grazes the face, and the first such face in list order gives the
    // tag.
    const auto separation = geom::distanceToLine(owner.body, {geom::SubshapeRef::face, face}, point, frame_.dir);
    if (core::isError(separation)) continue;
    if (core::valueOf(separation).distance < tolerance_) return tagOf(piece, 0, origin, true, false);
  }
  return std::nullopt;
}

// Fewer than two points gives no tag. A found edge with an origin gives an edge tag (kind 1).
// Otherwise the first adjacent face with an origin gives a face tag marked cut; if there is none,
// no tag.
std::optional<CurveTag> CurveNamer::tagFor(std::size_t piece, const std::vector<math::Vector2>& curve) {
  if (curve.size() < 2) return std::nullopt;
  const auto chosen = nearestEdge(piece, curveSamples(curve));
  if (!chosen) return outlineTag(piece, curve);
  const Piece& owner = pieces_.pieces[piece];
  const int origin = originOf(owner.edgeOrigins, *chosen);
  if (origin >= 0) return tagOf(piece, 1, origin, false, false);
  for (const int face : geom::edgeFaces(owner.body, *chosen)) {
    const int faceOrigin = originOf(owner.faceOrigins, face);
    if (faceOrigin >= 0) return tagOf(piece, 0, faceOrigin, false, true);
  }
  return std::nullopt;
}

// Returns nullopt when the design cannot name the subshape. The occurrence path is joined with
// '/', so {3,7} gives "3/7". The JSON is dumped without indentation, and the strict error handler
// throws on invalid UTF-8.
std::optional<CurveTag> CurveNamer::tagOf(std::size_t piece, std::int32_t kind, int index, bool silhouette,
                                          bool cut) const {
  const std::size_t shown = pieces_.pieces[piece].shownIndex;
  const std::uint64_t id = pieces_.shown.bodyIds[shown];
  const auto name = design_.nameSubshape(model::BodyId{id}, kind, index);
  if (core::isError(name)) return std::nullopt;
  std::string path;
  for (const std::uint64_t occurrence : pieces_.shown.paths[shown]) {
    if (!path.empty()) path += '/';
    path += std::to_string(occurrence);
  }
  return CurveTag{model::subshapeNameToJson(core::valueOf(name)).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict),
                  silhouette, cut, id, std::move(path)};
}

}  // namespace torv::kest::drawing::detail
