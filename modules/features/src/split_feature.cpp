// Bodies divided into pieces, or faces divided with their body staying one.
// The pieces are put in an order that does not depend on the splitter, so
// each keeps its id from one regeneration to the next.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "body_operation_steps.hpp"
#include "edited_results.hpp"
#include "torv/features/body_operations.hpp"

namespace torv::kest::features {
namespace {

using detail::bodyLabel;
using detail::labelOf;
using detail::refused;
using model::RegenContext;

// The kernel needs only the tools' shapes, in the same order as the tools themselves.
std::vector<geom::Body> toolBodies(const std::vector<detail::Tool>& tools) {
  std::vector<geom::Body> bodies;
  bodies.reserve(tools.size());
  for (const detail::Tool& tool : tools) bodies.push_back(tool.body);
  return bodies;
}

core::Result<bool> splitOneBody(RegenContext& context, const RegenContext::InputBody& body) {
  std::vector<detail::CuttingPlane> planes;
  // splitTools fills planes with the cutting planes in order; they are used afterwards to order
  // the pieces.
  auto made = detail::splitTools(context, body.shape, planes);
  if (core::isError(made)) return core::errorOf(made);
  const std::vector<detail::Tool>& tools = core::valueOf(made);
  // The body comes first in the naming inputs, then each tool, so faces made by a cut can be
  // traced to the tool that made them.
  std::vector<model::NamedInput> inputs{{&body.shape, &body.naming}};
  for (const detail::Tool& tool : tools) inputs.push_back({&tool.body, &tool.naming});
  auto split = geom::splitBodyTraced(body.shape, toolBodies(tools), nullptr);
  if (core::isError(split)) return detail::editRefusal(context, core::errorOf(split), "the body cannot be divided");
  std::vector<geom::SplitPiece>& pieces = core::valueOf(split);
  // Fewer than two pieces means nothing crossed the body, which is refused rather than written
  // back unchanged.
  if (pieces.size() < 2) return refused(context, "nothing it is split by divides " + bodyLabel(context, body.id));
  // A stable sort, so pieces that compare equal keep the kernel's order.
  std::stable_sort(pieces.begin(), pieces.end(), [&planes](const geom::SplitPiece& a, const geom::SplitPiece& b) {
    return detail::pieceBefore(planes, a, b);
  });
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    geom::SplitPiece& piece = pieces[i];
    model::Naming naming = model::carryNaming(context.feature().id, "split", piece.history, inputs, piece.body);
    // The first piece after sorting keeps the body's id; the rest are added as new unnamed bodies.
    // With one plane z = 0, the piece on the normal's side has signature {0} and keeps the id, and
    // the piece behind becomes new.
    if (i == 0) {
      auto written = context.modifyBody(body.id, std::move(piece.body), std::move(naming));
      if (core::isError(written)) return written;
    } else {
      context.addBody(std::move(piece.body), std::move(naming), "");
    }
  }
  return true;
}

core::Result<bool> splitBodies(RegenContext& context) {
  auto given = context.inputBodies("bodies");
  if (core::isError(given)) return core::errorOf(given);
  if (core::valueOf(given).empty()) {
    // Faces are named too, because computeSplit sends the work here whenever no faces are picked.
    return refused(context, "neither " + labelOf(context, "bodies") + " nor " + labelOf(context, "faces") + " is set");
  }
  for (const RegenContext::InputBody& body : core::valueOf(given)) {
    auto done = splitOneBody(context, body);
    if (core::isError(done)) return done;
    if (context.cancelled()) return true;
  }
  return true;
}

core::Result<bool> splitFaces(RegenContext& context) {
  // An empty body key groups only the picked faces; each body that owns some of them is handled
  // once.
  auto grouped = detail::facesByBody(context, "faces", "");
  if (core::isError(grouped)) return core::errorOf(grouped);
  const detail::FacesByBody& found = core::valueOf(grouped);
  for (model::BodyId id : found.ids) {
    const detail::BodyFaces& entry = found.bodies.at(id);
    std::vector<detail::CuttingPlane> planes;
    // The tools are made to this body's size, so each body gets its own set.
    auto made = detail::splitTools(context, entry.body, planes);
    if (core::isError(made)) return core::errorOf(made);
    auto split = geom::splitFacesTraced(entry.body, entry.faces, toolBodies(core::valueOf(made)));
    if (core::isError(split)) return detail::editRefusal(context, core::errorOf(split), "the faces cannot be divided");
    geom::SplitFaces& result = core::valueOf(split);
    // A split that crosses none of the picked faces is refused, naming the body, rather than
    // written back unchanged.
    if (!result.split) return refused(context, "nothing it is split by crosses the faces of " + bodyLabel(context, id));
    // The body keeps its id; the shared result step writes it with the tag "split".
    auto applied = detail::applyResult(context, id, entry.body, entry.naming,
                                       geom::TracedBody{std::move(result.body), std::move(result.history)}, "split");
    if (core::isError(applied)) return applied;
    if (context.cancelled()) return true;
  }
  return true;
}

// Rounded to millionths, so that centres the splitter works out a hair apart
// still tie.
double rounded(double coordinate) { return std::round(coordinate * 1e6); }

}  // namespace

