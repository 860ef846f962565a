// Profile loops to kernel edges and wires.
//
// Notation: (u, v) is a 2D point of a loop, standing for the model point
// O + u X + v Y of the placement; N is the placement's normal.

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include "profile_internal.hpp"

namespace torv::geom {
namespace {

// Threshold below which a bulge, radius, axis ratio, knot step or parameter span counts as zero.
constexpr double kWireTiny = 1e-12;         // a zero bulge, radius, ratio or span
constexpr double kShortSegment = 1e-9;  // a segment this short is no segment
constexpr double kWholeEllipseMargin = 1e-9;      // an ellipse span this close to 2 pi is whole
// Consecutive pieces further apart than this make chainedWire fail instead of closing the gap.
constexpr double kMaxGap = 1e-5;        // largest gap chaining closes
constexpr double kWireTwoPi = 2 * M_PI;

gp_Dir modelDirection(const gp_Ax2& axes, const math::Vector2& d) {
  return gp_Dir(gp_Vec(axes.XDirection()) * d.x + gp_Vec(axes.YDirection()) * d.y);
}

void record(std::vector<PieceEdge>* pieceEdges, int loop, int piece, const TopoDS_Edge& edge) {
  if (pieceEdges != nullptr) pieceEdges->push_back({loop, piece, edgeMidpoint(edge)});
}

// The ellipse lies in the placement plane with its major axis along majorAxis. The minor radius is
// |ratio| times the major length. It is trimmed to [startAngle, endAngle] unless the span is
// within 1e-9 of 2 pi. For example, 0 to pi gives the half on the major axis's positive normal
// side.
Handle(Geom_Curve) ellipseCurve(const gp_Ax2& axes, const EllipseArc2& e) {
  const double major = e.majorAxis.length();
  const gp_Ax2 place(modelPoint(axes, e.center), axes.Direction(), modelDirection(axes, e.majorAxis / major));
  Handle(Geom_Curve) curve = new Geom_Ellipse(place, major, std::fabs(e.ratio) * major);
  if (std::fabs(std::fabs(e.endAngle - e.startAngle) - kWireTwoPi) > kWholeEllipseMargin) {
    curve = new Geom_TrimmedCurve(curve, e.startAngle, e.endAngle, true, true);
  }
  return curve;
}

struct KnotForm {
  std::vector<double> knots;
  std::vector<int> multiplicities;
};

// Folds a flat knot vector into distinct knots and multiplicities, merging each knot within 1e-12
// of the last distinct one. For example, {0,0,0,1,2,2,2} gives knots {0,1,2} and multiplicities
// {3,1,3}. Only neighbours are compared, so the input is read in order.
KnotForm distinctKnots(const std::vector<double>& flat) {
  KnotForm form;
  for (double k : flat) {
    if (!form.knots.empty() && std::fabs(k - form.knots.back()) <= kWireTiny) {
      ++form.multiplicities.back();
    } else {
      form.knots.push_back(k);
      form.multiplicities.push_back(1);
    }
  }
  return form;
}

// Poles are mapped into the model. A pole with no given weight takes 1.0, and the curve is built
// as non-periodic.
Handle(Geom_BSplineCurve) splineCurve(const gp_Ax2& axes, const BSpline2& s, const KnotForm& form) {
  const int n = static_cast<int>(s.poles.size());
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    poles.SetValue(i + 1, modelPoint(axes, s.poles[i]));
    weights.SetValue(i + 1, i < static_cast<int>(s.weights.size()) ? s.weights[i] : 1.0);
  }
  const int k = static_cast<int>(form.knots.size());
  TColStd_Array1OfReal knots(1, k);
  TColStd_Array1OfInteger mults(1, k);
  for (int i = 0; i < k; ++i) {
    knots.SetValue(i + 1, form.knots[i]);
    mults.SetValue(i + 1, form.multiplicities[i]);
  }
  return new Geom_BSplineCurve(poles, weights, knots, mults, s.degree, false, true);
}

bool isSplineShape(const BSpline2& s) { return s.poles.size() >= 2 && s.degree >= 1; }
bool isEllipseShape(const EllipseArc2& e) { return e.majorAxis.length() > kWireTiny && std::fabs(e.ratio) > kWireTiny; }

std::optional<TopoDS_Edge> splinePieceEdge(const gp_Ax2& axes, const ProfilePiece& piece) {
  const BSpline2& s = *piece.spline;
  if (!isSplineShape(s)) return std::nullopt;
  const KnotForm form = distinctKnots(s.knots);
  // At least two distinct knots are needed to give the curve a parameter span.
  if (form.knots.size() < 2) return std::nullopt;
  Handle(Geom_BSplineCurve) curve = splineCurve(axes, s, form);
  if (!piece.range) return BRepBuilderAPI_MakeEdge(curve).Edge();
  const auto [r0, r1] = *piece.range;
  // The range is ordered and then clamped to the curve's own span. For example, (3, -1) on a curve
  // over [0, 2] gives lo 0 and hi 2.
  const double lo = std::max(curve->FirstParameter(), std::min(r0, r1));
  const double hi = std::min(curve->LastParameter(), std::max(r0, r1));
  if (hi - lo <= kWireTiny) return std::nullopt;
  return BRepBuilderAPI_MakeEdge(curve, lo, hi).Edge();
}

// The arc's middle point M of the bulge convention.
math::Vector2 bulgeMiddle(const math::Vector2& a, const math::Vector2& b, double bulge) {
  const math::Vector2 d = b - a;
  return (a + b) / 2 + (bulge / 2) * math::Vector2{d.y, -d.x};
}

std::optional<TopoDS_Edge> segmentEdge(const gp_Ax2& axes, const math::Vector2& a, const math::Vector2& b,
                                       double bulge) {
  // Returns nullopt for a near-zero chord; the callers skip such a segment and move on.
  if ((b - a).length() < kShortSegment) return std::nullopt;
  if (std::fabs(bulge) < kWireTiny) return BRepBuilderAPI_MakeEdge(modelPoint(axes, a), modelPoint(axes, b)).Edge();
  GC_MakeArcOfCircle arc(modelPoint(axes, a), modelPoint(axes, bulgeMiddle(a, b, bulge)), modelPoint(axes, b));
  return BRepBuilderAPI_MakeEdge(arc.Value()).Edge();
}

TopoDS_Wire singleEdgeWire(const TopoDS_Edge& edge) { return BRepBuilderAPI_MakeWire(edge).Wire(); }

// A single-curve loop: open loops take the wire, closed ones only when closed.
std::optional<TopoDS_Wire> acceptWire(const TopoDS_Wire& wire, bool open) {
  // A closed loop is accepted when either the geometric or the flag test shows it closed.
  if (open || BRep_Tool::IsClosed(wire) || wire.Closed()) return wire;
  return std::nullopt;
}

// ---- chaining ------------------------------------------------------------

struct Run {
  // The edge's curve and parameter range, ps and pe at the first and last parameter, and forward
  // telling whether the wire walks first to last. head and tail give the walked start and end.
  TopoDS_Edge edge;
  Handle(Geom_Curve) curve;
  double first = 0, last = 0;
  gp_Pnt ps, pe;
  bool forward = true;
  [[nodiscard]] const gp_Pnt& head() const { return forward ? ps : pe; }
  [[nodiscard]] const gp_Pnt& tail() const { return forward ? pe : ps; }
};

double nearerEnd(const gp_Pnt& p, const Run& r) { return std::min(p.Distance(r.ps), p.Distance(r.pe)); }

// The first run's direction is chosen so that its tail is the end nearer the second run, and each
// later run starts at the end nearer the previous tail. For example, run 0 from (0,0) to (1,0)
// with run 1 touching (1,1e-6) stays forward. runs[1] needs two edges, which chainedWire ensures.
std::vector<Run> directedRuns(const std::vector<TopoDS_Edge>& edges) {
  std::vector<Run> runs;
  for (const TopoDS_Edge& e : edges) {
    Run r;
    r.edge = e;
    r.curve = BRep_Tool::Curve(e, r.first, r.last);
    r.ps = r.curve->Value(r.first);
    r.pe = r.curve->Value(r.last);
    runs.push_back(r);
  }
  runs[0].forward = nearerEnd(runs[0].ps, runs[1]) >= nearerEnd(runs[0].pe, runs[1]);
  for (size_t j = 1; j < runs.size(); ++j) {
    const gp_Pnt e = runs[j - 1].tail();
    runs[j].forward = e.Distance(runs[j].ps) <= e.Distance(runs[j].pe);
  }
  return runs;
}

TopoDS_Vertex vertexAt(const gp_Pnt& p, double tolerance) {
  TopoDS_Vertex v;
  BRep_Builder().MakeVertex(v, p, tolerance);
  return v;
}

// Rebuilds the edges between shared junction vertices so that small gaps
// between consecutive pieces close; the curves and ranges stay the same.
std::optional<TopoDS_Wire> chainedWire(const std::vector<TopoDS_Edge>& edges, bool open) {
  if (edges.size() < 2) return std::nullopt;
  const std::vector<Run> runs = directedRuns(edges);
  const size_t n = runs.size();
  std::vector<TopoDS_Vertex> junctions;
  for (size_t g = 0; g < n; ++g) {
    const gp_Pnt h = runs[g].tail();
    const gp_Pnt m = (g + 1 < n) ? runs[g + 1].head() : (open ? h : runs[0].head());
    const double gap = h.Distance(m);
    if (gap > kMaxGap) return std::nullopt;
    // Junction g sits midway between run g's tail and the next head, or run 0's head for a closed
    // loop. Its tolerance of 4 × gap + 1e-7 covers both ends: a 2e-6 gap gives 8.1e-6 with each
    // end 1e-6 away. An open loop's last junction is its own tail.
    junctions.push_back(vertexAt(gp_Pnt((h.XYZ() + m.XYZ()) / 2), 4 * gap + 1e-7));
  }
  // Used only by an open loop, as the start vertex of its first edge.
  const TopoDS_Vertex openStart = vertexAt(runs[0].head(), 1e-7);
  TopoDS_Wire wire;
  BRep_Builder builder;
  builder.MakeWire(wire);
  for (size_t k = 0; k < n; ++k) {
    // Edge k runs from junction k-1 to junction k. In a closed loop the first edge starts at the
    // last junction, so the ring shares vertices.
    const TopoDS_Vertex& from = k > 0 ? junctions[k - 1] : (open ? openStart : junctions[n - 1]);
    const TopoDS_Vertex& to = junctions[k];
    const Run& r = runs[k];
    // Vertices must follow parameter order, so a backward run is built from `to` at its first
    // parameter. It is then reversed so the wire still walks from `from` to `to`.
    BRepBuilderAPI_MakeEdge made = r.forward ? BRepBuilderAPI_MakeEdge(r.curve, from, to, r.first, r.last)
                                             : BRepBuilderAPI_MakeEdge(r.curve, to, from, r.first, r.last);
    if (!made.IsDone()) return std::nullopt;
    TopoDS_Edge edge = made.Edge();
    if (!r.forward) edge.Reverse();
    builder.Add(wire, edge);
  }
  wire.Closed(!open);
  return wire;
}

// ---- the forms of a loop -------------------------------------------------

std::optional<TopoDS_Wire> piecesWire(const gp_Ax2& axes, const ProfileLoop& loop, std::vector<PieceEdge>* out,
                                      int loopIndex) {
  std::vector<TopoDS_Edge> edges;
  BRepBuilderAPI_MakeWire builder;
  bool added = true;
  // Pieces that give no edge are skipped, while the recorded piece index stays the original
  // position i.
  for (size_t i = 0; i < loop.pieces.size(); ++i) {
    const std::optional<TopoDS_Edge> edge = pieceEdge(axes, loop.pieces[i]);
    if (!edge) continue;
    record(out, loopIndex, static_cast<int>(i), *edge);
    edges.push_back(*edge);
    builder.Add(*edge);
    // Once one Add fails, the plain wire is abandoned for good.
    added = added && builder.IsDone();
  }
  if (added && !edges.empty() && (loop.open || builder.Wire().Closed() || BRep_Tool::IsClosed(builder.Wire()))) {
    return builder.Wire();
  }
  // Reached when the plain wire failed or a closed loop did not close. chainedWire keeps each
  // edge's curve and range, so the midpoints already recorded still match.
  return chainedWire(edges, loop.open);
}

std::optional<TopoDS_Wire> polylineWire(const gp_Ax2& axes, const ProfileLoop& loop, std::vector<PieceEdge>* out,
                                        int loopIndex) {
  const size_t count = loop.points.size();
  // An open loop of n points has n-1 segments. A closed loop has n, the last wrapping to point 0
  // through the modulo: a closed triangle's segment 2 runs from point 2 to point 0.
  const size_t segments = loop.open ? (count == 0 ? 0 : count - 1) : count;
  BRepBuilderAPI_MakeWire builder;
  int made = 0;
  for (size_t i = 0; i < segments; ++i) {
    // A missing bulge means a straight segment.
    const double bulge = i < loop.bulges.size() ? loop.bulges[i] : 0.0;
    const std::optional<TopoDS_Edge> edge =
        segmentEdge(axes, loop.points[i], loop.points[(i + 1) % count], bulge);
    if (!edge) continue;
    record(out, loopIndex, static_cast<int>(i), *edge);
    builder.Add(*edge);
    if (!builder.IsDone()) return std::nullopt;
    ++made;
  }
  // A closed loop needs at least two edges (two arcs can make a circle), and an open one needs
  // one.
  if (made < (loop.open ? 1 : 2)) return std::nullopt;
  return acceptWire(builder.Wire(), loop.open);
}

// The normal is flipped for a clockwise circle so the edge runs the stated way. X points from the
// centre towards loop.points[0], so the circle's parameter starts at that point. The edge is
// recorded as piece 0.
std::optional<TopoDS_Wire> circleWire(const gp_Ax2& axes, const Circle2& c, const ProfileLoop& loop,
                                      std::vector<PieceEdge>* out, int loopIndex) {
  if (c.radius <= kWireTiny) return std::nullopt;
  const gp_Dir normal = c.counterClockwise ? axes.Direction() : axes.Direction().Reversed();
  const gp_Ax2 place(modelPoint(axes, c.center), normal, modelDirection(axes, (loop.points[0] - c.center) / c.radius));
  const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(new Geom_Circle(place, c.radius)).Edge();
  record(out, loopIndex, 0, edge);
  return singleEdgeWire(edge);
}

}  // namespace

