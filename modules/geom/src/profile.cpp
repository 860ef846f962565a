/*
 * Turns profile loops into a planar kernel face and answers area and circle questions about them.
 * A loop is given as pieces, an ellipse, a spline, or points with bulges. profileFace measures
 * each loop's signed area and takes the largest as the outer loop, which it places first. It
 * orients the outer loop to a positive area and the holes to negative ones, then builds the face
 * on the frame's plane and repairs and validates it. makeRegion and makeProfileFace run this
 * inside the kernel guard, after the frame conversion and the finiteness check.
 */
#include "torv/geom/profile.hpp"

#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <ShapeFix_Face.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>

#include "occt_bridge.hpp"
#include "profile_internal.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr double kTiny = 1e-12;
constexpr double kProfileSamePoint = 1e-9;

// Sums the cross product of each point with the next, the last wrapping to the first. Example:
// (0,0),(1,0),(0,1) gives 0 + 1 + 0 = 1, twice the triangle's area of 0.5.
double shoelace(const std::vector<math::Vector2>& p) {
  double sum = 0;
  for (size_t k = 0; k < p.size(); ++k) sum += math::cross(p[k], p[(k + 1) % p.size()]);
  return sum;
}

// Missing bulges count as straight, so a bulge list shorter than the point list leaves the later
// segments at 0.
double bulgeOf(const ProfileLoop& loop, size_t segment) {
  return segment < loop.bulges.size() ? loop.bulges[segment] : 0.0;
}

// Twice the signed area between a bulge arc and its chord.
double twiceSegmentArea(const math::Vector2& a, const math::Vector2& b, double bulge) {
  // The arc's included angle is 4·atan|bulge|. The radius follows from chord = 2r·sin(theta/2),
  // and (theta − sin theta)·r² is twice the circular segment's area. Example: bulge 1 gives theta
  // = pi; on a chord of 2 that makes r = 1 and pi·1, twice the half disc's pi/2.
  const double theta = 4 * std::fabs(std::atan(bulge));
  const double r = (b - a).length() / (2 * std::sin(theta / 2));
  return (bulge > 0 ? 1.0 : -1.0) * (theta - std::sin(theta)) * r * r;
}

double polylineArea(const ProfileLoop& loop) {
  if (loop.points.empty()) return 0;
  double sum = shoelace(loop.points);
  const size_t n = loop.points.size();
  // An open loop has no segment back from its last point to its first.
  const size_t segments = loop.open ? n - 1 : n;
  // Each arc adds its segment to the chord polygon's area. Bulges below kTiny are treated as
  // straight and add nothing.
  for (size_t i = 0; i < segments; ++i) {
    const double b = bulgeOf(loop, i);
    if (std::fabs(b) > kTiny) sum += twiceSegmentArea(loop.points[i], loop.points[(i + 1) % n], b);
  }
  return sum;
}

// Twice the signed area the wire encloses, from 65 samples per edge in the
// placement's 2D frame. Each edge adds its own part of the boundary integral,
// walked in the direction the wire runs it, so the order in which the wire
// stores its edges does not matter: a loop whose pieces are listed against
// its direction gets its true area.
double sampledArea(const gp_Ax2& axes, const TopoDS_Wire& wire) {
  const gp_Pnt o = axes.Location();
  const gp_Vec x(axes.XDirection()), y(axes.YDirection());
  double sum = 0;
  for (TopoDS_Iterator it(wire); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
    BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter(), last = curve.LastParameter();
    const bool reversed = edge.Orientation() == TopAbs_REVERSED;
    math::Vector2 previous;
    for (int i = 0; i <= 64; ++i) {
      // A reversed edge is sampled from its last parameter back to its first, so the 64 chords
      // follow the wire's direction of travel.
      const double f = reversed ? 1.0 - i / 64.0 : i / 64.0;
      // Projects each sample onto the frame's X and Y directions, giving 2D coordinates relative
      // to the frame origin for the cross-product sum.
      const gp_Vec d(o, curve.Value(first + (last - first) * f));
      const math::Vector2 p{d.Dot(x), d.Dot(y)};
      if (i > 0) sum += math::cross(previous, p);
      previous = p;
    }
  }
  return sum;
}

// Runs the kernel's face repair and then a full validity check. A face that is still invalid after
// the repair is refused as self-crossing.
core::Result<TopoDS_Face> fixedFace(const TopoDS_Face& face) {
  Handle(ShapeFix_Face) fixer = new ShapeFix_Face(face);
  fixer->Perform();
  const TopoDS_Face fixed = fixer->Face();
  if (!BRepCheck_Analyzer(fixed, true).IsValid()) return refused("the profile crosses itself");
  return fixed;
}

