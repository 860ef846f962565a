/*
 * Computes the chamfer feature in two passes. readChamferPlan turns the inputs into one shared
 * ChamferPlan, and detail::forEachEdge then hands each edge, named directly or through a face, to
 * collectChamferEdge, which files one record per edge under its body in ChamferBodies. No body
 * changes until every edge has been gathered without a message. After that, each body is bevelled
 * in one call and written back with its naming carried, in the order its first edge arrived. For
 * the two-way types, each edge picks its base face from Base faces, or else by face name order,
 * and Flipped moves the measurement to the other face.
 */
#include "chamfer_feature.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "edited_results.hpp"
#include "sweep_common.hpp"
#include "torv/features/finishing.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features {
namespace {

using detail::labelOf;
using detail::refused;
using model::RegenContext;

// Matches on both body and face index, so the same face index picked on another body does not
// count.
bool isChamferBase(const ChamferPlan& plan, model::BodyId body, std::int32_t face) {
  return std::any_of(plan.baseFaces.begin(), plan.baseFaces.end(),
                     [&](const RegenContext::FoundSubshape& f) { return f.body == body && f.index == face; });
}

// A face's name is its list of naming tags; a face beyond the naming has none.
const model::TagList& chamferFaceName(const model::Naming& naming, std::int32_t face) {
  // A static empty list, so the returned reference stays valid for a face index outside the naming
  // (negative or past its end).
  static const model::TagList none;
  return face >= 0 && static_cast<std::size_t>(face) < naming.faces.size() ? naming.faces[face] : none;
}

// The face a two-way bevel measures Distance on: the one of the two that
// Base faces holds, else the one whose name sorts first (the first on a tie).
std::int32_t chamferBaseFace(const ChamferPlan& plan, const RegenContext::FoundSubshape& found, std::int32_t f1,
                             std::int32_t f2) {
  // When exactly one of the two faces is a base face, it wins. When both or neither are, the
  // choice falls through to name order. Example: f1 picked and f2 not gives f1.
  const bool base1 = isChamferBase(plan, found.body, f1), base2 = isChamferBase(plan, found.body, f2);
  if (base1 != base2) return base1 ? f1 : f2;
  // Lists compare tag by tag, and texts byte by byte: a stable order that
  // does not depend on how the body was built this time.
  return chamferFaceName(found.naming, f2) < chamferFaceName(found.naming, f1) ? f2 : f1;
}

// Reads the sizes; the record's edge and face are left to each edge.
core::Result<ChamferPlan> readChamferPlan(RegenContext& context) {
  // The type decides which extra size is read. "equal" reads only distance; byAngle stays false
  // for every type but distance_angle.
  const std::string type = context.choice("type");
  auto distance = context.value("distance");
  if (core::isError(distance)) return core::errorOf(distance);
  ChamferPlan plan;
  // Edge and face start at -1. collectChamferEdge always sets the edge, but sets the face only for
  // a two-way bevel.
  plan.record.edge = -1;
  plan.record.face = -1;
  plan.record.distance = core::valueOf(distance).value;
  if (type == "two_distances") {
    auto second = context.value("distance2");
    if (core::isError(second)) return core::errorOf(second);
    plan.record.distance2 = core::valueOf(second).value;
  } else if (type == "distance_angle") {
    auto angle = context.value("angle");
    if (core::isError(angle)) return core::errorOf(angle);
    plan.record.angle = core::valueOf(angle).value;
    plan.record.byAngle = true;
  }
  // Both two_distances and distance_angle measure on a base face, so every type but "equal" needs
  // one chosen per edge.
  plan.twoWay = type != "equal";
  plan.flipped = context.flag("flipped");
  // Read whatever the type, so that a base face gone missing fails the
  // feature even where it would not be used.
  auto bases = context.inputSubshapes("base_faces");
  if (core::isError(bases)) return core::errorOf(bases);
  plan.baseFaces = std::move(core::valueOf(bases));
  return plan;
}

// Everything is read and gathered before the first body changes.
core::Result<bool> computeChamfer(RegenContext& context) {
  // Refused before any size is read, so an empty selection is reported by naming both inputs.
  if (context.subshapeNames("edges").empty() && context.subshapeNames("faces").empty()) {
    return refused(context,
                   "neither " + labelOf(context, "edges") + " nor " + labelOf(context, "faces") + " is set");
  }
  auto read = readChamferPlan(context);
  if (core::isError(read)) return core::errorOf(read);
  const ChamferPlan& plan = core::valueOf(read);
  ChamferBodies bodies;
  std::string message;
  // The callback only records. A failing edge sets `message` and the walk goes on, so this pass
  // changes no body.
  auto gathered = detail::forEachEdge(context, "edges", "faces",
                                      [&](const RegenContext::FoundSubshape& found, std::int32_t edge) {
                                        collectChamferEdge(bodies, plan, message, found, edge);
                                      });
  if (core::isError(gathered)) return gathered;
  // Refused once every edge has been walked. Each failing edge overwrites `message`, so it holds
  // the last failure.
  if (!message.empty()) return refused(context, message);
  // Walks `ids` rather than the map, so bodies are bevelled in the order their first edge came,
  // not in BodyId order.
  for (model::BodyId id : bodies.ids) {
    const ChamferBody& entry = bodies.bodies.at(id);
    // All of a body's edge records go into one call, so they are bevelled together.
    auto bevelled = geom::chamferEdgesEachTraced(entry.body, entry.edges, nullptr);
    if (core::isError(bevelled)) {
      // A failing bevel becomes a refusal through editRefusal, with this text as its fallback
      // wording.
      return detail::editRefusal(context, core::errorOf(bevelled), "the edges cannot be bevelled at that size");
    }
    auto applied =
        detail::applyResult(context, id, entry.body, entry.naming, std::move(core::valueOf(bevelled)), "chamfer");
    if (core::isError(applied)) return applied;
    // Cancellation is checked between bodies. Bodies already written stay changed, and the compute
    // still reports success.
    if (context.cancelled()) return true;
  }
  return true;
}

}  // namespace

