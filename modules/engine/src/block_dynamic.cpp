/*
 * Evaluates a dynamic block for one reference. Block::evaluateDynamic clones the block's entities
 * and runs the actions in order. Each action reads its parameter's value: the reference's
 * override, or else the block's own when the block is dynamic, or else 0. applyDynAction moves,
 * scales, stretches, rotates, mirrors or arrays the affected clones by the change from the
 * parameter's stored value. Lookup actions write values back to the reference, so later actions
 * read them. Entities outside the active visibility state are then dropped, and the clones become
 * the reference's evaluated entities.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/ocs.hpp"
#include "torv/math/matrix.hpp"

namespace torv::engine {
namespace {

using math::Matrix4;
using math::Vector2;
using math::Vector3;

// Changes, factors and spans smaller than this count as none.
constexpr double kNoDynamicChange = 1e-12;
// A value from a file asks for trunc(value) array instances: past these the
// copies would never end or the conversion would be undefined.
constexpr double kMostArrayInstances = 10'000;
// A cap on the size of the working list while array copies are appended.
constexpr std::size_t kMostEvaluatedEntities = 1'000'000;

// Values 0 to 7 in this order, compared against DynamicAction::type.
enum ActionType : std::int32_t {
  ActionMove,
  ActionScale,
  ActionStretch,
  ActionPolarStretch,
  ActionRotate,
  ActionFlip,
  ActionArray,
  ActionLookup
};

// Uses the axis angle when the action is constrained, else the unit vector from base to end. A
// span of zero length falls back to +x.
Vector2 actionDirection(const DynamicAction& action, const DynamicParameter& parameter) {
  if (action.constrainToAxis) return {std::cos(action.axisAngle), std::sin(action.axisAngle)};
  const Vector2 span = parameter.endPoint - parameter.basePoint;
  const double length = std::hypot(span.x, span.y);
  if (length <= kNoDynamicChange) return {1, 0};
  return span / length;
}

Matrix4 offsetMatrix(Vector2 offset) { return Matrix4::translation({offset.x, offset.y, 0}); }

// The linear map `linear` applied about `centre`.
Matrix4 aboutPoint(Vector2 centre, const Matrix4& linear) {
  // Moves the centre to the origin, applies the linear map, then moves back.
  return offsetMatrix(centre) * linear * offsetMatrix(-centre);
}

// The listed entities present in the list, each once, in index order.
std::vector<Entity*> concernedEntities(const DynamicAction& action, std::vector<std::unique_ptr<Entity>>& entities) {
  // The set sorts the indices and drops duplicates, so an entity listed twice moves once.
  // Out-of-range indices are skipped.
  const std::set<std::uint64_t> indices(action.affectedEntityIndices.begin(), action.affectedEntityIndices.end());
  std::vector<Entity*> out;
  for (const std::uint64_t index : indices)
    if (index < entities.size()) out.push_back(entities[index].get());
  return out;
}

void transformEach(const std::vector<Entity*>& targets, const Matrix4& matrix) {
  for (Entity* entity : targets) transformEntity(*entity, matrix);
}

// Moves every grip inside the frame (every grip when the frame is empty).
void stretchGrips(const std::vector<Entity*>& targets, const std::vector<Vector2>& frame, Vector2 offset) {
  for (Entity* entity : targets) {
    // The grips are read once before any move, so each inside test uses the original positions.
    const std::vector<Vector2> grips = entity->gripPoints();
    for (std::size_t i = 0; i < grips.size(); ++i)
      if (frame.empty() || pointInPolygon(grips[i], frame)) entity->moveGrip(i, grips[i] + offset);
  }
}

std::size_t arrayInstances(const DynamicAction& action, double value) {
  // A magnitude up to 0.5 falls back to the action's own count. Otherwise 3.7 gives 3 instances
  // and -3.7 gives 1.
  if (!(std::abs(value) > 0.5)) return static_cast<std::size_t>(action.arrayCount);
  // NaN compares false both ways and ends at one instance.
  return static_cast<std::size_t>(std::max(1.0, std::min(std::trunc(value), kMostArrayInstances)));
}

void appendArray(const DynamicAction& action, Vector2 direction, double value,
                 std::vector<std::unique_ptr<Entity>>& entities) {
  // Nothing is added when the count is below 2 or the spacing is near zero.
  if (action.arrayCount < 2 || std::abs(action.arraySpacing) < kNoDynamicChange) return;
  const std::size_t length = entities.size();
  std::vector<const Entity*> sources;
  // Unlike concernedEntities, this keeps duplicate indices. The indices are checked against the
  // length before any copy is appended.
  for (const std::uint64_t index : action.affectedEntityIndices)
    if (index < length) sources.push_back(entities[index].get());
  if (sources.empty()) return;
  const std::size_t instances = arrayInstances(action, value);
  // Instance 0 is the original. With 3 instances, spacing 5 and direction (1,0), copies go to +5
  // and +10.
  for (std::size_t k = 1; k < instances; ++k) {
    const Matrix4 shift = offsetMatrix(direction * (static_cast<double>(k) * action.arraySpacing));
    for (const Entity* source : sources) {
      // Stops as soon as the list reaches the cap, even partway through an instance.
      if (entities.size() >= kMostEvaluatedEntities) return;
      auto copy = source->clone();
      transformEntity(*copy, shift);
      entities.push_back(std::move(copy));
    }
  }
}

// The first row whose every input column holds the reference's value gives
// its output columns to the reference.
void applyLookup(const LookupTable& table, BlockReferenceEntity& reference) {
  if (table.columns.empty() || table.rows.empty()) return;
  for (const auto& row : table.rows) {
    bool matches = true;
    // Only input columns with a parameter index constrain the match, using a tolerance of 1e-6.
    // Columns past the row's length are not checked.
    for (std::size_t c = 0; c < table.columns.size() && c < row.size() && matches; ++c) {
      const LookupColumn& column = table.columns[c];
      if (column.isInput && column.parameterIndex >= 0)
        matches = std::abs(row[c] - reference.dynParamValue(column.parameterIndex)) <= 1e-6;
    }
    if (!matches) continue;
    for (std::size_t c = 0; c < table.columns.size() && c < row.size(); ++c) {
      const LookupColumn& column = table.columns[c];
      // setDynParamValue marks the reference dirty, and the new value is seen by the actions that
      // follow in evaluateDynamic.
      if (!column.isInput && column.parameterIndex >= 0) reference.setDynParamValue(column.parameterIndex, row[c]);
    }
    return;
  }
}

// Block entities the state leaves out go; array copies past them stay.
void hideOutsideState(const VisibilityState& state, std::size_t blockEntities,
                      std::vector<std::unique_ptr<Entity>>& entities) {
  // The block's own clones sit first and in block order, so index i here is block entity i. The
  // kept entities stay in their order.
  const std::set<std::uint64_t> visible(state.visibleEntityIndices.begin(), state.visibleEntityIndices.end());
  std::vector<std::unique_ptr<Entity>> kept;
  kept.reserve(entities.size());
  for (std::size_t i = 0; i < entities.size(); ++i)
    if (i >= blockEntities || visible.contains(i)) kept.push_back(std::move(entities[i]));
  entities = std::move(kept);
}

}  // namespace

// An even-odd crossing test along a ray toward +x. Fewer than 3 vertices give false. The
// inequality test guarantees a.y differs from b.y before the division.
bool pointInPolygon(Vector2 p, const std::vector<Vector2>& polygon) {
  if (polygon.size() < 3) return false;
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Vector2 a = polygon[i];
    const Vector2 b = polygon[j];
    if ((p.y < a.y) != (p.y < b.y) && p.x < (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

void applyDynAction(const DynamicAction& action, const DynamicParameter& parameter, double newValue, double oldValue,
                    std::vector<std::unique_ptr<Entity>>& entities) {
  const double d = newValue - oldValue;
  // A flip runs even with no change. Every other action skips a change below the threshold.
  if (std::abs(d) < kNoDynamicChange && action.type != ActionFlip) return;
  const Vector2 direction = actionDirection(action, parameter);
  const Vector2 base = parameter.basePoint;
  switch (action.type) {
    case ActionMove:
      // For example, direction (1,0), old 10 and new 13 move the targets 3 along x.
      return transformEach(concernedEntities(action, entities), offsetMatrix(direction * d));
    case ActionScale: {
      // The scale factor is new over old, so an old value near zero cannot be scaled from.
      if (std::abs(oldValue) < kNoDynamicChange) return;
      const double factor = newValue / oldValue;
      if (std::abs(factor - 1) < kNoDynamicChange) return;
      return transformEach(concernedEntities(action, entities),
                           aboutPoint(base, Matrix4::scaling(Vector3{factor, factor, 1})));
    }
    case ActionStretch:
      return stretchGrips(concernedEntities(action, entities), action.stretchFrame, direction * d);
    case ActionPolarStretch:
      // A polar stretch moves along the parameter's angle, not along the action's direction.
      return stretchGrips(concernedEntities(action, entities), action.stretchFrame,
                          Vector2{std::cos(parameter.angle), std::sin(parameter.angle)} * d);
    case ActionRotate:
      return transformEach(concernedEntities(action, entities), aboutPoint(base, Matrix4::rotationZ(d)));
    case ActionFlip: {
      const Vector2 span = parameter.endPoint - base;
      // Reflects across the line through base at the span's angle θ, using the doubled angle. A
      // span along +x gives θ=0, which flips y about the base.
      const double twice = 2 * std::atan2(span.y, span.x);
      Matrix4 mirror;
      mirror.at(0, 0) = std::cos(twice);
      mirror.at(0, 1) = std::sin(twice);
      mirror.at(1, 0) = std::sin(twice);
      mirror.at(1, 1) = -std::cos(twice);
      return transformEach(concernedEntities(action, entities), aboutPoint(base, mirror));
    }
    case ActionArray:
      // An array uses the new value itself as its count, not the difference.
      return appendArray(action, direction, newValue, entities);
    default:
      return;
  }
}

void Block::evaluateDynamic(BlockReferenceEntity& reference) const {
  std::vector<std::unique_ptr<Entity>> working;
  working.reserve(entities.size());
  for (const auto& entity : entities) working.push_back(entity->clone());
  for (const DynamicAction& action : dynActions) {
    const std::int32_t i = action.parameterIndex;
    if (i < 0 || static_cast<std::size_t>(i) >= dynParams.size()) continue;
    const DynamicParameter& parameter = dynParams[static_cast<std::size_t>(i)];
    // A block that is not dynamic gives the parameter an own value of 0.
    const double own = isDynamic ? parameter.value : 0;
    const auto overridden = reference.dynParamValues.find(i);
    const double value = overridden != reference.dynParamValues.end() ? overridden->second : own;
    if (action.type == ActionFlip) {
      const auto flip = reference.dynFlipValues.find(i);
      // A flip runs only when the reference's flip value differs from the block's flipState.
      // Passing 1 and 0 clears the no-change test.
      if (flip != reference.dynFlipValues.end() && flip->second != parameter.flipState)
        applyDynAction(action, parameter, 1, 0, working);
    } else if (action.type == ActionLookup) {
      applyLookup(lookupTable, reference);
    } else {
      // The change is measured from the parameter's stored value.
      applyDynAction(action, parameter, value, parameter.value, working);
    }
  }
  if (!reference.activeVisibilityState.empty()) {
    const auto state = std::find_if(visibilityStates.begin(), visibilityStates.end(), [&](const VisibilityState& s) {
      return s.name == reference.activeVisibilityState;
    });
    // entities.size() counts the block's own entities, which marks where the array copies start.
    if (state != visibilityStates.end()) hideOutsideState(*state, entities.size(), working);
  }
  // Replaces any earlier evaluation and clears the dirty flag that the setters raise.
  reference.evaluatedEntities = std::move(working);
  reference.dynamicDirty = false;
}

}  // namespace torv::engine
