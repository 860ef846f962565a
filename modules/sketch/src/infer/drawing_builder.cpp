/*
 * Turns the coincident, midpoint and on-curve hints of a snap into ties on one drawn point, each
 * passed through constrainIfNew.
 */
#include "infer/drawing_builder.hpp"

namespace torv::kest::sketch {

void DrawingBuilder::land(const PointRef& point, const Snap& snap) {
  for (const SnapHint& h : snap.hints) {
    switch (h.kind) {
      case HintKind::coincident:
        constrainIfNew(makeConstraint(ConstraintKind::coincident, {point, h.point}, {}));
        break;
      case HintKind::midpoint:
        constrainIfNew(makeConstraint(ConstraintKind::midpoint, {point}, {h.entity}));
        break;
      case HintKind::onCurve:
        constrainIfNew(makeConstraint(ConstraintKind::pointOnCurve, {point}, {h.entity}));
        break;
      // Direction hints are skipped here; drawLine turns them into ties itself.
      default:
        break;
    }
  }
}

}  // namespace torv::kest::sketch