gp_Pnt modelPoint(const gp_Ax2& axes, const math::Vector2& p) {
  return axes.Location().Translated(gp_Vec(axes.XDirection()) * p.x + gp_Vec(axes.YDirection()) * p.y);
}

// Midpoint by parameter, not by arc length.
gp_Pnt edgeMidpoint(const TopoDS_Edge& edge) {
  BRepAdaptor_Curve curve(edge);
  return curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
}

// An ellipse is tried first, then a spline, then a straight or bulged segment. An ellipse with a
// near-zero span or a degenerate shape gives no edge.
std::optional<TopoDS_Edge> pieceEdge(const gp_Ax2& axes, const ProfilePiece& piece) {
  if (piece.ellipse) {
    const EllipseArc2& e = *piece.ellipse;
    if (!isEllipseShape(e) || std::fabs(e.endAngle - e.startAngle) <= kWireTiny) return std::nullopt;
    return BRepBuilderAPI_MakeEdge(ellipseCurve(axes, e)).Edge();
  }
  if (piece.spline) return splinePieceEdge(axes, piece);
  return segmentEdge(axes, piece.start, piece.end, piece.bulge);
}

// A loop's forms are tried in this order: pieces, ellipse, spline, full circle, then points with
// bulges. Each single-curve form is recorded as piece 0.
std::optional<TopoDS_Wire> loopWire(const gp_Ax2& axes, const ProfileLoop& loop, std::vector<PieceEdge>* pieceEdges,
                                    int loopIndex) {
  if (!loop.pieces.empty()) return piecesWire(axes, loop, pieceEdges, loopIndex);
  if (loop.ellipse) {
    if (!isEllipseShape(*loop.ellipse)) return std::nullopt;
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(ellipseCurve(axes, *loop.ellipse)).Edge();
    record(pieceEdges, loopIndex, 0, edge);
    return acceptWire(singleEdgeWire(edge), loop.open);
  }
  if (loop.spline) {
    if (!isSplineShape(*loop.spline)) return std::nullopt;
    const TopoDS_Edge edge =
        BRepBuilderAPI_MakeEdge(splineCurve(axes, *loop.spline, distinctKnots(loop.spline->knots))).Edge();
    record(pieceEdges, loopIndex, 0, edge);
    return acceptWire(singleEdgeWire(edge), loop.open);
  }
  if (const std::optional<Circle2> circle = fullCircle(loop)) {
    return circleWire(axes, *circle, loop, pieceEdges, loopIndex);
  }
  return polylineWire(axes, loop, pieceEdges, loopIndex);
}

}  // namespace torv::geom
