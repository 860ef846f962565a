// Sheets made from part of a body: a patch spanning a loop of its edges, and
// chosen faces copied or offset into a separate sheet.

#include <algorithm>
#include <cmath>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFill_Filling.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRep_Builder.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "numbered_copy.hpp"
#include "occt_bridge.hpp"
#include "surface_history.hpp"
#include "torv/geom/surface_ops.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kPatch = "patch";
constexpr const char* kSheetOffset = "offset";
constexpr const char* kNoSurfaceFit = "no surface could be fitted through the edges";
constexpr const char* kTooFar = "the faces cannot be offset by that much";
// Below this the faces are copied, not offset.
constexpr double kNoDistance = 1e-12;
constexpr double kSheetOffsetTolerance = 1e-6;

// Geometric checks on, run on this thread.
bool sheetChecksOut(const TopoDS_Shape& shape) { return BRepCheck_Analyzer(shape, true, false).IsValid(); }

// A planar face over the wire when it lies in a plane; empty otherwise.
Body planarPatch(const TopoDS_Wire& wire) {
  BRepBuilderAPI_MakeFace face(wire, true);
  if (!face.IsDone() || !sheetChecksOut(face.Face())) return {};
  return Body(face.Face());
}

core::Result<Body> filledPatch(const TopTools_ListOfShape& edges) {
  // Degree 3, 15 points per curve, 2 iterations; tolerances 2D 1e-5, 3D 1e-4,
  // angle 1e-2, curvature 0.1; degree at most 8 over at most 9 segments.
  BRepFill_Filling filling(3, 15, 2, false, 1e-5, 1e-4, 1e-2, 0.1, 8, 9);
  for (const TopoDS_Shape& edge : edges) filling.Add(TopoDS::Edge(edge), GeomAbs_C0, true);
  filling.Build();
  if (!filling.IsDone() || filling.Face().IsNull() || !sheetChecksOut(filling.Face())) {
    return occt::kernelError(kPatch, kNoSurfaceFit);
  }
  Body body(filling.Face());
  if (body.isEmpty()) return occt::kernelError(kPatch, kNoSurfaceFit);
  return body;
}

core::Result<Body> patch(const Body& body, const std::vector<int>& indices) {
  // The face is built on the edges themselves and puts its curves on them.
  const TopTools_IndexedMapOfShape map = occt::indexedEdges(occt::numberedCopy(body).shape());
  TopTools_ListOfShape edges;
  for (const int e : indices) {
    if (e < 0 || e >= map.Extent()) return refused("no such edge");
    edges.Append(map(e + 1));
  }
  BRepBuilderAPI_MakeWire wire;
  wire.Add(edges);
  if (!wire.IsDone() || !wire.Wire().Closed()) return refused("the edges are not one closed loop");
  if (Body planar = planarPatch(wire.Wire()); !planar.isEmpty()) return planar;
  // The filling takes the edges in the caller's order, not the wire's.
  return filledPatch(edges);
}

// The compound of the chosen faces, each once, with their indices in
// `chosen` in the order first given.
core::Result<TopoDS_Compound> chosenSheetFaces(const TopTools_IndexedMapOfShape& map, const std::vector<int>& indices,
                                          std::vector<int>& chosen) {
  TopoDS_Compound compound;
  BRep_Builder builder;
  builder.MakeCompound(compound);
  for (const int f : indices) {
    if (f < 0 || f >= map.Extent()) return refused("no such face");
    if (std::find(chosen.begin(), chosen.end(), f) != chosen.end()) continue;
    chosen.push_back(f);
    builder.Add(compound, map(f + 1));
  }
  return compound;
}

core::Result<TracedBody> copied(const TopoDS_Compound& faces, const std::vector<int>& chosen,
                                const TopTools_IndexedMapOfShape& map) {
  BRepBuilderAPI_Copy copy(faces, true, false);
  TracedBody result{Body(copy.Shape()), {}};
  if (result.body.isEmpty()) return occt::kernelError(kSheetOffset, "no surface");
  historyFromFaceImages(result, chosen, map, [&copy](const TopoDS_Shape& face) {
    return std::vector<TopoDS_Shape>{copy.ModifiedShape(face)};
  });
  return result;
}

std::vector<TopoDS_Shape> listedShapes(const TopTools_ListOfShape& list) { return {list.cbegin(), list.cend()}; }

core::Result<TracedBody> offset(const TopoDS_Compound& faces, const std::vector<int>& chosen,
                                const TopTools_IndexedMapOfShape& map, double distance) {
  BRepOffset_MakeOffset maker;
  maker.Initialize(faces, distance, kSheetOffsetTolerance, BRepOffset_Skin, false, false, GeomAbs_Intersection, false,
                   false);
  maker.MakeOffsetShape();
  if (!maker.IsDone() || maker.Shape().IsNull()) return occt::kernelError(kSheetOffset, kTooFar);
  TracedBody result{Body(maker.Shape()), {}};
  const Body& sheet = result.body;
  if (sheet.isEmpty() || sheet.kind() != Body::Kind::surface || !sheet.isValid()) {
    return occt::kernelError(kSheetOffset, kTooFar);
  }
  historyFromFaceImages(result, chosen, map, [&maker](const TopoDS_Shape& face) {
    std::vector<TopoDS_Shape> images = listedShapes(maker.Generated(face));
    for (const TopoDS_Shape& s : maker.Modified(face)) images.push_back(s);
    return images;
  });
  return result;
}

}  // namespace

core::Result<Body> fillEdgeLoop(const Body& body, const std::vector<int>& edges) {
  if (edges.empty()) return refused("no edges given");
  return occt::guarded<Body>(kPatch, [&] { return patch(body, edges); });
}

core::Result<TracedBody> offsetFacesToSheet(const Body& body, const std::vector<int>& faces, double distance) {
  if (body.isEmpty()) return refused("the body is empty");
  if (faces.empty()) return refused("no faces given");
  if (!std::isfinite(distance)) return refused("the distance is not a number");
  return occt::guarded<TracedBody>(kSheetOffset, [&]() -> core::Result<TracedBody> {
    const TopTools_IndexedMapOfShape map = occt::indexedFaces(body.shape());
    std::vector<int> chosen;
    auto compound = chosenSheetFaces(map, faces, chosen);
    if (core::isError(compound)) return core::errorOf(compound);
    const TopoDS_Compound& picked = core::valueOf(compound);
    if (std::abs(distance) < kNoDistance) return copied(picked, chosen, map);
    return offset(picked, chosen, map, distance);
  });
}

}  // namespace torv::geom
