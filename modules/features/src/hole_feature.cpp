// The hole feature: its places, its size and depth, and the cut of one
// revolved tool per place.

#include "torv/features/hole_feature.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "manipulators.hpp"
#include "sweep_common.hpp"
#include "torv/features/thread_feature.hpp"
#include "torv/features/thread_table.hpp"
#include "torv/geom/hole.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/sketch_projection.hpp"

namespace torv::kest::features {
namespace {

using detail::fromKernel;
using detail::labelOf;
using detail::refused;
using math::Vector3;
using model::RegenContext;

constexpr double kCountersinkAngle = std::numbers::pi / 2;           // 90 degrees
constexpr double kDrillPointAngle = 118.0 * std::numbers::pi / 180;  // a twist drill's

// The point's place, then one for every pattern copy of it, numbered from 1.
void addPointPlaces(const RegenContext::InputEntity& found, std::uint64_t id, const sketch::Point& point, double sign,
                    std::vector<HolePlace>& places) {
  // Every place from this point is drilled along the sketch normal times sign. The place name is
  // the entity id as text, and a copy is named by id and copy number: with id 7, the first copy is
  // "7.1". toolNaming later builds the face tags from these names.
  const model::SketchFrame& frame = found.sketch.frame;
  const Vector3 direction = frame.normal * sign;
  places.push_back({frame.pointAt(point.at), direction, std::to_string(id)});
  for (const model::SketchPattern& pattern : found.sketch.patterns) {
    // j is the point's position among the pattern's sources, and made[n][j] is the id of the n-th
    // copy of that source; rows too short to hold position j are skipped.
    for (std::size_t j = 0; j < pattern.sources.size(); ++j) {
      if (pattern.sources[j] != id) continue;
      for (std::size_t n = 0; n < pattern.made.size(); ++n) {
        if (pattern.made[n].size() <= j) continue;
        // A copy not made yet, or made as something else, places nothing.
        const sketch::EntityRecord* copy = found.sketch.sketch->findEntity(pattern.made[n][j]);
        const auto* copied = copy ? std::get_if<sketch::Point>(&copy->geometry) : nullptr;
        if (!copied) continue;
        places.push_back({frame.pointAt(copied->at), direction, std::to_string(id) + "." + std::to_string(n + 1)});
      }
    }
  }
}

core::Result<std::vector<HolePlace>> pointPlaces(RegenContext& context, const std::vector<std::uint64_t>& ids,
                                                 double sign) {
  std::vector<HolePlace> places;
  // Places come out in the order of the ids, each point followed by its pattern copies; an id that
  // is not a point refuses the whole feature, naming the kind of entity it is.
  for (std::uint64_t id : ids) {
    auto entity = context.inputEntity(id, "points");
    if (core::isError(entity)) return core::errorOf(entity);
    const RegenContext::InputEntity& found = core::valueOf(entity);
    const auto* point = std::get_if<sketch::Point>(&found.entity.geometry);
    if (!point) {
      return refused(context, labelOf(context, "points") + ": the sketch entity is " +
                                  std::string(sketch::kindPhrase(sketch::kindOf(found.entity.geometry))) +
                                  ", not a point");
    }
    addPointPlaces(found, id, *point, sign, places);
  }
  return places;
}

// Where the two offset edge lines cross on the face.
core::Result<std::vector<HolePlace>> facePlace(RegenContext& context, double sign) {
  auto faces = context.inputSubshapes("face");
  if (core::isError(faces)) return core::errorOf(faces);
  const std::vector<RegenContext::FoundSubshape>& found = core::valueOf(faces);
  if (found.empty()) return refused(context, labelOf(context, "face") + " is not set");
  // Only the first face named is used.
  const RegenContext::FoundSubshape& face = found.front();
  auto plane = model::facePlaneOf(face.shape, face.index);
  if (core::isError(plane)) return refused(context, labelOf(context, "face") + ": " + core::errorOf(plane).message);
  const model::FacePlane& p = core::valueOf(plane);
  auto geometry = geom::faceGeometry(face.shape, face.index);
  if (core::isError(geometry)) return fromKernel(context, core::errorOf(geometry));
  // The centroid tells offsetEdgeLine which side of each edge faces into the face.
  const Vector3 centroid = core::valueOf(geometry).centroid;
  auto first = offsetEdgeLine(context, p.normal, centroid, "edge1", "distance1");
  if (core::isError(first)) return core::errorOf(first);
  auto second = offsetEdgeLine(context, p.normal, centroid, "edge2", "distance2");
  if (core::isError(second)) return core::errorOf(second);
  const model::AxisLine& l1 = core::valueOf(first);
  const model::AxisLine& l2 = core::valueOf(second);
  const double den = math::dot(p.normal, math::cross(l1.direction, l2.direction));
  if (std::fabs(den) < 1e-9) return refused(context, "the two edges are parallel: they do not fix a place");
  const double t = math::dot(p.normal, math::cross(l2.origin - l1.origin, l2.direction)) / den;
  Vector3 at = l1.origin + l1.direction * t;
  // Projects the crossing onto the face plane, since the edge centres the lines start from may lie
  // off it.
  at = at - p.normal * math::dot(p.normal, at - p.origin);
  return std::vector<HolePlace>{{at, p.normal * sign, "face"}};
}

// The bore's diameter, from Diameter or from the thread table.
core::Result<double> boreDiameter(RegenContext& context) {
  // Tap "none" takes Diameter as given. Any other tap value needs a thread from the table:
  // "tapped" uses its tap drill size, and anything else uses a clearance size.
  const std::string tap = context.choice("tap");
  if (tap == "none") {
    auto diameter = context.value("diameter");
    if (core::isError(diameter)) return core::errorOf(diameter);
    return core::valueOf(diameter).value;
  }
  const ThreadSize* size = findThread(context.choice("thread"));
  if (!size) return refused(context, labelOf(context, "thread") + " is not a thread this program has");
  if (tap == "tapped") return size->tapDrill;
  // Clearance, and an unset tap alike.
  const std::string fit = context.choice("fit");
  // close selects index 0 and loose index 2; normal, an unset fit or any other text selects 1.
  const std::size_t index = fit == "close" ? 0 : fit == "loose" ? 2 : 1;
  const double diameter = size->clearance[index];
  // A table entry with no clearance size for that fit (zero, negative or NaN) is refused rather
  // than drilled.
  if (!(diameter > 0)) return refused(context, "there is no clearance size for " + size->name);
  return diameter;
}

// Type and bottom; the depth is left for the extent.
core::Result<geom::HoleSpec> holeShape(RegenContext& context, double diameter) {
  // A "simple" type, or any type text not matched below, leaves the HoleSpec's default kind with
  // only the diameter set.
  geom::HoleSpec drill;
  drill.diameter = diameter;
  const std::string type = context.choice("type");
  if (type == "counterbore") {
    auto width = context.value("counterbore_diameter");
    // Both values are read before either is checked, so when both fail the width's error is the
    // one returned.
    auto depth = context.value("counterbore_depth");
    if (core::isError(width)) return core::errorOf(width);
    if (core::isError(depth)) return core::errorOf(depth);
    drill.kind = geom::HoleKind::counterbore;
    drill.counterboreDiameter = core::valueOf(width).value;
    drill.counterboreDepth = core::valueOf(depth).value;
  } else if (type == "countersink") {
    auto width = context.value("countersink_diameter");
    if (core::isError(width)) return core::errorOf(width);
    drill.kind = geom::HoleKind::countersink;
    drill.countersinkDiameter = core::valueOf(width).value;
    const std::optional<params::Quantity> angle = context.optionalValue("countersink_angle");
    drill.countersinkAngle = angle ? angle->value : kCountersinkAngle;
  }
  // Holes to a face or through all end flat.
  if (context.choice("extent") == "distance" && context.choice("point") == "angled") {
    const std::optional<params::Quantity> angle = context.optionalValue("point_angle");
    drill.pointAngle = angle ? angle->value : kDrillPointAngle;
  }
  return drill;
}

// What the extent fixes before the places are known: a depth, or the plane
// the holes end on.
struct Extent {
  // Only one of these fields is used, chosen by Extent: depth for "distance", plane for "to",
  // throughAll for "through_all".
  double depth = 0;
  std::optional<model::FacePlane> plane;
  bool throughAll = false;
};

core::Result<Extent> extentOf(RegenContext& context) {
  Extent extent;
  const std::string how = context.choice("extent");
  if (how == "distance") {
    auto depth = context.value("depth");
    if (core::isError(depth)) return core::errorOf(depth);
    extent.depth = core::valueOf(depth).value;
  } else if (how == "to") {
    // Takes whichever of To face or To plane is set; depthAt later measures each place's depth to
    // it.
    auto picked = detail::faceOrPlane(context, "to_face", "to_plane");
    if (core::isError(picked)) return core::errorOf(picked);
    const detail::PickedFace& face = core::valueOf(picked);
    auto geometry = geom::faceGeometry(face.body, face.face);
    if (core::isError(geometry)) return fromKernel(context, core::errorOf(geometry));
    const geom::FaceGeometry& g = core::valueOf(geometry);
    if (g.surface != geom::SurfaceKind::plane)
      return refused(context, labelOf(context, "to_face") + ": a hole goes to a flat face or a plane");
    // Only the plane's origin and unit normal are kept; depthAt uses nothing else of it.
    extent.plane = model::FacePlane{g.origin, g.axis.normalized(), {}};
  } else {
    // Any other text leaves depth 0, which the tool refuses.
    extent.throughAll = how == "through_all";
  }
  return extent;
}

core::Result<double> depthAt(RegenContext& context, const Extent& extent, const HolePlace& place,
                             const detail::Targets& targets) {
  // Where the hole's line meets the plane: t = n·(origin − point) / (n·direction). For example,
  // with a plane through z = −10, normal (0,0,1), a point at z = 0 and direction (0,0,−1), t = −10
  // / −1 = 10. A plane parallel to the hole or behind it is refused with the same message.
  if (extent.plane) {
    const Vector3& n = extent.plane->normal;
    const double den = math::dot(n, place.direction);
    constexpr const char* kBehind = "the face or plane it goes to is not in front of the hole";
    if (!(std::fabs(den) > 1e-9)) return refused(context, kBehind);
    const double t = math::dot(n, extent.plane->origin - place.point) / den;
    if (!(t > 1e-9)) return refused(context, kBehind);
    return t;
  }
  // For "distance" every place gets the same depth.
  if (!extent.throughAll) return extent.depth;
  // 1 mm past the farthest corner of any target's box.
  double reach = 0;
  // Each of the eight box corners is chosen by bits 0, 1 and 2 for x, y and z, and projected onto
  // the drilling direction; the largest projection over all targets is the reach. Targets with
  // empty boxes add nothing.
  for (const RegenContext::InputBody& target : targets.bodies) {
    const math::Bounds3 box = target.shape.bounds();
    if (box.isEmpty()) continue;
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 c{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                      corner & 4 ? box.max.z : box.min.z};
      reach = std::max(reach, math::dot(c - place.point, place.direction));
    }
  }
  if (!(reach > 1e-9)) return refused(context, "there is nothing in front of the hole to go through");
  return reach + 1;
}

// These names become the role part of each face tag; a role not listed gives "?".
std::string roleName(geom::HoleFace role) {
  switch (role) {
    case geom::HoleFace::top: return "top";
    case geom::HoleFace::bore: return "bore";
    case geom::HoleFace::bottom: return "bottom";
    case geom::HoleFace::counterbore: return "counterbore";
    case geom::HoleFace::counterboreFloor: return "counterbore_floor";
    case geom::HoleFace::countersink: return "countersink";
    default: return "?";
  }
}

// One tag per tool face, in the order of tool.faceRoles, each made from the role and the place
// name, such as "bore:7.1", numbered under the feature's id.
model::Naming toolNaming(model::FeatureId feature, const geom::HoleTool& tool, const std::string& place) {
  model::Naming naming;
  naming.faces.reserve(tool.faceRoles.size());
  for (geom::HoleFace role : tool.faceRoles) {
    naming.faces.push_back({model::numberedTag(feature, roleName(role) + ":" + place)});
  }
  return naming;
}

std::vector<model::FeatureInput> placementInputs() {
  using model::ObjectKind;
  using model::SubshapeKind;
  std::vector<model::FeatureInput> in;
  in.push_back(model::objectInput("points", "Points", {ObjectKind::sketchEntity})
                   .asOptional()
                   .asMany()
                   .withHelp("Points of a sketch: a hole at each, along the sketch's normal into the material. A point "
                             "that a pattern of the sketch repeats gives a hole at every instance."));
  in.push_back(model::subshapeInput("face", "Face", {SubshapeKind::face})
                   .asOptional()
                   .withHelp("Or: a flat face, the hole placed on it by its distances from two of the face's straight "
                             "edges."));
  in.push_back(model::subshapeInput("edge1", "Edge 1", {SubshapeKind::edge})
                   .asOptional()
                   .withHelp("Placed on a face instead of at sketch points: the edge Distance 1 is measured from."));
  in.push_back(model::valueInput("distance1", "Distance 1", params::kLength, "")
                   .asOptional()
                   .withHelp("From Edge 1, toward the face's middle."));
  in.push_back(model::subshapeInput("edge2", "Edge 2", {SubshapeKind::edge})
                   .asOptional()
                   .withHelp("The edge Distance 2 is measured from."));
  in.push_back(model::valueInput("distance2", "Distance 2", params::kLength, "")
                   .asOptional()
                   .withHelp("From Edge 2, toward the face's middle."));
  in.push_back(model::flagInput("flipped", "Flipped", false).withHelp("Drilled the other way."));
  in.push_back(model::objectInput("bodies", "Bodies", {ObjectKind::body})
                   .asOptional()
                   .asMany()
                   .withHelp("The bodies drilled. Unset: every body of the component the holes meet."));
  in.push_back(model::flagInput("assembly_only", "This assembly only", false)
                   .withHelp("Bodies of components placed in this one are changed here only: the component itself "
                             "(and its file) stays as it is, and is shown changed where it is placed in this "
                             "component."));
  return in;
}

std::vector<model::InputOption> threadOptions() {
  std::vector<model::InputOption> options;
  // Each table entry becomes an option with its key as the stored value and its name as the label
  // shown, in table order.
  for (const ThreadSize& size : threadTable()) options.push_back({size.key, size.name});
  return options;
}

std::vector<model::FeatureInput> sizeInputs() {
  std::vector<model::FeatureInput> in;
  in.push_back(
      model::choiceInput("type", "Type",
                         {{"simple", "Simple"}, {"counterbore", "Counterbore"}, {"countersink", "Countersink"}}, "")
          .withHelp("A plain hole, or one with a counterbore or a countersink at its top."));
  in.push_back(
      model::choiceInput("tap", "Tap", {{"none", "None"}, {"clearance", "Clearance"}, {"tapped", "Tapped"}}, "")
          .withHelp("None: the hole has Diameter. Clearance: sized to let Thread through, by Fit. Tapped: drilled for "
                    "Thread to be cut in it (a taper thread makes it a taper tapped hole)."));
  // The default "m6" is looked up in the thread table by findThread; if the table had no such key,
  // a clearance or tapped hole would be refused.
  in.push_back(model::choiceInput("thread", "Thread", threadOptions(), "m6")
                   .withHelp("ISO metric coarse and fine, UNC, UNF, NPT and BSP (G) sizes."));
  in.push_back(
      model::choiceInput("fit", "Fit", {{"close", "Close"}, {"normal", "Normal"}, {"loose", "Loose"}}, "normal")
          .withHelp("Tap: Clearance \u2014 how much room the thread has."));
  in.push_back(model::valueInput("diameter", "Diameter", params::kLength, "")
                   .asOptional()
                   .withHelp("Tap: None \u2014 the hole's diameter."));
  in.push_back(model::valueInput("counterbore_diameter", "Counterbore diameter", params::kLength, "")
                   .asOptional()
                   .withHelp("Counterbore: the diameter of the wider part at the top."));
  in.push_back(model::valueInput("counterbore_depth", "Counterbore depth", params::kLength, "")
                   .asOptional()
                   .withHelp("Counterbore: how deep the wider part goes."));
  in.push_back(model::valueInput("countersink_diameter", "Countersink diameter", params::kLength, "")
                   .asOptional()
                   .withHelp("At the surface."));
  in.push_back(model::valueInput("countersink_angle", "Countersink angle", params::kAngle, "")
                   .asOptional()
                   .withHelp("From side to side. Unset: 90 degrees."));
  return in;
}

std::vector<model::FeatureInput> depthInputs() {
  std::vector<model::FeatureInput> in;
  in.push_back(model::choiceInput("extent", "Extent",
                                  {{"distance", "Distance"}, {"to", "To"}, {"through_all", "Through all"}}, "")
                   .withHelp("How deep: a depth, to a face, or through everything it meets."));
  in.push_back(model::valueInput("depth", "Depth", params::kLength, "")
                   .asOptional()
                   .withHelp("Extent: Distance \u2014 to the end of the full diameter; a drill's point is beyond it."));
  for (model::FeatureInput& pair : detail::faceOrPlaneInputs("to_face", "To face", "to_plane", "To plane",
                                                             "Extent: To \u2014 the flat face it goes to."))
    in.push_back(std::move(pair));
  in.push_back(model::choiceInput("point", "Drill point", {{"flat", "Flat"}, {"angled", "Angled"}}, "")
                   .withHelp("The bottom of a hole to a depth."));
  in.push_back(model::valueInput("point_angle", "Point angle", params::kAngle, "")
                   .asOptional()
                   .withHelp("From side to side. Unset: 118 degrees."));
  in.push_back(model::valueInput("thread_depth", "Thread depth", params::kLength, "")
                   .asOptional()
                   .withHelp("Tapped: how deep the thread is cut. Unset: the whole depth."));
  return in;
}

}  // namespace

