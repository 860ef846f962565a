#include <cmath>
#include <unordered_set>
#include <vector>

#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_TEdge.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_TShape.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Trsf.hxx>

#include "saved_shape_check.hpp"

namespace torv::geom {
namespace {

// Past this the kernel's evaluators step through a range for ever.
constexpr double kMaxParameter = 1e10;

bool withinRange(double parameter) { return std::abs(parameter) <= kMaxParameter; }  // NaN fails too

// The orientation is read as a raw byte: anything past the last enumerator
// would index the kernel's orientation tables out of bounds.
bool soundPlacement(const TopoDS_Shape& shape) {
  if (static_cast<int>(shape.Orientation()) > static_cast<int>(TopAbs_EXTERNAL)) return false;
  const gp_Trsf& t = shape.Location().Transformation();
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= 4; ++column) {
      if (!std::isfinite(t.Value(row, column))) return false;
    }
  }
  return true;
}

// Later steps take an edge's end points and its 3D curve without checking.
bool soundEdge(const TopoDS_Edge& edge) {
  TopoDS_Vertex first, last;
  TopExp::Vertices(edge, first, last);
  if (first.IsNull() || last.IsNull()) return false;
  const Handle(BRep_TEdge) data = Handle(BRep_TEdge)::DownCast(edge.TShape());
  if (data.IsNull()) return false;
  bool hasCurve = false;
  for (BRep_ListIteratorOfListOfCurveRepresentation it(data->Curves()); it.More(); it.Next()) {
    const Handle(BRep_CurveRepresentation)& representation = it.Value();
    // The kernel gives a degenerated edge it reads a 3D representation without
    // a curve, whose range (the largest doubles) means nothing.
    if (representation->IsCurve3D() && representation->Curve3D().IsNull()) continue;
    hasCurve = hasCurve || representation->IsCurve3D();
    const Handle(BRep_GCurve) ranged = Handle(BRep_GCurve)::DownCast(representation);
    if (!ranged.IsNull() && !(withinRange(ranged->First()) && withinRange(ranged->Last()))) return false;
  }
  return hasCurve || data->Degenerated();
}

}  // namespace

bool soundShape(const TopoDS_Shape& shape) {
  if (shape.IsNull() || !soundPlacement(shape)) return false;
  // Each distinct sub-shape once: sharing can make the number of paths grow
  // with every level, the number of distinct sub-shapes cannot.
  std::unordered_set<const TopoDS_TShape*> seen{shape.TShape().get()};
  std::vector<TopoDS_Shape> pending{shape};
  while (!pending.empty()) {
    const TopoDS_Shape current = pending.back();
    pending.pop_back();
    if (static_cast<int>(current.ShapeType()) > static_cast<int>(TopAbs_VERTEX)) return false;
    if (current.ShapeType() == TopAbs_EDGE && !soundEdge(TopoDS::Edge(current))) return false;
    for (TopoDS_Iterator it(current, false, false); it.More(); it.Next()) {
      const TopoDS_Shape& sub = it.Value();
      if (!soundPlacement(sub)) return false;
      if (seen.insert(sub.TShape().get()).second) pending.push_back(sub);
    }
  }
  return true;
}

}  // namespace torv::geom
