// Slots: two parallel sides with half-circle caps, straight or bent round a
// centre.
#include <cmath>
#include <numbers>

#include "edit/shape_builders.hpp"
#include "torv/sketch/shape_edits.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

constexpr double kSlotPi = std::numbers::pi;
// Two points closer than this are one (mm).
constexpr double kSlotLeast = 1e-9;
// A slot narrower than this has no width (mm): its caps' radius would be
// below the least size.
constexpr double kSlotLeastWidth = 2e-9;

// Returns false when any point or the width is not finite.
bool slotFinite(std::initializer_list<Vector2> points, double width) {
  for (Vector2 p : points)
    if (!math::isFinite(p)) return false;
  return std::isfinite(width);
}

PointRef slotPoint(std::uint64_t id, PointRole role) { return {id, role, 0}; }

void tangentPair(EditBuilder& edit, std::uint64_t a, std::uint64_t b) {
  edit.constrain(makeConstraint(ConstraintKind::tangent, {}, {a, b}));
}

}  // namespace

// Adds the sides and caps in loop order round the slot, then a construction axis from a to b. It
// ties them with joints, tangencies, equal caps, and the axis ends on the cap centres. Nothing is
// constrained if an add failed.
void buildCentreSlot(EditBuilder& edit, Vector2 a, Vector2 b, double width) {
  if (!slotFinite({a, b}, width))
    return edit.fail("a slot's centres and width must be finite numbers");
  if (math::distance(a, b) < kSlotLeast) return edit.fail("a slot needs two different centres");
  if (width < kSlotLeastWidth) return edit.fail("a slot's width must be more than nothing");
  const Vector2 u = (b - a) / math::distance(a, b);
  const Vector2 n{-u.y, u.x};
  // n is the left normal of a-to-b, and theta is its angle. right runs from a to b offset by -n·h;
  // left runs back from b to a offset by +n·h.
  const double h = width / 2, theta = std::atan2(n.y, n.x);
  const std::uint64_t right = edit.add(Line{a - n * h, b - n * h}, false);
  // Cap B sweeps from theta - π, where right ends, through direction u to theta, where left
  // starts, so it bulges beyond b. Cap A sweeps from +n through -u to -n. E.g. a (0,0), b (4,0),
  // width 2: n is (0,1), theta π/2, right runs (0,-1) to (4,-1), and cap B goes from -π/2 to π/2
  // round (4,0).
  const std::uint64_t capB = edit.add(Arc{b, h, theta - kSlotPi, theta}, false);
  const std::uint64_t left = edit.add(Line{b + n * h, a + n * h}, false);
  const std::uint64_t capA = edit.add(Arc{a, h, theta, theta + kSlotPi}, false);
  const std::uint64_t axis = edit.add(Line{a, b}, true);
  if (edit.failed()) return;
  joinPoints(edit, slotPoint(right, PointRole::end), slotPoint(capB, PointRole::start));
  joinPoints(edit, slotPoint(capB, PointRole::end), slotPoint(left, PointRole::start));
  joinPoints(edit, slotPoint(left, PointRole::end), slotPoint(capA, PointRole::start));
  joinPoints(edit, slotPoint(capA, PointRole::end), slotPoint(right, PointRole::start));
  tangentPair(edit, right, capB);
  tangentPair(edit, left, capB);
  tangentPair(edit, left, capA);
  tangentPair(edit, right, capA);
  edit.constrain(makeConstraint(ConstraintKind::equal, {}, {capA, capB}));
  joinPoints(edit, slotPoint(axis, PointRole::start), slotPoint(capA, PointRole::center));
  joinPoints(edit, slotPoint(axis, PointRole::end), slotPoint(capB, PointRole::center));
}

core::Result<Made> slotBetweenCentres(Sketch& sketch, Vector2 a, Vector2 b, double width) {
  EditBuilder edit(sketch);
  buildCentreSlot(edit, a, b, width);
  return edit.finish();
}

