// Trimming a sheet by a plane: split by a covering face, keep the faces whose
// centroid lies strictly ahead of the plane, one shell per connected piece.

#include <BOPTools_AlgoTools.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include "body_edit_internal.hpp"
#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "single_or_compound.hpp"
#include "torv/geom/surface_ops.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kTrim = "trim";
// Shorter than this a normal gives no direction.
constexpr double kLeastNormal = 1e-12;

// The kept faces, and whether any face was cut away.
struct Sorted {
  TopoDS_Compound kept;
  int keptCount = 0;
  int cutCount = 0;
};

// A face stays when its area centroid lies strictly on the normal's side of
// the plane through `origin`; one in the plane counts as cut away.
Sorted sortFaces(const TopoDS_Shape& split, const math::Vector3& origin, const math::Vector3& n) {
  Sorted s;
  BRep_Builder builder;
  builder.MakeCompound(s.kept);
  for (TopExp_Explorer it(split, TopAbs_FACE); it.More(); it.Next()) {
    if (math::dot(occt::centreOfMass(it.Current(), false) - origin, n) > 0) {
      builder.Add(s.kept, it.Current());
      ++s.keptCount;
    } else {
      ++s.cutCount;
    }
  }
  return s;
}

// One shell per block of faces joined through edges, in the kernel's order.
TopoDS_Shape shellsFrom(const TopoDS_Compound& faces) {
  TopTools_ListOfShape blocks;
  BOPTools_AlgoTools::MakeConnexityBlocks(faces, TopAbs_EDGE, TopAbs_FACE, blocks);
  BRep_Builder builder;
  std::vector<TopoDS_Shape> shells;
  for (const TopoDS_Shape& block : blocks) {
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (TopExp_Explorer it(block, TopAbs_FACE); it.More(); it.Next()) builder.Add(shell, it.Current());
    shells.push_back(shell);
  }
  return occt::singleOrCompound(shells);
}

core::Result<TracedBody> trim(const Body& sheet, const math::Vector3& point, const math::Vector3& n) {
  const TopoDS_Face cutter = occt::coveringPlaneFace(sheet, point, n);
  // The cutter is centred on the sheet's box centre projected onto the plane.
  const math::Vector3 origin = occt::toVector(BRepAdaptor_Surface(cutter).Plane().Location());
  TopTools_ListOfShape arguments, tools;
  arguments.Append(sheet.shape());
  tools.Append(cutter);
  BRepAlgoAPI_Splitter splitter;
  occt::prepareSplitter(splitter, arguments, tools);
  splitter.Build();
  if (!splitter.IsDone() || splitter.HasErrors()) return occt::kernelError(kTrim, "the surface could not be cut there");
  const Sorted sorted = sortFaces(splitter.Shape(), origin, n);
  if (sorted.keptCount == 0) return refused("nothing of the surface is on the side that is kept");
  if (sorted.cutCount == 0) return refused("the plane does not cut the surface");
  const TopoDS_Shape shape = shellsFrom(sorted.kept);
  Body body(shape);
  if (body.isEmpty() || body.kind() != Body::Kind::surface) {
    return occt::kernelError(kTrim, "what is left is not a surface");
  }
  return TracedBody{body, historyFromBuilder(splitter, {sheet.shape(), cutter}, shape)};
}

}  // namespace

core::Result<TracedBody> trimSheetTraced(const Body& sheet, const math::Vector3& point, const math::Vector3& normal) {
  if (sheet.isEmpty() || sheet.kind() != Body::Kind::surface) return refused("only a surface can be trimmed");
  // A normal or point that is not finite would reach the kernel as NaN
  // geometry, which it does not refuse.
  if (!isFinite(normal) || normal.length() < kLeastNormal) return refused("the plane has no normal");
  if (!isFinite(point)) return refused("the plane's point is not a number");
  const math::Vector3 n = occt::unitOrZero(normal);
  return occt::guarded<TracedBody>(kTrim, [&] { return trim(sheet, point, n); });
}

}  // namespace torv::geom
