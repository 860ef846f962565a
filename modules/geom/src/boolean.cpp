/*
 * Runs union, subtract and intersect on Bodies through the kernel's boolean builders and returns
 * the result body together with a face history. The public functions check their input counts and
 * pass the first body as the argument and the rest as tools to run. run refuses empty inputs and a
 * non-finite fuzzy value, then, inside one kernel guard, rebuilds one-face planar sheets
 * (prepared) and hands all operands to runKernel. runKernel builds, simplifies, derives the
 * history and carries face tags across. finish then merges sheet results and heals invalid ones,
 * and it clears the history whenever it replaces the body.
 */
#include "torv/geom/boolean.hpp"

#include <cmath>
#include <memory>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "torv/geom/profile.hpp"

namespace torv::geom {
namespace {

using core::refused;

enum class Op { Union = 0, Subtract = 1, Intersect = 2 };

// Unifying same-domain geometry only where it truly is one surface or curve.
constexpr double kSimplifyAngle = 1e-12;
constexpr double kPlanarFit = 1e-7;

// The word used in every refusal, error message and guard name for the operation; the fallback is
// reached only by a value outside the three enumerators.
std::string opName(Op op) {
  switch (op) {
    case Op::Union: return "UNION";
    case Op::Subtract: return "SUBTRACT";
    case Op::Intersect: return "INTERSECT";
  }
  return "Boolean";
}

// A fresh builder on each call, so no state from one boolean carries into the next.
std::unique_ptr<BRepAlgoAPI_BooleanOperation> builderFor(Op op) {
  switch (op) {
    case Op::Union: return std::make_unique<BRepAlgoAPI_Fuse>();
    case Op::Subtract: return std::make_unique<BRepAlgoAPI_Cut>();
    case Op::Intersect: return std::make_unique<BRepAlgoAPI_Common>();
  }
  return nullptr;
}

// A one-face planar sheet is rebuilt from its loops, which gives the kernel
// boolean clean lines and arcs to work on.
Body prepared(const Body& body) {
  // Only a surface body with exactly one planar face is rebuilt. Any other body, and any failure
  // below (no common plane, not exactly one loop, a makeRegion error), gives back the input
  // unchanged, so preparing never refuses an operation.
  if (body.kind() != Body::Kind::surface || body.faceCount() != 1 || !body.isPlanar()) return body;
  const auto plane = commonPlane(body);
  if (!plane) return body;
  const Frame frame{plane->first, plane->second, {0, 0, 0}};
  const auto loops = planarFaceLoops(body, frame);
  if (!loops || loops->size() != 1) return body;
  auto rebuilt = makeRegion(frame, loops->front());
  if (core::isError(rebuilt)) return body;
  // Tags are copied onto the rebuilt sheet because runKernel decides whether to carry tags by
  // looking at these prepared operands, not at the caller's bodies.
  return core::valueOf(rebuilt).withFaceTags(body.faceTags());
}

// Lets runKernel skip building a tag list when no operand has any face tag.
bool anyFaceTags(const std::vector<Body>& bodies) {
  for (const Body& b : bodies) {
    if (!b.faceTags().empty()) return true;
  }
  return false;
}

// Each result face takes the first tag found along its origins.
Body withCarriedTags(const Body& result, const History& history, const std::vector<Body>& inputs) {
  // One slot per result face; a face with no usable origin keeps an empty tag. For example, an
  // origin of (input 1, index 4) where input 1 has only 3 tags is skipped, and the next origin is
  // tried.
  std::vector<SubshapeTag> tags(history.faces.size());
  for (size_t f = 0; f < history.faces.size(); ++f) {
    for (const History::Origin& o : history.faces[f]) {
      if (o.input < 0 || o.input >= static_cast<int>(inputs.size())) continue;
      const auto& source = inputs[o.input].faceTags();
      if (o.index < 0 || o.index >= static_cast<int>(source.size()) || !source[o.index]) continue;
      tags[f] = source[o.index];
      break;
    }
  }
  return result.withFaceTags(std::move(tags));
}

// Gives a replacement only for a face whose surface is not already a plane but fits one within
// kPlanarFit; true planes and curved faces give none. The new face lies on the fitted plane, with
// the outer wire as its boundary and every other wire as a hole. It is then fixed, and it is
// reversed when the original was, so that it still faces the same way in its shell.
std::optional<TopoDS_Face> planarized(const TopoDS_Face& face) {
  if (BRepAdaptor_Surface(face, true).GetType() == GeomAbs_Plane) return std::nullopt;
  GeomLib_IsPlanarSurface test(BRep_Tool::Surface(face), kPlanarFit);
  if (!test.IsPlanar()) return std::nullopt;
  const TopoDS_Wire outer = BRepTools::OuterWire(face);
  BRepBuilderAPI_MakeFace maker(test.Plan(), outer, true);
  for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
    if (!it.Current().IsSame(outer)) maker.Add(TopoDS::Wire(it.Current()));
  }
  if (!maker.IsDone()) return std::nullopt;
  ShapeFix_Face fixer(maker.Face());
  fixer.Perform();
  TopoDS_Face fixed = fixer.Face();
  if (face.Orientation() == TopAbs_REVERSED) fixed.Reverse();
  return fixed;
}

// All replacements go into one reshape and are applied together. When nothing was replaced, or the
// kernel faults, the input shape is returned as it was.
TopoDS_Shape planarizedFaces(const TopoDS_Shape& shape) {
  return occt::guardedOr<TopoDS_Shape>(shape, [&] {
    Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
    bool replaced = false;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
      if (const auto flat = planarized(TopoDS::Face(it.Current()))) {
        reshape->Replace(it.Current(), *flat);
        replaced = true;
      }
    }
    return replaced ? reshape->Apply(shape) : shape;
  });
}

