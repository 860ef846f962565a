// Closing sheets up: sewing sheets into one (a solid when the sewn sheet
// closes) and thickening a sheet into solids. Both trace their results by
// asking the kernel algorithm what each input face, edge and vertex became.

#include <algorithm>
#include <cmath>

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>

#include "numbered_copy.hpp"
#include "occt_bridge.hpp"
#include "single_or_compound.hpp"
#include "surface_history.hpp"
#include "surface_ops_internal.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/geom/surface_ops.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kStitch = "stitch";
constexpr const char* kThicken = "thicken";
constexpr const char* kNothing = "nothing came of it";
constexpr const char* kNotValid = "the result is not a valid solid";
// Below this a solid encloses nothing; below this a thickness is none.
constexpr double kClosedLeastVolume = 1e-12;
constexpr double kNoThickness = 1e-12;
constexpr double kClosingOffsetTolerance = 1e-6;

bool isSheet(const Body& body) { return !body.isEmpty() && body.kind() == Body::Kind::surface; }

// Geometric checks on, run on this thread, and something enclosed.
bool isSoundSolid(const TopoDS_Shape& solid) {
  return BRepCheck_Analyzer(solid, true, false).IsValid() && occt::volumeOf(solid) > kClosedLeastVolume;
}

// The only shell of the sewn shape when it closes up without a free edge.
TopoDS_Shape closedShell(const BRepBuilderAPI_Sewing& sewing) {
  TopoDS_Shape last;
  int shells = 0;
  for (TopExp_Explorer it(sewing.SewedShape(), TopAbs_SHELL); it.More(); it.Next(), ++shells) last = it.Current();
  if (shells != 1 || sewing.NbFreeEdges() != 0 || !BRep_Tool::IsClosed(last)) return {};
  return last;
}

// The solid a closed shell bounds, oriented outward. A closed shell that
// bounds no valid solid is a failure, not a sheet to hand back as success.
core::Result<TopoDS_Shape> solidOf(const TopoDS_Shape& shell) {
  constexpr const char* kNoSolid = "the closed surface does not bound a valid solid";
  BRepBuilderAPI_MakeSolid maker(TopoDS::Shell(shell));
  if (!maker.IsDone()) return occt::kernelError(kStitch, kNoSolid);
  TopoDS_Solid solid = maker.Solid();
  BRepLib::OrientClosedSolid(solid);
  if (!isSoundSolid(solid)) return occt::kernelError(kStitch, kNoSolid);
  return TopoDS_Shape(solid);
}

BecameFunction sewingAnswers(const BRepBuilderAPI_Sewing& sewing) {
  return [&sewing](const TopoDS_Shape& s) {
    Became b;
    if (sewing.IsModified(s)) b.modified.push_back(sewing.Modified(s));
    if (sewing.IsModifiedSubShape(s)) b.modified.push_back(sewing.ModifiedSubShape(s));
    return b;
  };
}

core::Result<TracedBody> stitch(const std::vector<Body>& sheets, double tolerance) {
  // Sewing, degenerate-shape analysis and free-edge cutting on; manifold only.
  BRepBuilderAPI_Sewing sewing(tolerance, true, true, true, false);
  std::vector<TopoDS_Shape> inputs;
  for (const Body& sheet : sheets) {
    inputs.push_back(sheet.shape());
    for (TopExp_Explorer it(sheet.shape(), TopAbs_FACE); it.More(); it.Next()) sewing.Add(it.Current());
  }
  sewing.Perform();
  TopoDS_Shape shape = sewing.SewedShape();
  if (shape.IsNull()) return occt::kernelError(kStitch, kNothing);
  if (const TopoDS_Shape shell = closedShell(sewing); !shell.IsNull()) {
    auto solid = solidOf(shell);
    if (core::isError(solid)) return core::errorOf(solid);
    shape = core::valueOf(solid);
  }
  Body body(shape);
  if (body.isEmpty()) return occt::kernelError(kStitch, kNothing);
  return TracedBody{body, historyFromBecame(sewingAnswers(sewing), inputs, shape)};
}

BecameFunction offsetAnswers(BRepOffset_MakeOffset& offset) {
  return [&offset](const TopoDS_Shape& s) {
    const TopTools_ListOfShape& modified = offset.Modified(s);
    const TopTools_ListOfShape& generated = offset.Generated(s);
    return Became{{modified.cbegin(), modified.cend()}, {generated.cbegin(), generated.cend()}};
  };
}