// Loop 0 and the outer loop change places, so the outer loop comes first.
std::vector<int> faceOrder(size_t count, int outer) {
  // Example: count 3 with outer 2 gives the order {2, 1, 0}.
  std::vector<int> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<int>(i);
  std::swap(order[0], order[outer]);
  return order;
}

// The frame is checked first, then finiteness, then the face, so a bad frame is reported before
// bad loops. This path asks for no edge tracing.
core::Result<Body> sheetOf(const Frame& frame, const std::vector<ProfileLoop>& loops) {
  auto axes = occt::toAx2(frame);
  if (core::isError(axes)) return core::errorOf(axes);
  if (!allFinite(loops)) return refused("a profile loop is open or too small");
  auto face = profileFace(core::valueOf(axes), loops, nullptr);
  if (core::isError(face)) return core::errorOf(face);
  return Body(core::valueOf(face));
}

bool finite(const std::vector<double>& values) {
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

bool finite(const EllipseArc2& e) {
  return math::isFinite(e.center) && math::isFinite(e.majorAxis) && std::isfinite(e.ratio) &&
         std::isfinite(e.startAngle) && std::isfinite(e.endAngle);
}

bool finite(const BSpline2& s) {
  for (const math::Vector2& p : s.poles) {
    if (!math::isFinite(p)) return false;
  }
  return finite(s.knots) && finite(s.weights);
}

// A piece is checked as the first form it has: ellipse, then spline, then a bulged segment from
// start to end. A spline piece's optional parameter range must be finite as well.
bool finite(const ProfilePiece& piece) {
  if (piece.ellipse) return finite(*piece.ellipse);
  if (piece.spline) {
    return finite(*piece.spline) && (!piece.range || (std::isfinite(piece.range->first) &&
                                                      std::isfinite(piece.range->second)));
  }
  return math::isFinite(piece.start) && math::isFinite(piece.end) && std::isfinite(piece.bulge);
}

}  // namespace

// Pieces, when present, decide alone. Otherwise the ellipse, then the spline, then the points
// decide. Only bulges that pair with a point are checked; extra bulges are ignored.
bool isFinite(const ProfileLoop& loop) {
  if (!loop.pieces.empty()) {
    for (const ProfilePiece& piece : loop.pieces) {
      if (!finite(piece)) return false;
    }
    return true;
  }
  if (loop.ellipse) return finite(*loop.ellipse);
  if (loop.spline) return finite(*loop.spline);
  for (const math::Vector2& p : loop.points) {
    if (!math::isFinite(p)) return false;
  }
  for (size_t i = 0; i < loop.bulges.size() && i < loop.points.size(); ++i) {
    if (!std::isfinite(loop.bulges[i])) return false;
  }
  return true;
}

bool allFinite(const std::vector<ProfileLoop>& loops) {
  for (const ProfileLoop& loop : loops) {
    if (!isFinite(loop)) return false;
  }
  return true;
}

// Pieces give 0 here; the twiceSignedArea that takes axes samples their wire instead.
double ProfileLoop::twiceSignedArea() const {
  // Pieces take precedence over every other form, even when those are set.
  if (!pieces.empty()) return 0;
  if (ellipse) {
    // Twice pi·a·b with b = ratio·a, signed by the sweep direction; the angles matter only for
    // that sign. Example: a major axis of length 2 and ratio 0.5 give 0.5·2·pi·4 = 4pi, twice the
    // area pi·2·1.
    const double sign = ellipse->endAngle - ellipse->startAngle >= 0 ? 1.0 : -1.0;
    return ellipse->ratio * 2 * M_PI * math::square(ellipse->majorAxis.length()) * sign;
  }
  // A spline's area is taken from its control polygon, not from the curve itself.
  if (spline) return shoelace(spline->poles);
  return polylineArea(*this);
}

// The center lies at the chord midpoint, offset by the chord vector turned a quarter turn
// counterclockwise and scaled by f = (1 − x²)/(4x). Example: a = (0,0), b = (2,0) with bulge 1
// gives f = 0 and center (1,0). Out-of-range or near-straight segments have no center.
std::optional<math::Vector2> bulgeCenter(const ProfileLoop& loop, int segment) {
  const size_t n = loop.points.size();
  if (segment < 0 || static_cast<size_t>(segment) >= n) return std::nullopt;
  const double x = bulgeOf(loop, segment);
  if (std::fabs(x) < kTiny) return std::nullopt;
  const math::Vector2 a = loop.points[segment], b = loop.points[(segment + 1) % n];
  const double f = (1 - x * x) / (4 * x);
  return math::Vector2{(a.x + b.x) / 2 - (b.y - a.y) * f, (a.y + b.y) / 2 + (b.x - a.x) * f};
}