namespace detail {

// One entry per cutting plane, in order. Only planes from "planes" and "tool_faces" count, so
// pieces cut by tool bodies or curves differ only in their centres.
std::vector<int> sideSignature(const std::vector<CuttingPlane>& planes, const geom::SplitPiece& piece) {
  std::vector<int> sides;
  sides.reserve(planes.size());
  for (const CuttingPlane& plane : planes) {
    // The sign of the centre's offset along the plane's normal: on the plane or on the normal's
    // side is 0, behind is 1.
    const double d = math::dot(piece.centre - plane.first, plane.second);
    // A centre that is not a number counts as behind.
    sides.push_back(d >= 0 ? 0 : 1);
  }
  return sides;
}

bool pieceBefore(const std::vector<CuttingPlane>& planes, const geom::SplitPiece& a, const geom::SplitPiece& b) {
  const std::vector<int> sa = sideSignature(planes, a);
  const std::vector<int> sb = sideSignature(planes, b);
  // Signatures compare lexicographically, so with two planes {0, 1} comes before {1, 0}: the first
  // plane's side decides first.
  if (sa != sb) return std::lexicographical_compare(sa.begin(), sa.end(), sb.begin(), sb.end());
  // Ties in side fall back on rounded centres: x of 0.1234564 and 0.1234561 both become 123456 and
  // tie, leaving y, then z, to decide.
  const double ca[] = {rounded(a.centre.x), rounded(a.centre.y), rounded(a.centre.z)};
  const double cb[] = {rounded(b.centre.x), rounded(b.centre.y), rounded(b.centre.z)};
  for (int i = 0; i < 3; ++i) {
    if (ca[i] < cb[i]) return true;
    if (ca[i] > cb[i]) return false;
    // Equal, or one is not a number: neither decides; the next may.
    if (!(ca[i] == cb[i])) return false;
  }
  // Pieces equal in every coordinate compare equal, and the stable sort keeps their kernel order.
  return false;
}

}  // namespace detail

core::Result<bool> computeSplit(RegenContext& context) {
  // Faces decide the mode: with none picked, bodies are split, and an empty bodies input is
  // refused there.
  if (context.subshapeNames("faces").empty()) return splitBodies(context);
  // Faces and bodies together are refused rather than one silently taking precedence.
  if (!context.ids("bodies").empty()) {
    return refused(context, "both " + labelOf(context, "bodies") + " and " + labelOf(context, "faces") +
                                " are set: give one of them");
  }
  return splitFaces(context);
}

model::FeatureType splitType() {
  using model::ObjectKind;
  using model::SubshapeKind;
  model::FeatureType t;
  t.key = "split";
  t.label = "Split";
  t.description = "Bodies divided into pieces, or faces divided with their body staying one.";
  t.inputs.push_back(
      model::objectInput("bodies", "Bodies", {ObjectKind::body})
          .asOptional()
          .asMany()
          .withHelp("Split body: each is divided; one piece keeps its identity, the others are new bodies."));
  t.inputs.push_back(model::subshapeInput("faces", "Faces", {SubshapeKind::face})
                         .asOptional()
                         .asMany()
                         .withHelp("Split face, instead: only these faces are divided."));
  t.inputs.push_back(model::objectInput("planes", "Planes", {ObjectKind::originPlane, ObjectKind::planeFeature})
                         .asOptional()
                         .asMany()
                         .withHelp("Split by these planes."));
  t.inputs.push_back(model::subshapeInput("tool_faces", "Tool faces", {SubshapeKind::face})
                         .asOptional()
                         .asMany()
                         .withHelp("Split by the planes of these flat faces."));
  t.inputs.push_back(model::objectInput("tool_bodies", "Tool bodies", {ObjectKind::body})
                         .asOptional()
                         .asMany()
                         .withHelp("Split by the faces of these bodies, as they stand (they are kept)."));
  t.inputs.push_back(model::objectInput("curves", "Curves", {ObjectKind::sketchEntity})
                         .asOptional()
                         .asMany()
                         .withHelp("Split by curves of a sketch, carried through along the sketch's normal."));
  // Every tool input is optional here; splitTools refuses when none of them yields a tool.
  t.compute = computeSplit;
  return t;
}

}  // namespace torv::kest::features
