#include "torv/geom/hidden_lines.hpp"

#include <cmath>
#include <numbers>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <TopoDS_Compound.hxx>

#include "curve_sampling.hpp"
#include "holed_face_tiles.hpp"
#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

using Polylines = std::vector<std::vector<math::Vector2>>;
using Arcs = std::vector<std::optional<ProjectedArc>>;

math::Vector2 planar(const gp_Pnt& p) { return {p.X(), p.Y()}; }

double ellipseAngle(math::Vector2 point, math::Vector2 center, math::Vector2 direction, double major,
                    double minor) {
  const math::Vector2 u = point - center;
  const double angle = std::atan2((direction.x * u.y - direction.y * u.x) / minor,
                                  (direction.x * u.x + direction.y * u.y) / major);
  return angle < 0 ? angle + kTwoPi : angle;
}

std::optional<ProjectedArc> arcOf(const BRepAdaptor_Curve& curve) {
  gp_Ax2 position;
  double major = 0, minor = 0;
  if (curve.GetType() == GeomAbs_Circle) {
    position = curve.Circle().Position();
    major = minor = curve.Circle().Radius();
  } else if (curve.GetType() == GeomAbs_Ellipse) {
    position = curve.Ellipse().Position();
    major = curve.Ellipse().MajorRadius();
    minor = curve.Ellipse().MinorRadius();
  } else {
    return std::nullopt;
  }
  if (!(major > 0 && minor > 0)) return std::nullopt;
  ProjectedArc arc;
  arc.center = planar(position.Location());
  const math::Vector2 direction{position.XDirection().X(), position.XDirection().Y()};
  arc.majorAxis = direction * major;
  arc.ratio = minor / major;
  const double first = curve.FirstParameter(), last = curve.LastParameter();
  if (last - first >= kTwoPi - 1e-9) {
    arc.full = true;
    arc.end = kTwoPi;
    return arc;
  }
  const auto angleAt = [&](double u) { return ellipseAngle(planar(curve.Value(u)), arc.center, direction, major, minor); };
  const double a = angleAt(first), b = angleAt(last), m = angleAt((first + last) / 2);
  const auto sweep = [a](double u) { return u - a < 0 ? u - a + kTwoPi : u - a; };
  // Stored counter-clockwise whichever way the curve runs.
  arc.start = sweep(m) <= sweep(b) ? a : b;
  arc.end = sweep(m) <= sweep(b) ? b : a;
  return arc;
}

void sampleEdge(const TopoDS_Edge& edge, double tolerance, Polylines& polylines, Arcs& arcs) {
  const BRepAdaptor_Curve curve(edge);
  std::vector<math::Vector2> points;
  if (curve.GetType() == GeomAbs_Line) {
    points = {planar(curve.Value(curve.FirstParameter())), planar(curve.Value(curve.LastParameter()))};
  } else {
    for (const gp_Pnt& p : occt::sampledCurve(curve, 0.1, tolerance)) points.push_back(planar(p));
  }
  if (points.size() < 2) return;
  // The arc is found before either list grows, so that a kernel failure on
  // this edge cannot leave the two lists of different lengths.
  std::optional<ProjectedArc> arc = arcOf(curve);
  polylines.push_back(std::move(points));
  arcs.push_back(std::move(arc));
}

void sampleEdges(const TopoDS_Shape& compound, double tolerance, Polylines& polylines, Arcs& arcs) {
  if (compound.IsNull()) return;
  for (TopExp_Explorer it(compound, TopAbs_EDGE); it.More(); it.Next()) {
    try {
      sampleEdge(TopoDS::Edge(it.Current()), tolerance, polylines, arcs);
    } catch (const Standard_Failure&) {
      // One edge the kernel cannot sample is left out of the drawing.
    }
  }
}

// The polygon maker with the points, each skipped when within 1e-12 of the
// one before it in the list.
void addDistinct(BRepBuilderAPI_MakePolygon& polygon, const std::vector<math::Vector3>& points, int& added) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) {
      const math::Vector3 d = points[i] - points[i - 1];
      if (std::fabs(d.x) < 1e-12 && std::fabs(d.y) < 1e-12 && std::fabs(d.z) < 1e-12) continue;
    }
    polygon.Add(occt::toPnt(points[i]));
    ++added;
  }
}

TopoDS_Shape faceFromPolygon(const std::vector<math::Vector3>& points) {
  BRepBuilderAPI_MakePolygon polygon;
  int added = 0;
  addDistinct(polygon, points, added);
  if (added < 3) return {};
  polygon.Close();
  if (!polygon.IsDone()) return {};
  BRepBuilderAPI_MakeFace face(polygon.Wire(), true);
  if (!face.IsDone()) return {};
  return face.Face();
}

TopoDS_Shape wireFromPolyline(const std::vector<math::Vector3>& points) {
  BRepBuilderAPI_MakePolygon polygon;
  int added = 0;
  addDistinct(polygon, points, added);
  if (added <= 1 || !polygon.IsDone()) return {};
  return polygon.Wire();
}

// The piece's shapes in one compound; null when it has none.
bool allFinite(const std::vector<HiddenLinePiece>& pieces) {
  for (const HiddenLinePiece& piece : pieces) {
    for (const auto* lines : {&piece.outlines, &piece.polylines}) {
      for (const auto& line : *lines) {
        for (const math::Vector3& p : line) {
          if (!math::isFinite(p)) return false;
        }
      }
    }
  }
  return true;
}