core::Result<Made> slotBetweenEnds(Sketch& sketch, Vector2 p, Vector2 q, double width) {
  EditBuilder edit(sketch);
  if (!slotFinite({p, q}, width)) {
    edit.fail("a slot's ends and width must be finite numbers");
  } else if (math::distance(p, q) - width < kSlotLeast) {
    edit.fail("a slot must be longer than it is wide");
  } else {
    const Vector2 u = (q - p).normalized();
    // The ends are the slot's extreme points, so the centres move in by half the width. E.g. (0,0)
    // to (10,0) with width 2 gives centres (1,0) and (9,0). The length check above keeps those
    // centres apart.
    buildCentreSlot(edit, p + u * (width / 2), q - u * (width / 2), width);
  }
  return edit.finish();
}

// The radius comes from start; end only gives the direction where the slot stops. Half the width
// must stay at least the least below r, so the inner arc keeps a radius.
core::Result<Made> arcSlot(Sketch& sketch, Vector2 centre, Vector2 start, Vector2 end, double width) {
  EditBuilder edit(sketch);
  const double r = math::distance(start, centre);
  if (!slotFinite({centre, start, end}, width)) {
    edit.fail("a slot's points and width must be finite numbers");
  } else if (r < kSlotLeast || math::distance(end, centre) < kSlotLeast) {
    edit.fail("a slot's ends must be away from its centre");
  } else if (width < kSlotLeastWidth) {
    edit.fail("a slot's width must be more than nothing");
  } else if (width / 2 > r - kSlotLeast) {
    edit.fail("a slot bent round a centre must be narrower than twice its radius");
  }
  if (edit.failed()) return edit.finish();
  const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
  // The counter-clockwise sweep from start's direction to end's, in [0, 2π). E.g. start at 0 and
  // end at -π/2 give -π/2, which is raised to 3π/2.
  double sweep = std::fmod(std::atan2(end.y - centre.y, end.x - centre.x) - a0, 2 * kSlotPi);
  if (sweep < 0) sweep += 2 * kSlotPi;
  // A near-zero sweep becomes a whole turn, so that coinciding directions are refused by the next
  // check.
  if (sweep < 1e-12) sweep = 2 * kSlotPi;
  if (sweep > 2 * kSlotPi - kSlotLeast) {
    edit.fail("a slot bent round a centre needs a start and an end that differ");
    return edit.finish();
  }
  const double a1 = a0 + sweep, h = width / 2;
  // Outer and inner share the sweep from a0 to a1. The end cap, centred on the middle path at a1,
  // runs half a turn from outer's end at direction a1 to inner's end. The start cap runs from
  // inner's start at direction a0 + π to outer's start.
  const std::uint64_t outer = edit.add(Arc{centre, r + h, a0, a1}, false);
  const std::uint64_t inner = edit.add(Arc{centre, r - h, a0, a1}, false);
  const std::uint64_t endCap = edit.add(Arc{Circle{centre, r}.pointAt(a1), h, a1, a1 + kSlotPi}, false);
  const std::uint64_t startCap = edit.add(Arc{Circle{centre, r}.pointAt(a0), h, a0 + kSlotPi, a0 + 2 * kSlotPi}, false);
  if (edit.failed()) return edit.finish();
  joinPoints(edit, slotPoint(outer, PointRole::end), slotPoint(endCap, PointRole::start));
  joinPoints(edit, slotPoint(endCap, PointRole::end), slotPoint(inner, PointRole::end));
  joinPoints(edit, slotPoint(inner, PointRole::start), slotPoint(startCap, PointRole::start));
  joinPoints(edit, slotPoint(startCap, PointRole::end), slotPoint(outer, PointRole::start));
  tangentPair(edit, outer, endCap);
  tangentPair(edit, inner, endCap);
  tangentPair(edit, inner, startCap);
  tangentPair(edit, outer, startCap);
  // Concentric keeps the two long arcs on one centre; the caps are tied only by joints and
  // tangencies.
  edit.constrain(makeConstraint(ConstraintKind::concentric, {}, {outer, inner}));
  return edit.finish();
}

}  // namespace torv::kest::sketch
