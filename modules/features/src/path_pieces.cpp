// Reading a path from its input pair, sketch curves or body edges, and
// putting its pieces end to end.

#include <cmath>
#include <deque>
#include <utility>
#include <variant>

#include "path_common.hpp"
#include "sweep_common.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::features::detail {
namespace {

using math::Vector3;

// Maps a sketch's 2D point into model space through that sketch's frame; it holds the frame by
// reference, so the frame must outlive it.
struct Placed {
  const model::SketchFrame& frame;
  [[nodiscard]] Vector3 operator()(math::Vector2 uv) const { return frame.pointAt(uv); }
};

core::Result<bool> addSplinePiece(RegenContext& context, const sketch::Spline& spline, const Placed& at,
                                  const std::string& label, const std::string& curvesLabel, std::vector<Piece>& out) {
  // Degree, knots and control points are kept from the B-spline form; only the points are moved
  // into model space.
  const math::Spline2 form = sketch::toBSpline(spline);
  // Fewer than two control points is refused under the curve input's label, not the curve's id.
  if (form.controlPoints.size() < 2) return refused(context, curvesLabel + ": the spline has no length");
  Piece piece;
  piece.kind = PieceKind::spline;
  piece.degree = form.degree;
  piece.knots = form.knots;
  for (math::Vector2 p : form.controlPoints) piece.controlPoints.push_back(at(p));
  // The ends are the first and last control points, which tangentAt and chaining then use.
  piece.first = piece.start = piece.controlPoints.front();
  piece.last = piece.end = piece.controlPoints.back();
  piece.label = label;
  out.push_back(std::move(piece));
  return true;
}

core::Result<bool> addCurve(RegenContext& context, std::uint64_t id, std::string_view curvesKey,
                            std::vector<Piece>& out) {
  auto found = context.inputEntity(id, curvesKey);
  if (core::isError(found)) return core::errorOf(found);
  const RegenContext::InputEntity& entity = core::valueOf(found);
  const Placed at{entity.sketch.frame};
  const sketch::Entity& e = entity.entity.geometry;
  const std::string label = std::to_string(id);
  if (const auto* line = std::get_if<sketch::Line>(&e)) {
    out.push_back(linePiece(at(line->start), at(line->end), label));
  } else if (const auto* arc = std::get_if<sketch::Arc>(&e)) {
    const sketch::Circle c{arc->center, arc->radius};
    // The middle point sits at the mean of the start and end angles.
    out.push_back(arcPiece(at(c.pointAt(arc->start)), at(c.pointAt((arc->start + arc->end) / 2)),
                           at(c.pointAt(arc->end)), label));
  } else if (const auto* c = std::get_if<sketch::Circle>(&e)) {
    // One arc from a point back to itself gives circleOf no circle, so a circle becomes two half
    // arcs: 0 to π through π/2, then π back to 0 through 3π/2, the second labelled with "b".
    out.push_back(arcPiece(at(c->pointAt(0)), at(c->pointAt(M_PI / 2)), at(c->pointAt(M_PI)), label));
    out.push_back(arcPiece(at(c->pointAt(M_PI)), at(c->pointAt(3 * M_PI / 2)), at(c->pointAt(0)), label + "b"));
  } else if (const auto* s = std::get_if<sketch::Spline>(&e)) {
    return addSplinePiece(context, *s, at, label, labelOf(context, curvesKey), out);
  } else {
    return refused(context, labelOf(context, curvesKey) + ": " + std::string(sketch::kindPhrase(sketch::kindOf(e))) +
                                " cannot be part of a path (lines, arcs, circles and splines can)");
  }
  return true;
}

core::Result<Vector3> pointAlong(RegenContext& context, const RegenContext::FoundSubshape& edge, double fraction) {
  auto place = geom::pointOnEdge(edge.shape, edge.index, fraction);
  // Kernel failures are passed through fromKernel before they leave here.
  if (core::isError(place)) return fromKernel(context, core::errorOf(place));
  return core::valueOf(place).point;
}

// A closed round edge is two half arcs, meeting at its start and halfway.
core::Result<bool> addEdge(RegenContext& context, const RegenContext::FoundSubshape& edge, const std::string& label,
                           std::string_view edgesKey, std::vector<Piece>& out) {
  auto described = geom::edgeGeometry(edge.shape, edge.index);
  if (core::isError(described)) return fromKernel(context, core::errorOf(described));
  const geom::EdgeGeometry& g = core::valueOf(described);
  // Only straight and round edges are kept; the kernel's own start, middle and end points give the
  // pieces.
  if (g.curve == geom::CurveKind::line) {
    out.push_back(linePiece(g.start, g.end, label));
    return true;
  }
  if (g.curve != geom::CurveKind::circle) {
    return refused(
        context, labelOf(context, edgesKey) + ": an edge that is neither straight nor round cannot be part of a path");
  }
  if (!g.closed) {
    out.push_back(arcPiece(g.start, g.middle, g.end, label));
    return true;
  }
  // A closed edge's start and middle are the ends of its halves here, so each half needs its own
  // middle point, taken at a quarter and three quarters of the edge.
  auto quarter = pointAlong(context, edge, 0.25);
  if (core::isError(quarter)) return core::errorOf(quarter);
  auto threeQuarters = pointAlong(context, edge, 0.75);
  if (core::isError(threeQuarters)) return core::errorOf(threeQuarters);
  out.push_back(arcPiece(g.start, core::valueOf(quarter), g.middle, label));
  out.push_back(arcPiece(g.middle, core::valueOf(threeQuarters), g.start, label + "b"));
  return true;
}

// Places the first piece of `left` that fits either end of the chain, trying
// its end first; false when none fits.
bool placePiece(std::deque<Piece>& chain, std::vector<Piece>& left) {
  // head and tail are read inside the loop, but the chain only changes just before returning.
  for (std::size_t i = 0; i < left.size(); ++i) {
    Piece& piece = left[i];
    const Vector3 head = chain.front().start, tail = chain.back().end;
    // Tests run in this order: tail to start, tail to end (reversed), head to end, head to start
    // (reversed), each within samePoint's 1e-6.
    if (samePoint(tail, piece.start)) {
      chain.push_back(std::move(piece));
    } else if (samePoint(tail, piece.end)) {
      chain.push_back(reversed(std::move(piece)));
    } else if (samePoint(head, piece.end)) {
      chain.push_front(std::move(piece));
    } else if (samePoint(head, piece.start)) {
      chain.push_front(reversed(std::move(piece)));
    } else {
      continue;
    }
    // Erasing keeps the order of the pieces still left, so the next scan again prefers the
    // earliest.
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

}  // namespace

core::Result<std::vector<Piece>> pathPieces(RegenContext& context, std::string_view curvesKey,
                                            std::string_view edgesKey) {
  // Both inputs are read first so that having neither or both is refused before any geometry is
  // read.
  const std::vector<std::uint64_t> curves = context.ids(curvesKey);
  const bool edgesGiven = !context.subshapeNames(edgesKey).empty();
  if (curves.empty() && !edgesGiven) return refused(context, labelOf(context, curvesKey) + " is not set");
  if (!curves.empty() && edgesGiven) {
    return refused(context, "the path is given twice: as " + labelOf(context, curvesKey) + " and as " +
                                labelOf(context, edgesKey));
  }
  std::vector<Piece> pieces;
  // Curves are read in the order given; the first failure stops the reading and is returned as it
  // is.
  for (std::uint64_t id : curves) {
    auto added = addCurve(context, id, curvesKey, pieces);
    if (core::isError(added)) return core::errorOf(added);
  }
  if (!edgesGiven) return pieces;
  auto edges = context.inputSubshapes(edgesKey);
  if (core::isError(edges)) return core::errorOf(edges);
  const std::vector<RegenContext::FoundSubshape>& found = core::valueOf(edges);
  // Edges are labelled e0, e1 and so on by their place in the edge input.
  for (std::size_t i = 0; i < found.size(); ++i) {
    // Appended, not "e" + text: GCC 12 warns falsely about that operator.
    std::string label = "e";
    label += std::to_string(i);
    auto added = addEdge(context, found[i], label, edgesKey, pieces);
    if (core::isError(added)) return core::errorOf(added);
  }
  return pieces;
}

std::string pathLabel(const RegenContext& context, std::string_view curvesKey, std::string_view edgesKey) {
  return labelOf(context, context.ids(curvesKey).empty() ? edgesKey : curvesKey);
}

core::Result<std::vector<Piece>> chainPieces(const RegenContext& context, std::vector<Piece> pieces,
                                             const std::string& name) {
  if (pieces.empty()) return pieces;
  const std::size_t total = pieces.size();
  // The first piece seeds the chain and keeps its direction; every piece added later is reversed
  // where needed to match, and may join at either end.
  std::deque<Piece> chain{std::move(pieces.front())};
  pieces.erase(pieces.begin());
  while (!pieces.empty()) {
    // Each pass places one piece, so at most n − 1 passes each scan what is left.
    if (placePiece(chain, pieces)) continue;
    const std::size_t left = pieces.size();
    // With 5 pieces and 2 unplaced, the message ends "(2 of 5 are apart from the rest)".
    return refused(context, name + ": the pieces do not follow one another (" + std::to_string(left) + " of " +
                                std::to_string(total) + (left == 1 ? " is" : " are") + " apart from the rest)");
  }
  // The deque is moved into a vector in chain order, head first.
  return std::vector<Piece>(std::make_move_iterator(chain.begin()), std::make_move_iterator(chain.end()));
}

}  // namespace torv::kest::features::detail