// A closed loop made only of bulged points is a full circle when every arc center matches segment
// 0's within kProfileSamePoint and the included angles sum to ±2pi. Example: points (0,0),(2,0)
// with bulges 1 and 1 both give center (1,0) and angles pi + pi. That makes a counterclockwise
// circle of radius 1.
std::optional<Circle2> fullCircle(const ProfileLoop& loop) {
  if (loop.open || !loop.pieces.empty() || loop.ellipse || loop.spline) return std::nullopt;
  if (loop.points.size() < 2 || loop.bulges.size() < loop.points.size()) return std::nullopt;
  const std::optional<math::Vector2> c = bulgeCenter(loop, 0);
  if (!c) return std::nullopt;
  double sum = 0;
  for (size_t i = 0; i < loop.points.size(); ++i) {
    const std::optional<math::Vector2> ci = bulgeCenter(loop, static_cast<int>(i));
    if (!ci || math::distance(*ci, *c) > kProfileSamePoint) return std::nullopt;
    sum += 4 * std::atan(loop.bulges[i]);
  }
  if (std::fabs(std::fabs(sum) - 2 * M_PI) > kProfileSamePoint) return std::nullopt;
  return Circle2{*c, math::distance(loop.points[0], *c), sum > 0};
}

// A loop built from pieces is turned into a wire and sampled. If no wire can be built, the loop
// counts as area 0.
double twiceSignedArea(const gp_Ax2& axes, const ProfileLoop& loop) {
  if (loop.pieces.empty()) return loop.twiceSignedArea();
  const std::optional<TopoDS_Wire> wire = loopWire(axes, loop, nullptr, 0);
  return wire ? sampledArea(axes, *wire) : 0.0;
}

// The comparison is strictly greater, so the first of equal areas wins; an empty list gives 0.
int outerLoopIndex(const std::vector<double>& areas) {
  int outer = 0;
  for (size_t i = 1; i < areas.size(); ++i) {
    if (std::fabs(areas[i]) > std::fabs(areas[outer])) outer = static_cast<int>(i);
  }
  return outer;
}

core::Result<TopoDS_Face> profileFace(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops,
                                      std::vector<PieceEdge>* pieceEdges) {
  if (loops.empty()) return refused("an extrusion needs a profile");
  std::vector<double> areas;
  for (const ProfileLoop& loop : loops) areas.push_back(twiceSignedArea(axes, loop));
  const int outer = outerLoopIndex(areas);
  std::vector<TopoDS_Wire> wires;
  for (int i : faceOrder(loops.size(), outer)) {
    // The loop's original index, not its position in the face order, is recorded for pieceEdges.
    std::optional<TopoDS_Wire> wire = loopWire(axes, loops[i], pieceEdges, i);
    if (!wire) return refused("a profile loop is open or too small");
    // The outer wire is reversed unless its area is positive, and each hole unless its area is not
    // positive, so the two end with opposite signs. An outer loop of zero area is reversed.
    const bool reverse = (i == outer) ? areas[i] <= 0 : areas[i] > 0;
    wires.push_back(reverse ? TopoDS::Wire(wire->Reversed()) : *wire);
  }
  // wires[0] is the outer loop. Adding holes stops at the first one that leaves the maker failed,
  // and that failure is reported below.
  BRepBuilderAPI_MakeFace maker(gp_Pln(gp_Ax3(axes)), wires[0], true);
  for (size_t i = 1; i < wires.size() && maker.IsDone(); ++i) maker.Add(wires[i]);
  if (!maker.IsDone()) return occt::kernelError("EXTRUDE", "the profile is not a planar region");
  return fixedFace(maker.Face());
}

core::Result<Body> makeRegion(const Frame& frame, const std::vector<ProfileLoop>& loops) {
  return occt::guarded<Body>("REGION", [&]() -> core::Result<Body> {
    auto sheet = sheetOf(frame, loops);
    // Only REGION turns an empty sheet into a kernel error; makeProfileFace returns such a sheet
    // as it is.
    if (!core::isError(sheet) && core::valueOf(sheet).isEmpty()) return occt::kernelError("REGION", "no face");
    return sheet;
  });
}

core::Result<Body> makeProfileFace(const Frame& frame, const std::vector<ProfileLoop>& loops) {
  return occt::guarded<Body>("Face", [&] { return sheetOf(frame, loops); });
}

}  // namespace torv::geom