// Faces are planarized first so that nearly flat faces count as one domain with their neighbours;
// edges and faces are unified but B-splines are not concatenated. A null result or a fault gives
// back the input.
TopoDS_Shape mergedSheet(const TopoDS_Shape& shape) {
  return occt::guardedOr<TopoDS_Shape>(shape, [&] {
    ShapeUpgrade_UnifySameDomain unify(planarizedFaces(shape), true, true, false);
    unify.Build();
    return unify.Shape().IsNull() ? shape : unify.Shape();
  });
}

// Only surface results are merged. Both merging and healing change the faces, so the history is
// cleared whenever either one replaces the body. A healing failure becomes a kernel error that
// names the operation.
core::Result<BooleanResult> finish(Op op, BooleanResult r) {
  if (r.body.kind() == Body::Kind::surface) {
    const TopoDS_Shape merged = mergedSheet(r.body.shape());
    if (!merged.IsSame(r.body.shape())) r = {Body(merged), History{}};
  }
  // An empty result is passed through, since healed refuses an empty body.
  if (!r.body.isEmpty() && !r.body.isValid()) {
    auto healed = r.body.healed();
    if (core::isError(healed)) return core::Error(core::code::kernel, opName(op) + " produced an invalid solid");
    r = {core::valueOf(healed), History{}};
  }
  return r;
}

// The first argumentCount operands become arguments and the rest tools. inputs holds every shape
// in operand order, which is the order that the history's input indices refer to and that
// withCarriedTags uses to look up operands.
core::Result<BooleanResult> runKernel(Op op, const std::vector<Body>& operands, size_t argumentCount,
                                      const BooleanOptions& options) {
  TopTools_ListOfShape arguments, tools;
  std::vector<TopoDS_Shape> inputs;
  for (size_t i = 0; i < operands.size(); ++i) {
    (i < argumentCount ? arguments : tools).Append(operands[i].shape());
    inputs.push_back(operands[i].shape());
  }
  auto builder = builderFor(op);
  builder->SetArguments(arguments);
  builder->SetTools(tools);
  if (options.fuzzyValue > 0) builder->SetFuzzyValue(options.fuzzyValue);
  // Non-destructive, so the build does not change the input shapes, which other bodies may share.
  builder->SetNonDestructive(true);
  builder->SetRunParallel(false);
  occt::ProgressRun progress(options.progress);
  builder->Build(progress.range());
  // Cancellation is tested before IsDone, so a cancelled run reports cancelled rather than a
  // kernel failure.
  if (progress.cancelled()) return core::Error(core::code::cancelled, opName(op) + " cancelled");
  if (!builder->IsDone() || builder->HasErrors()) return occt::kernelError(opName(op), "the inputs could not be combined");
  // The history is taken after simplifying, so that it describes the faces of the shape that is
  // returned.
  builder->SimplifyResult(true, true, kSimplifyAngle);
  BooleanResult r{Body(builder->Shape()), historyFromBuilder(*builder, inputs, builder->Shape())};
  if (anyFaceTags(operands)) r.body = withCarriedTags(r.body, r.history, operands);
  return finish(op, std::move(r));
}

core::Result<BooleanResult> run(Op op, const std::vector<Body>& arguments, const std::vector<Body>& tools,
                                const BooleanOptions& options) {
  for (const auto* list : {&arguments, &tools}) {
    for (const Body& b : *list) {
      if (b.isEmpty()) return refused(opName(op) + ": an input is empty");
    }
  }
  // Only a value above 0 reaches the kernel, and it must be a length.
  if (options.fuzzyValue > 0 && !std::isfinite(options.fuzzyValue)) {
    return refused(opName(op) + ": the fuzzy value must be finite");
  }
  // Preparing calls the kernel too, so it runs inside the same guard as the build, and a fault
  // there comes back as an error for this operation.
  return occt::guarded<BooleanResult>(opName(op), [&] {
    std::vector<Body> operands;
    for (const auto* list : {&arguments, &tools}) {
      for (const Body& b : *list) operands.push_back(prepared(b));
    }
    return runKernel(op, operands, arguments.size(), options);
  });
}

}  // namespace

// A single body is returned unchanged with an identity history and no kernel call, but it is still
// refused when it is empty.
core::Result<BooleanResult> unite(const std::vector<Body>& bodies, const BooleanOptions& options) {
  if (bodies.empty()) return refused("UNION needs at least one body");
  if (bodies.size() == 1) {
    if (bodies[0].isEmpty()) return refused("UNION: an input is empty");
    return BooleanResult{bodies[0], identityHistory(bodies[0])};
  }
  return run(Op::Union, {bodies[0]}, {bodies.begin() + 1, bodies.end()}, options);
}

// The body's emptiness and the tools' emptiness are both checked in run.
core::Result<BooleanResult> subtract(const Body& body, const std::vector<Body>& tools, const BooleanOptions& options) {
  if (tools.empty()) return refused("SUBTRACT needs something to subtract");
  return run(Op::Subtract, {body}, tools, options);
}

core::Result<BooleanResult> intersect(const std::vector<Body>& bodies, const BooleanOptions& options) {
  if (bodies.size() < 2) return refused("INTERSECT needs at least two bodies");
  return run(Op::Intersect, {bodies[0]}, {bodies.begin() + 1, bodies.end()}, options);
}

}  // namespace torv::geom