ChamferBody& ChamferBodies::bodyFor(const model::RegenContext::FoundSubshape& found) {
  // try_emplace inserts only for a new body id, so the shape and naming kept are those of the
  // first sub-shape that named the body, and `ids` gets each body once.
  auto [entry, added] = bodies.try_emplace(found.body, ChamferBody{found.body, found.shape, found.naming, {}});
  if (added) ids.push_back(found.body);
  return entry->second;
}

void collectChamferEdge(ChamferBodies& bodies, const ChamferPlan& plan, std::string& message,
                        const model::RegenContext::FoundSubshape& found, std::int32_t edge) {
  ChamferBody& body = bodies.bodyFor(found);
  // An edge named twice, for example directly and again through one of its faces, keeps only its
  // first record.
  if (std::any_of(body.edges.begin(), body.edges.end(),
                  [&](const geom::ChamferEdge& r) { return r.edge == edge; }))
    return;
  geom::ChamferEdge record = plan.record;
  record.edge = edge;
  if (plan.twoWay) {
    const std::vector<int> faces = geom::edgeFaces(found.shape, edge);
    // edgeFaces can give other than two faces, for an edge bounded by one face or by several. Only
    // a two-way bevel needs exactly two.
    if (faces.size() != 2) {
      message = "an edge that does not lie between two faces cannot be bevelled two ways";
      return;
    }
    const std::int32_t base = chamferBaseFace(plan, found, faces[0], faces[1]);
    const std::int32_t other = base == faces[0] ? faces[1] : faces[0];
    // Example: the edge's faces are {4, 7} and 4 is the base. The record's face is 4, or 7 when
    // Flipped, so the distance is measured on 7.
    record.face = plan.flipped ? other : base;
  }
  body.edges.push_back(record);
}

model::FeatureType chamferType() {
  model::FeatureType t;
  t.key = "chamfer";
  t.label = "Chamfer";
  t.description = "Edges bevelled. A chamfer runs on along the edges that continue the given one smoothly.";
  t.inputs.push_back(model::subshapeInput("edges", "Edges", {model::SubshapeKind::edge})
                         .asMany()
                         .asOptional()
                         .withHelp("The edges bevelled."));
  t.inputs.push_back(model::subshapeInput("faces", "Faces", {model::SubshapeKind::face})
                         .asMany()
                         .asOptional()
                         .withHelp("Or with them: faces, every edge of which is bevelled."));
  t.inputs.push_back(
      model::choiceInput("type", "Type",
                         {{"equal", "Equal distance"},
                          {"two_distances", "Two distances"},
                          {"distance_angle", "Distance and angle"}},
                         "")
          .withHelp("The same distance on both faces; a distance on each; or a distance on one and the angle the "
                    "bevel leaves it at."));
  t.inputs.push_back(model::valueInput("distance", "Distance", params::kLength, "")
                         .asOptional()
                         .withHelp("How far the bevel reaches from the edge \u2014 on the base face, where the two "
                                   "ways differ."));
  t.inputs.push_back(model::valueInput("distance2", "Distance 2", params::kLength, "")
                         .asOptional()
                         .withHelp("Type: Two distances \u2014 how far it reaches on the face across the edge."));
  t.inputs.push_back(model::valueInput("angle", "Angle", params::kAngle, "")
                         .asOptional()
                         .withHelp("Type: Distance and angle \u2014 the angle between the bevel and the base face."));
  t.inputs.push_back(model::subshapeInput("base_faces", "Base faces", {model::SubshapeKind::face})
                         .asMany()
                         .asOptional()
                         .withHelp("The faces Distance is measured on. For an edge neither or both of whose faces "
                                   "are here: the one whose name comes first."));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false)
                         .withHelp("Distance is measured on the other face of each edge."));
  // These rules tie the inputs to the type. readChamferPlan still reads base_faces whatever the
  // type.
  t.applyWhen({"distance2"}, "type", {"two_distances"});
  t.applyWhen({"angle"}, "type", {"distance_angle"});
  t.applyWhen({"base_faces", "flipped"}, "type", {"two_distances", "distance_angle"});
  t.compute = computeChamfer;
  return t;
}

}  // namespace torv::kest::features
