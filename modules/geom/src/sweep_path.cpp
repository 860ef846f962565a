/*
 * Builds the kernel wire that a sweep runs along, from line, arc and spline pieces, and gives the
 * sweep helpers that work on those pieces. pathWire turns each piece into an edge through
 * pieceEdge, with splines built by splineEdge, which first folds the flat knot list into distinct
 * knots and multiplicities. It chains the edges into one wire and records which piece made each
 * edge. reversedPath runs the same pieces backwards, isFinite checks each number of a piece, and
 * frameAlong picks a fixed frame for a direction.
 */
#include <algorithm>
#include <cmath>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include "occt_bridge.hpp"
#include "sweep_internal.hpp"

namespace torv::geom {
namespace {

// Knots no further apart than this count as one knot with a higher multiplicity.
constexpr double kSameKnot = 1e-12;
// A line shorter than this gives no edge; pathWire then skips it instead of failing.
constexpr double kNoPieceLength = 1e-12;
// Directions this close to the Z axis take their X axis from the Y axis.
constexpr double kNearZ = 1.0 / 64;

// Any other kind is read as a spline, both here and in isFinite and reversedPath.
enum PieceKind { kLine = 0, kArc = 1 };

// Flat knots to distinct knots with multiplicities.
void compressKnots(const std::vector<double>& flat, std::vector<double>& knots, std::vector<int>& mults) {
  // Only neighbours are compared, so the flat list must be in order; e.g. {0,0,0,1,1,1} gives
  // knots {0,1} and multiplicities {3,3}. The output vectors are appended to, so they must start
  // empty.
  for (const double k : flat) {
    if (!knots.empty() && std::fabs(k - knots.back()) <= kSameKnot) {
      ++mults.back();
      continue;
    }
    knots.push_back(k);
    mults.push_back(1);
  }
}

// Builds a non-periodic B-spline whose poles are moved by `o`; fewer than two poles give no edge,
// and a kernel exception on inconsistent degree, knots or multiplicities passes to the caller.
std::optional<TopoDS_Edge> splineEdge(const PathPiece& piece, const math::Vector3& o) {
  if (piece.poles.size() < 2) return std::nullopt;
  const int n = static_cast<int>(piece.poles.size());
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    poles.SetValue(i + 1, occt::toPnt(piece.poles[i] + o));
    // A weights list shorter than the poles is padded with 1 for the poles past its end.
    weights.SetValue(i + 1, i < static_cast<int>(piece.weights.size()) ? piece.weights[i] : 1.0);
  }
  std::vector<double> knots;
  std::vector<int> mults;
  compressKnots(piece.knots, knots, mults);
  // The arrays hold at least one slot even when the knot list is empty.
  TColStd_Array1OfReal k(1, std::max<int>(1, static_cast<int>(knots.size())));
  TColStd_Array1OfInteger m(1, std::max<int>(1, static_cast<int>(mults.size())));
  for (size_t i = 0; i < knots.size(); ++i) {
    k.SetValue(static_cast<int>(i) + 1, knots[i]);
    m.SetValue(static_cast<int>(i) + 1, mults[i]);
  }
  Handle(Geom_BSplineCurve) curve = new Geom_BSplineCurve(poles, weights, k, m, piece.degree, false, true);
  return BRepBuilderAPI_MakeEdge(curve).Edge();
}

// Every point is moved by `o` before it reaches the kernel.
std::optional<TopoDS_Edge> pieceEdge(const PathPiece& piece, const math::Vector3& o) {
  if (piece.kind == kLine) {
    if (distance(piece.start, piece.end) < kNoPieceLength) return std::nullopt;
    return BRepBuilderAPI_MakeEdge(occt::toPnt(piece.start + o), occt::toPnt(piece.end + o)).Edge();
  }
  if (piece.kind == kArc) {
    GC_MakeArcOfCircle arc(occt::toPnt(piece.start + o), occt::toPnt(piece.middle + o), occt::toPnt(piece.end + o));
    return BRepBuilderAPI_MakeEdge(arc.Value()).Edge();
  }
  return splineEdge(piece, o);
}

}  // namespace