// Only the first edge named is used; it must be straight and lie in the face's plane. The edge is
// moved in the plane toward the face's centroid by the distance. For example, an edge along x
// centred at the origin, normal (0,0,1) and centroid (0,10,0): toward is (0,1,0), kept because it
// points at the centroid, and a distance of 4 gives a line through (0,4,0) along x.
core::Result<model::AxisLine> offsetEdgeLine(RegenContext& context, const Vector3& normal, const Vector3& centroid,
                                             std::string_view edgeKey, std::string_view distanceKey) {
  auto edges = context.inputSubshapes(edgeKey);
  if (core::isError(edges)) return core::errorOf(edges);
  const std::vector<RegenContext::FoundSubshape>& found = core::valueOf(edges);
  if (found.empty()) return refused(context, labelOf(context, edgeKey) + " is not set");
  auto geometry = geom::edgeGeometry(found.front().shape, found.front().index);
  if (core::isError(geometry)) return fromKernel(context, core::errorOf(geometry));
  const geom::EdgeGeometry& g = core::valueOf(geometry);
  if (g.curve != geom::CurveKind::line)
    return refused(context, labelOf(context, edgeKey) + ": the edge is not straight");
  auto distance = context.value(distanceKey);
  if (core::isError(distance)) return core::errorOf(distance);
  const Vector3 d = g.axis.normalized();
  if (std::fabs(math::dot(d, normal)) > 1e-6)
    return refused(context, labelOf(context, edgeKey) + ": the edge does not lie along the face");
  Vector3 toward = math::cross(normal, d).normalized();
  // normal × d is perpendicular to the edge within the plane; it is flipped when it points away
  // from the centroid, so a positive distance always moves inward.
  if (math::dot(toward, centroid - g.center) < 0) toward = -toward;
  return model::AxisLine{g.center + toward * core::valueOf(distance).value, d};
}

