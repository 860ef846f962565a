// Circular and rectangular patterns made of transformed copies.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "edit/copies.hpp"
#include "torv/sketch/pattern_edits.hpp"

namespace torv::kest::sketch {
namespace {

// Bounds the total instances, the originals included, in both checks.
constexpr std::int64_t kMostInstances = 1000;
constexpr double kPatternTurn = 2 * std::numbers::pi;
// Angles and steps below this are none.
constexpr double kPatternLeast = 1e-9;

// Keeps a copy like its original. A turned line is no longer parallel to it.
void holdLike(EditBuilder& edit, std::uint64_t original, std::uint64_t copy, bool turned) {
  const EntityRecord* e = edit.working().findEntity(original);
  if (!e || !copy) return;
  // Only lines, circles and arcs get held; other kinds keep just the constraints that
  // copyTransformed carried over. A copy id of 0 means the original had no entity.
  switch (kindOf(e->geometry)) {
    case EntityKind::line:
      if (!turned) edit.constrainIfNew(makeConstraint(ConstraintKind::parallel, {}, {original, copy}));
      edit.constrainIfNew(makeConstraint(ConstraintKind::equal, {}, {original, copy}));
      break;
    case EntityKind::circle:
    case EntityKind::arc: edit.constrainIfNew(makeConstraint(ConstraintKind::equal, {}, {original, copy})); break;
    default: break;
  }
}

// One instance is a transformed copy of every chosen entity, each then held like its original.
void addInstance(EditBuilder& edit, const std::vector<std::uint64_t>& ids, const Similarity& placed, bool turned) {
  const auto copies = copyTransformed(edit, ids, placed);
  for (std::uint64_t id : ids) {
    if (edit.failed()) return;
    holdLike(edit, id, copies.at(id), turned);
  }
}

// Records only the first failing check. The angle may be negative; its size must lie above the
// least and be at most a whole turn plus the least.
void checkCircular(EditBuilder& edit, math::Vector2 centre, int count, double angle) {
  if (!math::isFinite(centre) || !std::isfinite(angle))
    edit.fail("a pattern's centre and angle must be finite numbers");
  else if (count <= 1)
    edit.fail("a pattern needs at least two of what it repeats");
  else if (count > kMostInstances)
    edit.fail("a pattern has at most 1000 instances");
  else if (std::fabs(angle) < kPatternLeast || std::fabs(angle) > kPatternTurn + kPatternLeast)
    edit.fail("a pattern round a point is spread over more than nothing and no more than a whole turn");
}

void checkRectangular(EditBuilder& edit, math::Vector2 firstStep, int firstCount, math::Vector2 secondStep,
                      int secondCount) {
  if (!math::isFinite(firstStep) || !math::isFinite(secondStep))
    return edit.fail("a pattern's spacing must be finite numbers");
  // The product is taken in 64 bits so that two large counts cannot overflow before the limit
  // check. A 1 by 1 pattern is refused as a single instance.
  const std::int64_t instances = std::int64_t{firstCount} * secondCount;
  if (firstCount < 1 || secondCount < 1 || instances < 2)
    return edit.fail("a pattern needs at least two of what it repeats");
  if (instances > kMostInstances) return edit.fail("a pattern has at most 1000 instances");
  // A step's length matters only in a direction with more than one instance, so a 5 by 1 pattern
  // passes with any second step.
  if ((firstCount > 1 && firstStep.length() < kPatternLeast) || (secondCount > 1 && secondStep.length() < kPatternLeast))
    edit.fail("a pattern's instances must be some way apart");
}

}  // namespace

core::Result<Made> patternCircular(Sketch& sketch, const std::vector<std::uint64_t>& ids, math::Vector2 centre,
                                   int count, double angle) {
  EditBuilder edit(sketch);
  checkCircular(edit, centre, count, angle);
  if (edit.failed() || !edit.checkChosen(ids)) return edit.finish();
  // Over a whole turn the last copy would land on the originals.
  const bool wholeTurn = std::fabs(std::fabs(angle) - kPatternTurn) < kPatternLeast;
  // E.g. 4 over a whole turn gives divisions 4 and copies at 90°, 180° and 270°. 3 over a half
  // turn gives divisions 2 and copies at 90° and 180°, the last at the angle's end.
  const int divisions = wholeTurn ? count : count - 1;
  // Instance 0 is the originals, so k starts at 1. Each copy is turned, so holdLike adds no
  // parallel constraint.
  for (int k = 1; k < count && !edit.failed(); ++k)
    addInstance(edit, ids, Similarity::about(centre, angle * k / divisions, 1), true);
  return edit.finish();
}

core::Result<Made> patternRectangular(Sketch& sketch, const std::vector<std::uint64_t>& ids, math::Vector2 firstStep,
                                      int firstCount, math::Vector2 secondStep, int secondCount) {
  EditBuilder edit(sketch);
  checkRectangular(edit, firstStep, firstCount, secondStep, secondCount);
  if (edit.failed() || !edit.checkChosen(ids)) return edit.finish();
  for (int i = 0; i < secondCount && !edit.failed(); ++i) {
    for (int j = 0; j < firstCount && !edit.failed(); ++j) {
      // Cell (0,0) is the originals. E.g. 3 by 2 adds 5 instances; the one at j=2, i=1 is moved by
      // twice firstStep plus secondStep.
      if (i == 0 && j == 0) continue;
      Similarity moved;
      moved.translation = firstStep * j + secondStep * i;
      addInstance(edit, ids, moved, false);
    }
  }
  return edit.finish();
}

}  // namespace torv::kest::sketch