// A planar face is tiled only when its normal is within 60° of the direction
// to the eye.
constexpr double kLeastFacingToTile = 0.5;

bool facesEye(const TopoDS_Face& face, const gp_Dir& toEye) {
  TopLoc_Location location;
  const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face, location));
  if (plane.IsNull()) return false;
  const gp_Dir normal = plane->Axis().Direction().Transformed(location.Transformation());
  return std::fabs(normal.Dot(toEye)) >= kLeastFacingToTile;
}

// The copy with its well-facing holed faces tiled, seams smooth; the copy
// itself for a perspective view, whose direction to the eye changes across
// the model.
TopoDS_Shape tiledForView(const TopoDS_Shape& copy, const HiddenLineView& view) {
  if (!view.tileHoledFaces || view.perspective) return copy;
  const gp_Dir toEye(view.frame.z.x, view.frame.z.y, view.frame.z.z);
  TilingOptions options;
  options.smoothSeams = true;
  options.accepts = [&toEye](const TopoDS_Face& face) { return facesEye(face, toEye); };
  // A tiling the kernel fails at only costs time.
  return occt::guardedOr(copy, [&] { return withHoledFacesTiled(copy, options).shape; });
}

TopoDS_Shape pieceShape(const HiddenLinePiece& piece, const HiddenLineView& view, bool tangentEdges) {
  TopoDS_Compound compound;
  BRep_Builder builder;
  builder.MakeCompound(compound);
  bool any = false;
  const auto add = [&](const TopoDS_Shape& shape) {
    if (shape.IsNull()) return;
    builder.Add(compound, shape);
    any = true;
  };
  if (piece.body != nullptr && !piece.body->isEmpty()) {
    // A copy: the body's own shape is never changed, and putting it in the
    // compound would already mark it as no longer free. Edges between
    // tangent faces are marked smooth on the copy.
    TopoDS_Shape copy = tiledForView(BRepBuilderAPI_Copy(piece.body->shape(), true, false).Shape(), view);
    if (!tangentEdges) BRepLib::EncodeRegularity(copy, 1e-10);
    add(copy);
  }
  for (const auto& outline : piece.outlines) add(faceFromPolygon(outline));
  for (const auto& polyline : piece.polylines) add(wireFromPolyline(polyline));
  return any ? TopoDS_Shape(compound) : TopoDS_Shape();
}

// Raises when z or x is zero or x is parallel to z.
HLRAlgo_Projector projectorOf(const HiddenLineView& view) {
  const gp_Dir n(view.frame.z.x, view.frame.z.y, view.frame.z.z);
  const gp_Vec x(view.frame.x.x, view.frame.x.y, view.frame.x.z);
  const gp_Dir xDir(gp_Vec(n).Crossed(x.Crossed(gp_Vec(n))));
  const gp_Ax2 axes(occt::toPnt(view.frame.origin), n, xDir);
  if (view.perspective && view.focus > 0) return HLRAlgo_Projector(axes, view.focus);
  return HLRAlgo_Projector(axes);
}

void extract(HLRBRep_HLRToShape& lines, const TopoDS_Shape& shape, double tolerance, bool tangentEdges,
             HiddenLineCurves& out) {
  sampleEdges(lines.VCompound(shape), tolerance, out.visible, out.visibleArcs);
  if (tangentEdges) sampleEdges(lines.Rg1LineVCompound(shape), tolerance, out.visible, out.visibleArcs);
  sampleEdges(lines.OutLineVCompound(shape), tolerance, out.visible, out.visibleArcs);
  sampleEdges(lines.HCompound(shape), tolerance, out.hidden, out.hiddenArcs);
  if (tangentEdges) sampleEdges(lines.Rg1LineHCompound(shape), tolerance, out.hidden, out.hiddenArcs);
  sampleEdges(lines.OutLineHCompound(shape), tolerance, out.hidden, out.hiddenArcs);
}

}  // namespace

core::Result<std::vector<HiddenLineCurves>> projectHiddenLines(const std::vector<HiddenLinePiece>& pieces,
                                                               const HiddenLineView& view, double tolerance,
                                                               bool tangentEdges) {
  // The kernel takes a direction of not-a-number and hides everything,
  // which would pass for an empty view.
  if (!math::isFinite(view.frame.z)) return core::refused("the view direction is not a number");
  if (!math::isFinite(view.frame.origin) || !math::isFinite(view.frame.x) ||
      (view.perspective && !std::isfinite(view.focus))) {
    return core::refused("the view is not a number");
  }
  if (!allFinite(pieces)) return core::refused("an outline or polyline point is not a number");
  std::vector<HiddenLineCurves> result(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) result[i].key = pieces[i].key;
  if (pieces.empty()) return result;
  // An endless deflection would sample nothing: taken as none given.
  if (!(tolerance > 0) || !std::isfinite(tolerance)) tolerance = 0.001;
  using Curves = std::vector<HiddenLineCurves>;
  return occt::guarded<Curves>("Hidden-line removal", [&]() -> core::Result<Curves> {
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    std::vector<TopoDS_Shape> shapes;
    for (const auto& piece : pieces) {
      shapes.push_back(pieceShape(piece, view, tangentEdges));
      if (!shapes.back().IsNull()) algo->Add(shapes.back(), 0);
    }
    algo->Projector(projectorOf(view));
    algo->Update();
    algo->Hide();
    HLRBRep_HLRToShape lines(algo);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (!shapes[i].IsNull()) extract(lines, shapes[i], tolerance, tangentEdges, result[i]);
    }
    return result;
  });
}

}  // namespace torv::geom