// The sheet edges, traced Same or Modified to an edge of `face`, that border
// only one face of the sheet.
std::vector<int> boundaryEdgesUnder(const TopoDS_Shape& face, const TopTools_IndexedMapOfShape& solidEdges,
                                    const History& h, const TopTools_IndexedMapOfShape& sheetEdges,
                                    const TopTools_IndexedDataMapOfShapeListOfShape& sheetFacesOf) {
  std::vector<int> found;
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    const int p = solidEdges.FindIndex(it.Current());
    if (p == 0) continue;
    for (const History::Origin& o : h.edges[p - 1]) {
      if (o.kind != SubshapeRef::edge || o.relation == History::Relation::Generated) continue;
      if (o.index < 0 || o.index >= sheetEdges.Extent()) continue;
      if (sheetFacesOf.FindFromKey(sheetEdges(o.index + 1)).Extent() == 1) found.push_back(o.index);
    }
  }
  return found;
}

// The walls along the sheet's boundary, which the offset traces to nothing,
// are traced as generated from the boundary edges they stand on.
void traceSideWalls(const TopoDS_Shape& sheet, const TopoDS_Shape& solid, History& h) {
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(solid);
  const TopTools_IndexedMapOfShape solidEdges = occt::indexedEdges(solid);
  const TopTools_IndexedMapOfShape sheetEdges = occt::indexedEdges(sheet);
  TopTools_IndexedDataMapOfShapeListOfShape sheetFacesOf;
  TopExp::MapShapesAndAncestors(sheet, TopAbs_EDGE, TopAbs_FACE, sheetFacesOf);
  for (int f = 0; f < faces.Extent(); ++f) {
    auto& entry = h.faces[f];
    if (!entry.empty()) continue;
    for (const int e : boundaryEdgesUnder(faces(f + 1), solidEdges, h, sheetEdges, sheetFacesOf)) {
      const History::Origin wall{0, e, History::Relation::Generated, SubshapeRef::edge};
      if (std::find(entry.begin(), entry.end(), wall) == entry.end()) entry.push_back(wall);
    }
  }
}

core::Result<TracedBody> thicken(const Body& input, double thickness) {
  // The offset moves the tolerances of the sheet it is given.
  const Body sheet = occt::numberedCopy(input);
  BRepOffset_MakeOffset offset;
  offset.Initialize(sheet.shape(), thickness, kClosingOffsetTolerance, BRepOffset_Skin, false, false, GeomAbs_Intersection,
                    true, false);
  offset.MakeOffsetShape();
  if (!offset.IsDone() || offset.Shape().IsNull()) {
    return occt::kernelError(kThicken, "the surface cannot be thickened by that much");
  }
  auto solids = thickSolids(offset.Shape());
  if (core::isError(solids)) return core::errorOf(solids);
  const TopoDS_Shape& shape = core::valueOf(solids);
  TracedBody result{Body(shape), historyFromBecame(offsetAnswers(offset), {sheet.shape()}, shape)};
  traceSideWalls(sheet.shape(), shape, result.history);
  return result;
}

}  // namespace

core::Result<TopoDS_Shape> thickSolids(const TopoDS_Shape& offset) {
  std::vector<TopoDS_Shape> solids;
  for (TopExp_Explorer it(offset, TopAbs_SOLID); it.More(); it.Next()) {
    TopoDS_Solid solid = TopoDS::Solid(it.Current());
    BRepLib::OrientClosedSolid(solid);
    if (!isSoundSolid(solid)) return occt::kernelError(kThicken, kNotValid);
    solids.push_back(solid);
  }
  if (solids.empty()) return occt::kernelError(kThicken, "the result is not a solid");
  return occt::singleOrCompound(solids);
}

core::Result<TracedBody> stitchSheetsTraced(const std::vector<Body>& sheets, double tolerance) {
  if (sheets.empty()) return refused("nothing to stitch");
  for (const Body& sheet : sheets) {
    if (!isSheet(sheet)) return refused("only surfaces can be stitched");
  }
  if (!(tolerance > 0) || !std::isfinite(tolerance)) return refused("the stitching tolerance must be more than zero");
  return occt::guarded<TracedBody>(kStitch, [&] { return stitch(sheets, tolerance); });
}

core::Result<TracedBody> thickenSurfaceTraced(const Body& sheet, double thickness) {
  if (!isSheet(sheet)) return refused("only a surface can be thickened");
  if (!std::isfinite(thickness) || std::abs(thickness) < kNoThickness) return refused("a thickness of nothing");
  return occt::guarded<TracedBody>(kThicken, [&] { return thicken(sheet, thickness); });
}

}  // namespace torv::geom
