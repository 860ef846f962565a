#include "torv/geom/polyhedral_body.hpp"

#include <charconv>
#include <string>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Message_ProgressRange.hxx>
#include <ShapeFix_Solid.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>

#include "occt_bridge.hpp"
#include "single_or_compound.hpp"

namespace torv::geom {
namespace {

using core::refused;

// Counts may exceed the signed range of core::integerText.
std::string unsignedText(std::uint64_t value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Twice the area at most tolerance², or a side at most tolerance long.
bool isTooSmall(const MeshTriangle& t, double tolerance) {
  // A corner that is not a finite point (a damaged mesh file) makes no face;
  // left in, an infinite corner would be sewn as a face of no real shape.
  if (!math::isFinite(t[0]) || !math::isFinite(t[1]) || !math::isFinite(t[2])) return true;
  if (math::cross(t[1] - t[0], t[2] - t[0]).length() <= tolerance * tolerance) return true;
  return math::distance(t[0], t[1]) <= tolerance || math::distance(t[1], t[2]) <= tolerance ||
         math::distance(t[2], t[0]) <= tolerance;
}

// The planar face of one triangle, or the null shape when the kernel makes none.
TopoDS_Shape triangleFace(const MeshTriangle& t) {
  BRepBuilderAPI_MakePolygon polygon(occt::toPnt(t[0]), occt::toPnt(t[1]), occt::toPnt(t[2]), true);
  if (!polygon.IsDone()) return {};
  BRepBuilderAPI_MakeFace face(polygon.Wire(), true);
  if (!face.IsDone()) return {};
  return face.Face();
}

std::uint64_t openEdgeCount(const TopoDS_Shape& sewn) {
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(sewn, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  std::uint64_t open = 0;
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    if (edgeFaces(i).Extent() < 2) ++open;
  }
  return open;
}

// One solid per shell, each turned outward; null when a shell makes none.
TopoDS_Shape solidsOf(const TopoDS_Shape& sewn, std::uint64_t& count) {
  std::vector<TopoDS_Shape> solids;
  for (TopExp_Explorer shells(sewn, TopAbs_SHELL); shells.More(); shells.Next()) {
    BRepBuilderAPI_MakeSolid make(TopoDS::Shell(shells.Current()));
    if (!make.IsDone()) return {};
    ShapeFix_Solid fix(make.Solid());
    fix.Perform();
    TopoDS_Shape solid = fix.Solid();
    GProp_GProps props;
    BRepGProp::VolumeProperties(solid, props);
    if (props.Mass() < 0) solid.Reverse();
    solids.push_back(solid);
  }
  count = solids.size();
  return occt::singleOrCompound(solids);
}

core::Result<Body> sewTriangles(const std::vector<MeshTriangle>& triangles, double tolerance,
                                PolyhedronReport& report) {
  BRepBuilderAPI_Sewing sewing(tolerance, true, true, true, false);
  for (const auto& t : triangles) {
    TopoDS_Shape face = isTooSmall(t, tolerance) ? TopoDS_Shape() : triangleFace(t);
    if (face.IsNull()) {
      ++report.skipped;
      continue;
    }
    sewing.Add(face);
    ++report.faces;
  }
  if (report.faces == 0) return refused("the mesh has no triangle with an area");
  sewing.Perform(Message_ProgressRange());
  const TopoDS_Shape sewn = sewing.SewedShape();
  if (sewn.IsNull()) return refused("the triangles could not be sewn together");
  report.openEdges = openEdgeCount(sewn);
  const bool hasShell = TopExp_Explorer(sewn, TopAbs_SHELL).More();
  if (report.openEdges == 0 && hasShell) {
    std::uint64_t count = 0;
    TopoDS_Shape solid = solidsOf(sewn, count);
    if (!solid.IsNull()) {
      report.solid = true;
      report.solids = count;
      return Body(solid);
    }
  }
  return Body(sewn);
}

}  // namespace

core::Result<Body> polyhedralBody(const std::vector<MeshTriangle>& triangles,
                                  const PolyhedronOptions& options, PolyhedronReport* report) {
  if (triangles.size() > options.maxTriangles) {
    return refused("the mesh has " + unsignedText(triangles.size()) +
                   " triangles; at most " + unsignedText(options.maxTriangles) + " are made a body");
  }
  // Sewing and the size of a triangle are judged by it.
  if (!std::isfinite(options.tolerance)) return refused("the tolerance is not a number");
  return occt::guarded<Body>("Polyhedral body", [&]() -> core::Result<Body> {
    PolyhedronReport counts;
    auto body = sewTriangles(triangles, options.tolerance, counts);
    if (!core::isError(body) && report != nullptr) *report = counts;
    return body;
  });
}

}  // namespace torv::geom
