// The three patterns: rows and grids, round an axis, along a path. Each only
// works out its instances and hands them to makeInstances.

#include "torv/features/pattern_features.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "path_common.hpp"
#include "sweep_common.hpp"

namespace torv::kest::features {
namespace {

using detail::labelOf;
using detail::refused;
using math::Matrix4;
using math::Vector3;
using model::FeatureInput;
using model::ObjectKind;
using model::RegenContext;

// A step no larger than this counts as none.
constexpr double kNoStep = 1e-9;
// Angles no larger than this count as none, in the circular step and in pathTurn's sine.
constexpr double kNoAngle = 1e-12;
// Unit directions whose cross product is shorter than this are taken as parallel.
constexpr double kParallel = 1e-9;
// The path pattern lets an instance fall this far past the path's end before refusing it; the
// place used is then clamped to the end.
constexpr double kPathPatternPastEnd = 1e-7;
// The most instances allowed, the original counted; the rectangular pattern checks count × count2
// against it.
constexpr int kMostInstances = 2000;
constexpr double kFullTurn = 6.283185307179586;
constexpr double kHalfTurn = 3.141592653589793;

const std::vector<ObjectKind> kAxisKinds{ObjectKind::sketchEntity, ObjectKind::originAxis, ObjectKind::axisFeature};

std::vector<model::InputOption> distributionOptions() { return {{"spacing", "Spacing"}, {"extent", "Extent"}}; }

// Passed to makeInstances by all three patterns.
bool identicalMode(const RegenContext& context) { return context.choice("mode") == "identical"; }

// About the line through `point` along `direction`.
Matrix4 turnAbout(const Vector3& point, const Vector3& direction, double angle) {
  return Matrix4::translation(point) * Matrix4::rotation(direction, angle) * Matrix4::translation(-1.0 * point);
}

}  // namespace

// Rectangular pattern.

model::FeatureType patternType() {
  model::FeatureType t;
  t.key = "pattern";
  t.label = "Pattern";
  t.description = "Features repeated in a row or a grid: each instance computed again where it is, or copied as it is.";
  t.inputs = repeatInputs(true);
  const std::vector<FeatureInput> own{
      model::objectInput("direction", "Direction", kAxisKinds)
          .asOptional()
          .withHelp("The way the row runs: a line of a sketch, an origin axis or a work axis."),
      model::subshapeInput("direction_edge", "Direction edge", {model::SubshapeKind::edge})
          .asOptional()
          .withHelp("Instead of Direction: a straight edge of a body."),
      model::flagInput("flipped", "Flipped", false).withHelp("The row runs the other way."),
      model::valueInput("count", "Count", params::kNumber, "").withHelp("How many in the row, the original counted."),
      model::choiceInput("distribution", "Distribution", distributionOptions(), "")
          .withHelp("Spacing: the distances are from one instance to the next. Extent: from the first to the last."),
      model::valueInput("spacing", "Distance", params::kLength, "")
          .withHelp("From one instance to the next, or from the first to the last (Distribution)."),
      model::objectInput("direction2", "Direction 2", kAxisKinds)
          .asOptional()
          .withHelp("A second direction makes a grid: rows of the row."),
      model::subshapeInput("direction2_edge", "Direction 2 edge", {model::SubshapeKind::edge})
          .asOptional()
          .withHelp("Or a straight edge to go along the second way."),
      model::flagInput("flipped2", "Flipped 2", false)
          .withHelp("The second way goes the other way along its direction."),
      model::valueInput("count2", "Count 2", params::kNumber, "")
          .asOptional()
          .withHelp("How many along the second way, the original counted (unset: one, a single row)."),
      model::valueInput("spacing2", "Distance 2", params::kLength, "")
          .asOptional()
          .withHelp("From one to the next along the second way."),
  };
  // The shared repeat inputs come first, then this pattern's own.
  t.inputs.insert(t.inputs.end(), own.begin(), own.end());
  t.compute = computePattern;
  return t;
}

core::Result<bool> computePattern(RegenContext& context) {
  // Direction or its edge is resolved before the count and spacing are read, so its errors are
  // reported first.
  auto first = detail::axisOrEdge(context, "direction", "direction_edge");
  if (core::isError(first)) return core::errorOf(first);
  auto counted = countOf(context, "count");
  if (core::isError(counted)) return core::errorOf(counted);
  const int count = core::valueOf(counted);
  auto spacing = context.value("spacing");
  if (core::isError(spacing)) return core::errorOf(spacing);
  const bool extent = context.choice("distribution") == "extent";
  Vector3 d1 = core::valueOf(first).direction.normalized();
  if (context.flag("flipped")) d1 = -1.0 * d1;
  // With Extent the distance spans the row, so the step is spacing / (count − 1): 100 over 5 gives
  // 25, placing instances at 25, 50, 75 and 100. A row of fewer than two has no step.
  const double s1 = !extent     ? core::valueOf(spacing).value
                    : count < 2 ? 0.0
                                : core::valueOf(spacing).value / (count - 1);

  int count2 = 1;
  double s2 = 0;
  // d2 stays the zero vector and count2 at 1 when no second direction is given, so the grid
  // collapses to one row.
  Vector3 d2;
  // A second direction counts as given when either its object or its edge input holds anything.
  if (!context.ids("direction2").empty() || !context.subshapeNames("direction2_edge").empty()) {
    auto second = detail::axisOrEdge(context, "direction2", "direction2_edge");
    if (core::isError(second)) return core::errorOf(second);
    auto counted2 = countOf(context, "count2");
    if (core::isError(counted2)) return core::errorOf(counted2);
    count2 = core::valueOf(counted2);
    auto spacing2 = context.value("spacing2");
    if (core::isError(spacing2)) return core::errorOf(spacing2);
    d2 = core::valueOf(second).direction.normalized();
    if (context.flag("flipped2")) d2 = -1.0 * d2;
    // The second step uses the same Distribution choice as the first.
    s2 = !extent ? core::valueOf(spacing2).value : count2 < 2 ? 0.0 : core::valueOf(spacing2).value / (count2 - 1);
    // Both directions are unit length here, so the cross product's length is the sine of the angle
    // between them.
    if (math::cross(d1, d2).length() < kParallel)
      return refused(context,
                     labelOf(context, "direction2") + " runs the same way as " + labelOf(context, "direction"));
  }
  // The product is taken in long long so large counts cannot overflow int before the comparison.
  if (static_cast<long long>(count) * count2 > kMostInstances)
    return refused(context, "more than " + std::to_string(kMostInstances) + " instances");
  // Written as !(… > kNoStep) so a NaN spacing is refused too; a negative spacing is allowed and
  // runs the row backwards.
  if (count >= 2 && !(std::abs(s1) > kNoStep))
    return refused(context, labelOf(context, "spacing") + " must not be zero");
  if (count2 >= 2 && !(std::abs(s2) > kNoStep))
    return refused(context, labelOf(context, "spacing2") + " must not be zero");

  std::vector<Instance> instances;
  // The outer loop runs along the second way, the inner along the first.
  for (int i = 0; i < count2; ++i)
    for (int j = 0; j < count; ++j) {
      // (0, 0) is the original itself and is never an instance.
      if (i == 0 && j == 0) continue;
      const Vector3 offset = (j * s1) * d1 + (i * s2) * d2;
      // Names are "j.i": "3.1" is the fourth place along the first way in the second row.
      instances.push_back({Matrix4::translation(offset), std::to_string(j) + "." + std::to_string(i)});
    }
  return makeInstances(context, instances, identicalMode(context), false);
}

// Circular pattern.

model::FeatureType circularPatternType() {
  model::FeatureType t;
  t.key = "circular_pattern";
  t.label = "Circular Pattern";
  t.description = "Features repeated round an axis: each instance computed again where it is, or copied as it is.";
  t.inputs = repeatInputs(true);
  const std::vector<FeatureInput> own{
      model::objectInput("axis", "Axis", kAxisKinds)
          .asOptional()
          .withHelp("What the instances go round: a line of a sketch, an origin axis or a work axis."),
      model::subshapeInput("axis_edge", "Axis edge", {model::SubshapeKind::edge})
          .asOptional()
          .withHelp("Instead of Axis: a straight edge of a body."),
      model::flagInput("flipped", "Flipped", false).withHelp("Round the other way."),
      model::valueInput("count", "Count", params::kNumber, "").withHelp("How many, the original counted."),
      model::valueInput("angle", "Angle", params::kAngle, "")
          .asOptional()
          .withHelp("From the first to the last. Unset: all the way round, evenly spaced."),
  };
  t.inputs.insert(t.inputs.end(), own.begin(), own.end());
  t.compute = computeCircularPattern;
  return t;
}

core::Result<bool> computeCircularPattern(RegenContext& context) {
  auto axis = detail::axisOrEdge(context, "axis", "axis_edge");
  if (core::isError(axis)) return core::errorOf(axis);
  auto counted = countOf(context, "count");
  if (core::isError(counted)) return core::errorOf(counted);
  const int count = core::valueOf(counted);
  // Unset angle: a full turn split by count, so 6 gives 60° steps and the last instance stops one
  // step short of the original.
  double step = kFullTurn / count;
  const std::optional<params::Quantity> angle = context.optionalValue("angle");
  if (angle && count >= 2) {
    // A set angle spans first to last: 90° with count 4 gives 30° steps, the last instance at 90°.
    step = angle->value / (count - 1);
    if (!(std::abs(step) > kNoAngle)) return refused(context, labelOf(context, "angle") + " must not be zero");
  }
  // Flipped only negates the step, turning the other way about the same axis.
  if (context.flag("flipped")) step = -step;
  const Vector3 point = core::valueOf(axis).origin;
  const Vector3 direction = core::valueOf(axis).direction;
  std::vector<Instance> instances;
  // Instance i is turned by i steps; the original, i = 0, is not listed, so a count of 1 makes no
  // instances.
  for (int i = 1; i < count; ++i) instances.push_back({turnAbout(point, direction, i * step), std::to_string(i)});
  return makeInstances(context, instances, identicalMode(context), false);
}

// Path pattern.

model::FeatureType pathPatternType() {
  model::FeatureType t;
  t.key = "path_pattern";
  t.label = "Path Pattern";
  t.description =
      "Features or bodies repeated along a path of lines and arcs, keeping their direction or turning "
      "with the path.";
  t.inputs = repeatInputs(true);
  const std::vector<FeatureInput> own{
      model::objectInput("path", "Path", {ObjectKind::sketchEntity})
          .asMany()
          .asOptional()
          .withHelp("Lines, arcs and circles of a sketch that follow one another. It is travelled from the first one "
                    "given, the way that one was drawn; the original is where the path starts."),
      model::subshapeInput("path_edges", "Path edges", {model::SubshapeKind::edge})
          .asMany()
          .asOptional()
          .withHelp("Instead of Path: straight and round edges of bodies."),
      model::flagInput("flipped", "Flipped", false).withHelp("The path is travelled from its other end."),
      model::valueInput("count", "Count", params::kNumber, "").withHelp("How many, the original counted."),
      model::choiceInput("distribution", "Distribution", distributionOptions(), "")
          .withHelp("Spacing: a distance along the path from one instance to the next. Extent: spread over the whole "
                    "path (evenly round a closed one)."),
      model::valueInput("spacing", "Distance", params::kLength, "")
          .asOptional()
          .withHelp("Distribution: Spacing \u2014 along the path, from one instance to the next."),
      model::choiceInput("orientation", "Orientation", {{"identical", "Identical"}, {"path", "Path direction"}}, "")
          .withHelp("Identical: every instance keeps the direction of the original. Path direction: each is turned as "
                    "the path has turned."),
  };
  t.inputs.insert(t.inputs.end(), own.begin(), own.end());
  t.applyWhen({"spacing"}, "distribution", {"spacing"});
  t.compute = computePathPattern;
  return t;
}

namespace {

// The turn that takes the start direction S to the direction V there.
Matrix4 pathTurn(const Vector3& s, const Vector3& v) {
  // s and v are unit tangents, so |s × v| and s · v are the sine and cosine between them; s =
  // (1,0,0), v = (0,1,0) gives a quarter turn about (0,0,1).
  const Vector3 c = math::cross(s, v);
  const double y = c.length();
  const double x = math::dot(s, v);
  if (y > kNoAngle) return Matrix4::rotation(c / y, std::atan2(y, x));
  // Opposite directions have no cross product to turn about, so any axis square to s serves for a
  // half turn; the z axis is avoided when s lies nearly along it.
  if (x < 0) {
    const Vector3 square = std::abs(s.z) < 0.9 ? math::cross(s, Vector3{0, 0, 1}) : math::cross(s, Vector3{1, 0, 0});
    return Matrix4::rotation(square.normalized(), kHalfTurn);
  }
  return Matrix4{};
}

}  // namespace

core::Result<bool> computePathPattern(RegenContext& context) {
  auto read = detail::pathPieces(context, "path", "path_edges");
  if (core::isError(read)) return core::errorOf(read);
  const std::string name = detail::pathLabel(context, "path", "path_edges");
  auto chained = detail::chainPieces(context, std::move(core::valueOf(read)), name);
  if (core::isError(chained)) return core::errorOf(chained);
  std::vector<detail::Piece> pieces = std::move(core::valueOf(chained));
  // Chaining orders and orients the pieces before anything is measured; Flipped then runs the
  // whole chain backwards.
  if (context.flag("flipped")) {
    std::vector<detail::Piece> back;
    // Each piece is reversed as well as the order, so the ends still meet.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) back.push_back(detail::reversed(*it));
    pieces = std::move(back);
  }
  double length = 0;
  for (const detail::Piece& p : pieces) {
    auto l = detail::lengthOf(p);
    // lengthOf refuses only splines, so its failure is reworded into the pattern's own message.
    if (core::isError(l))
      return refused(context, name + ": a spline cannot be part of a pattern's path (lines, arcs and circles can)");
    length += core::valueOf(l);
  }
  auto counted = countOf(context, "count");
  if (core::isError(counted)) return core::errorOf(counted);
  const int count = core::valueOf(counted);
  // A path closes when the start of its first piece and the end of its last are one point.
  const bool closed = pieces.size() >= 2 && detail::samePoint(pieces.front().start, pieces.back().end);
  double step = 0;
  if (context.choice("distribution") == "extent") {
    // A closed path spreads count instances over length / count so the last does not land on the
    // original: a circle of radius 10 (length ≈ 62.83) with count 4 gives quarter turns. An open
    // path of 100 with count 5 steps 25, the last at its end.
    if (count >= 2) step = closed ? length / count : length / (count - 1);
  } else {
    auto spacing = context.value("spacing");
    if (core::isError(spacing)) return core::errorOf(spacing);
    step = core::valueOf(spacing).value;
    // Unlike the rectangular pattern, a negative spacing is refused here.
    if (count > 1 && !(step > kNoStep))
      return refused(context, labelOf(context, "spacing") + " must be more than zero");
  }
  const bool turning = context.choice("orientation") == "path";
  auto start = detail::alongPath(pieces, 0);
  // With splines already refused, a failure at distance 0 only comes from having no pieces,
  // reported as a path with no length.
  if (core::isError(start)) return refused(context, name + " has no length");
  const Vector3 p0 = core::valueOf(start).point;
  // p0 and s, the start point and direction, are what every instance is measured from.
  const Vector3 s = core::valueOf(start).tangent;

  std::vector<Instance> instances;
  for (int i = 1; i < count; ++i) {
    const double d = i * step;
    const std::string beyond = "instance " + std::to_string(i) + " is beyond the end of the path";
    // Length 100, spacing 26, count 5: instance 4 at 104 is beyond even the slack and refused.
    if (d > length + kPathPatternPastEnd) return refused(context, beyond);
    // Clamping to length keeps a distance within this slack from reaching alongPath's own smaller
    // limit.
    auto at = detail::alongPath(pieces, std::min(length, d));
    if (core::isError(at)) return refused(context, beyond);
    const Vector3 p = core::valueOf(at).point;
    // Identical orientation uses the identity, so each instance is only moved.
    const Matrix4 turn = turning ? pathTurn(s, core::valueOf(at).tangent) : Matrix4{};
    // With no turn this is a translation by p − p0; otherwise the turn sits between the two
    // translations.
    instances.push_back({Matrix4::translation(p) * turn * Matrix4::translation(-1.0 * p0), std::to_string(i)});
  }
  return makeInstances(context, instances, identicalMode(context), false);
}

}  // namespace torv::kest::features