core::Result<std::vector<HolePlace>> holePlaces(RegenContext& context) {
  // A hole is placed exactly one way: at sketch points, or on a face; setting neither or both is
  // refused.
  const std::vector<std::uint64_t> points = context.ids("points");
  const bool onFace = !context.subshapeNames("face").empty();
  if (points.empty() && !onFace) {
    return refused(context, "neither " + labelOf(context, "points") + " nor " + labelOf(context, "face") + " is set");
  }
  if (!points.empty() && onFace) {
    return refused(context, "both " + labelOf(context, "points") + " and " + labelOf(context, "face") +
                                " are set: its place is given one way");
  }
  // Unflipped, a hole goes against the normal: into the material.
  const double sign = context.flag("flipped") ? 1.0 : -1.0;
  // With points, the face inputs are never read.
  if (!points.empty()) return pointPlaces(context, points, sign);
  return facePlace(context, sign);
}

core::Result<bool> computeHole(RegenContext& context) {
  // Places, targets, diameter, shape and extent are all read before any tool is made, so a bad
  // input refuses the feature before any geometry is built.
  auto placed = holePlaces(context);
  if (core::isError(placed)) return core::errorOf(placed);
  auto targeted = detail::targetsOf(context);
  if (core::isError(targeted)) return core::errorOf(targeted);
  detail::Targets& targets = core::valueOf(targeted);
  auto diameter = boreDiameter(context);
  if (core::isError(diameter)) return core::errorOf(diameter);
  auto shaped = holeShape(context, core::valueOf(diameter));
  if (core::isError(shaped)) return core::errorOf(shaped);
  geom::HoleSpec drill = core::valueOf(shaped);
  auto extent = extentOf(context);
  if (core::isError(extent)) return core::errorOf(extent);

  std::vector<geom::Body> tools;
  std::vector<model::Naming> namings;
  // The same drill spec is reused for every place, with only its depth rewritten, since a "to" or
  // "through all" depth differs from place to place.
  for (const HolePlace& place : core::valueOf(placed)) {
    auto depth = depthAt(context, core::valueOf(extent), place, targets);
    if (core::isError(depth)) return core::errorOf(depth);
    drill.depth = core::valueOf(depth);
    auto made = geom::makeHoleTool(place.point, place.direction, drill);
    if (core::isError(made)) return fromKernel(context, core::errorOf(made));
    geom::HoleTool& tool = core::valueOf(made);
    // namings and tools are pushed together, so the nth naming belongs to the nth tool when
    // joinPieces pairs them.
    namings.push_back(toolNaming(context.feature().id, tool, place.name));
    tools.push_back(std::move(tool.body));
    // Cancelling here returns before the join and cut, so no target body is changed.
    if (context.cancelled()) return true;
  }
  // All tools are joined into a single body first and then cut from the targets in one operation.
  auto joined = detail::joinPieces(context, std::move(tools), std::move(namings), geom::BooleanOptions{});
  if (core::isError(joined)) return core::errorOf(joined);
  return detail::applyTool(context, detail::Operation::cut, std::move(targets), std::move(core::valueOf(joined)),
                           geom::BooleanOptions{});
}