// Each edge is stored with the index of its piece, so a skipped line leaves a gap; e.g. pieces
// line, zero-length line, arc give edges tagged 0 and 2. Edges are appended as they are made, so
// on failure `edges` may already hold some of them.
std::optional<TopoDS_Wire> pathWire(const std::vector<PathPiece>& pieces, const math::Vector3& offset,
                                    PathEdges& edges) {
  BRepBuilderAPI_MakeWire wire;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::optional<TopoDS_Edge> edge = pieceEdge(pieces[i], offset);
    if (!edge) {
      // Only a line may drop out; an arc or spline with no edge fails the whole wire.
      if (pieces[i].kind == kLine) continue;
      return std::nullopt;
    }
    edges.emplace_back(*edge, static_cast<int>(i));
    wire.Add(*edge);
    // The builder stops being done as soon as an edge does not connect to the wire so far.
    if (!wire.IsDone()) return std::nullopt;
  }
  // Also covers a piece list that is empty or all skipped, where the loop never checked.
  if (!wire.IsDone()) return std::nullopt;
  return wire.Wire();
}

// A spline's degree is an integer and needs no check; its poles, knots and weights are all
// checked.
bool isFinite(const PathPiece& piece) {
  if (piece.kind == kLine) return math::isFinite(piece.start) && math::isFinite(piece.end);
  if (piece.kind == kArc) return math::isFinite(piece.start) && math::isFinite(piece.middle) && math::isFinite(piece.end);
  for (const math::Vector3& p : piece.poles) {
    if (!math::isFinite(p)) return false;
  }
  for (const auto* list : {&piece.knots, &piece.weights}) {
    for (const double v : *list) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

// Pieces come back in reverse order with start and end swapped. Spline knots are mirrored as front
// + back − k in reverse order; e.g. {0,0,1,3,3} becomes {0,0,2,3,3}.
std::vector<PathPiece> reversedPath(const std::vector<PathPiece>& pieces) {
  std::vector<PathPiece> out(pieces.rbegin(), pieces.rend());
  for (PathPiece& p : out) {
    std::swap(p.start, p.end);
    // An arc keeps its middle point, which still lies on the same arc once the ends are swapped.
    if (p.kind == kLine || p.kind == kArc) continue;
    std::reverse(p.poles.begin(), p.poles.end());
    // Missing weights are 1: written out first, so that each weight stays
    // with its pole once both lists run backwards.
    if (!p.weights.empty() && p.weights.size() < p.poles.size()) p.weights.resize(p.poles.size(), 1.0);
    std::reverse(p.weights.begin(), p.weights.end());
    if (p.knots.empty()) continue;
    const double sum = p.knots.front() + p.knots.back();
    std::reverse(p.knots.begin(), p.knots.end());
    for (double& k : p.knots) k = sum - k;
  }
  return out;
}

AxisFrame frameAlong(const math::Vector3& direction) {
  const math::Vector3 n = direction.normalized();
  const bool nearZ = std::fabs(n.x) < kNearZ && std::fabs(n.y) < kNearZ;
  if (nearZ && n.z < 0) return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // For most directions x is Z × n and so lies flat; e.g. n = (1,0,0) gives x = (0,1,0) and y = n
  // × x = (0,0,1), with x × y = n.
  const math::Vector3 x = cross(nearZ ? math::Vector3{0, 1, 0} : math::Vector3{0, 0, 1}, n).normalized();
  AxisFrame f{x, cross(n, x).normalized(), n};
  // Flipping x and y together keeps the frame right-handed about the same z. E.g. n = (0,1,0)
  // first gives x = (−1,0,0) and y = (0,0,1), which become (1,0,0) and (0,0,−1).
  if (n.y > 1e-12) {
    f.x = f.x * -1.0;
    f.y = f.y * -1.0;
  }
  return f;
}

}  // namespace torv::geom