model::FeatureType holeType() {
  model::FeatureType t;
  t.key = "hole";
  t.label = "Hole";
  t.description =
      "Holes drilled into the bodies they meet: simple, counterbored or countersunk; by diameter or for a thread; to a "
      "depth, to a face or through.";
  t.inputs = placementInputs();
  // Size inputs, then depth inputs, are appended after the placement inputs.
  for (std::vector<model::FeatureInput> (*part)() : {sizeInputs, depthInputs})
    for (model::FeatureInput& input : part()) t.inputs.push_back(std::move(input));
  // Each rule ties inputs to the choice values under which they apply; Point angle is named by two
  // rules, one on Extent and one on Drill point.
  t.applyWhen({"thread"}, "tap", {"clearance", "tapped"});
  t.applyWhen({"fit"}, "tap", {"clearance"});
  t.applyWhen({"diameter"}, "tap", {"none"});
  t.applyWhen({"thread_depth"}, "tap", {"tapped"});
  t.applyWhen({"counterbore_diameter", "counterbore_depth"}, "type", {"counterbore"});
  t.applyWhen({"countersink_diameter", "countersink_angle"}, "type", {"countersink"});
  t.applyWhen({"depth", "point", "point_angle"}, "extent", {"distance"});
  t.applyWhen({"point_angle"}, "point", {"angled"});
  t.applyWhen({"to_face", "to_plane"}, "extent", {"to"});
  t.compute = computeHole;
  t.manipulators = detail::holeManipulators;
  t.cosmetics = tappedHoleMarks;
  return t;
}

}  // namespace torv::kest::features
