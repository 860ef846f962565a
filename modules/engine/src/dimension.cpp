/*
 * Derives a dimension entity's geometry from its definition points and subtype: the effective
 * style, the direction and ends of the dimension line, the default text position, bounds, a
 * transform, a clone, the nearest point and grip editing. lineEnds builds on lineDirection, and
 * textPosition falls back to lineEnds. bounds and closestPoint read both, so a change to how the
 * line is placed moves the text, the extents and picking together. gripPoints and moveGrip share
 * one index order, so the two must change together.
 */
#include "torv/engine/dimension.hpp"

#include <algorithm>
#include <cmath>

#include "plane_math.hpp"
#include "torv/engine/dim_style.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// How far v lies outside [min(a, b), max(a, b)]; 0 inside.
double outsideRange(double v, double a, double b) noexcept {
  const double lo = std::min(a, b), hi = std::max(a, b);
  return v < lo ? lo - v : (v > hi ? v - hi : 0.0);
}

// A rotated linear dimension without a rotation of its own measures across
// the side its dimension line was placed on.
Vector2 automaticLinearDirection(Vector2 def1, Vector2 def2, Vector2 dimLine) noexcept {
  // With def1 (0,0), def2 (4,3) and dimLine (2,5), gx is 0 and gy is 2: the line sits above the
  // points, gy wins and the direction is horizontal (1,0). dimLine (6,1) gives gx 2 and gy 0, so
  // the direction is vertical (0,1).
  const double gx = outsideRange(dimLine.x, def1.x, def2.x);
  const double gy = outsideRange(dimLine.y, def1.y, def2.y);
  if (gx > 0 || gy > 0) return gx > gy ? Vector2{0, 1} : Vector2{1, 0};
  // Inside the box of the two points, a larger horizontal offset of dimLine from their midpoint
  // picks the vertical direction. Otherwise the direction is horizontal, and equal offsets also
  // give horizontal.
  const Vector2 middle = (def1 + def2) * 0.5;
  return std::fabs(dimLine.y - middle.y) < std::fabs(dimLine.x - middle.x) ? Vector2{0, 1} : Vector2{1, 0};
}

Vector2 middleOf(Vector2 a, Vector2 b) noexcept { return (a + b) * 0.5; }

// Subtracting the mapped origin cancels the translation part of m, so only its linear part acts on
// d; the result is not renormalised.
Vector2 mappedDirection(const math::Matrix4& m, Vector2 d) noexcept { return mapPoint(m, d) - mapPoint(m, {0, 0}); }

}  // namespace

// Returns null when no style has the entity's name. Without overrides it returns the table's own
// style. Otherwise it writes the style, with value overrides and then text overrides applied, into
// the caller's storage and returns a pointer that is valid only while storage lives.
const DimStyle* DimensionEntity::effectiveStyle(const DimStyleTable& styles, DimStyle& storage) const {
  const DimStyle* found = styles.findByName(dimStyleName);
  if (!found) return nullptr;
  if (styleOverrides.empty() && nameOverrides.empty()) return found;
  storage = withTextOverrides(withValueOverrides(*found, styleOverrides), nameOverrides);
  return &storage;
}

Vector2 DimensionEntity::lineDirection() const {
  switch (subType) {
    case 0:
      // An explicit rotation wins; otherwise the direction follows where dimLine sits relative to
      // the two definition points.
      return linearRotation ? Vector2::fromAngle(*linearRotation) : automaticLinearDirection(def1, def2, dimLine);
    case 1:
    case 5: {
      const Vector2 d = def2 - def1;
      const double length = d.length();
      // Coincident definition points fall back to +x rather than dividing by a near-zero length.
      return length < 1e-12 ? Vector2{1, 0} : d / length;
    }
    case 6: {
      // The direction is a quarter turn past the angle halfway through the sweep from def2's
      // direction to def3's, both seen from def1: the tangent at the middle of that arc.
      const double a1 = angleOf(def2 - def1);
      const double s = raisedToNonNegative(angleOf(def3 - def1) - a1);
      return Vector2::fromAngle(a1 + s / 2 + kPi / 2);
    }
    default:
      return {1, 0};
  }
}

std::pair<Vector2, Vector2> DimensionEntity::lineEnds() const {
  switch (subType) {
    case 0:
    case 1: {
      const Vector2 d = lineDirection();
      const Vector2 n{-d.y, d.x};
      if (subType == 1) {
        // Aligned: the def1–def2 segment is shifted along the normal by dimLine's offset, so the
        // line stays parallel to the points.
        const double t = math::dot(dimLine - def1, n);
        return {def1 + n * t, def2 + n * t};
      }
      // Rotated: each end keeps its definition point's coordinate along d and takes dimLine's
      // coordinate along n. With d (1,0), def1 (0,0), def2 (4,3) and dimLine (2,5), the ends are
      // (0,5) and (4,5).
      const Vector2 across = n * math::dot(dimLine, n);
      return {d * math::dot(def1, d) + across, d * math::dot(def2, d) + across};
    }
    case 4: {
      const Vector2 c = def2 - def1;
      // The ends are def2 and its mirror image through def1; coincident points are returned
      // unchanged.
      if (c.length() < 1e-12) return {def1, def2};
      return {def1 - c, def1 + c};
    }
    case 6: {
      // Both ends lie on the circle about def1 through dimLine, on the rays towards def2 and def3.
      const double r = math::distance(dimLine, def1);
      return {def1 + Vector2::fromAngle(angleOf(def2 - def1)) * r, def1 + Vector2::fromAngle(angleOf(def3 - def1)) * r};
    }
    default:
      return {def1, def2};
  }
}

Vector2 DimensionEntity::textPosition() const {
  if (userText) return *userText;
  switch (subType) {
    case 2:
    case 4:
      return middleOf(def1, def2);
    case 3: {
      // The text sits on the bisector of the two directions def1→def2 and def3→def4, at dimLine's
      // distance from def1. When the sweep e exceeds π, the bisector is taken from a2 across the
      // remaining 2π − e instead, so it halves the smaller opening.
      const double a1 = angleOf(def2 - def1), a2 = angleOf(def4 - def3);
      const double e = raisedToNonNegative(a2 - a1);
      const double bisector = e <= kPi ? a1 + e / 2 : a2 + (kTwoPi - e) / 2;
      return def1 + Vector2::fromAngle(bisector) * math::distance(dimLine, def1);
    }
    case 5:
      return def2;
    case 6: {
      const double a1 = angleOf(def2 - def1);
      const double e = raisedToNonNegative(angleOf(def3 - def1) - a1);
      return def1 + Vector2::fromAngle(a1 + e / 2) * math::distance(dimLine, def1);
    }
    default: {
      // Subtypes 0 and 1, and any unlisted one, centre the text on the dimension line's ends.
      const auto [a, b] = lineEnds();
      return middleOf(a, b);
    }
  }
}

math::Bounds2 DimensionEntity::bounds() const {
  math::Bounds2 box;
  box.add(def1);
  box.add(def2);
  box.add(dimLine);
  // Only subtypes 3 and 6 carry def3, and only 3 carries def4.
  if (subType == 3 || subType == 6) box.add(def3);
  if (subType == 3) box.add(def4);
  const auto [a, b] = lineEnds();
  box.add(a);
  box.add(b);
  // The text box is an estimate at 0.6 of the height per byte: no font is at
  // hand here, and a box a little too wide only widens the extents.
  const Vector2 at = textPosition();
  // Estimated width: text "12.50" (5 bytes) at height 2.5 gives a half-width of 5 × 2.5 × 0.6 ×
  // 0.5 = 3.75. The box then spans from at − (3.75, 0) to at + (3.75, 2.5).
  const double halfWidth = static_cast<double>(defaultText().size()) * textHeight * 0.6 * 0.5;
  box.add(at + Vector2{halfWidth, textHeight});
  box.add(at - Vector2{halfWidth, 0});
  return box;
}

void DimensionEntity::transform(const math::Matrix4& m) {
  // An automatic horizontal or vertical dimension stays automatic under
  // moves, scalings and quarter turns; any other turn fixes its rotation.
  if (subType == 0) {
    // Only the direction is mapped. A rotation is recorded when the entity already had one, or
    // when the mapped direction has no component below 1e-9 of its length; a collapsed direction
    // leaves the rotation alone.
    const Vector2 d = mappedDirection(m, lineDirection());
    const double length = d.length();
    if (length * length > 1e-20) {
      const bool axisAligned = length * 1e-9 > std::fabs(d.x) || length * 1e-9 > std::fabs(d.y);
      if (linearRotation || !axisAligned) linearRotation = angleOf(d);
    }
  }
  def1 = mapPoint(m, def1);
  def2 = mapPoint(m, def2);
  dimLine = mapPoint(m, dimLine);
  if (subType == 3 || subType == 5 || subType == 6) def3 = mapPoint(m, def3);
  if (subType == 3) def4 = mapPoint(m, def4);
  if (jogged) jogCenter = mapPoint(m, jogCenter);
  if (jogPoint) *jogPoint = mapPoint(m, *jogPoint);
  if (userText) *userText = mapPoint(m, *userText);
  if (angularLines)
    for (Vector2& p : *angularLines) p = mapPoint(m, p);
  // Sizes scale by inPlaneScale of m. The text rotation is mapped as a direction, and if that
  // direction collapses the old angle is kept.
  const double g = inPlaneScale(m);
  textHeight *= g;
  arrowSize *= g;
  extGap *= g;
  extExtension *= g;
  if (textRotation) {
    const Vector2 d = mappedDirection(m, Vector2::fromAngle(*textRotation));
    if (math::dot(d, d) > 1e-20) textRotation = angleOf(d);
  }
}

std::unique_ptr<Entity> DimensionEntity::clone() const {
  auto copy = std::make_unique<DimensionEntity>(subType, def1, def2, dimLine);
  copy->def3 = def3;
  copy->def4 = def4;
  copy->textHeight = textHeight;
  copy->textOverride = textOverride;
  copy->linearRotation = linearRotation;
  copy->partialArc = partialArc;
  copy->angularLines = angularLines;
  copy->textRotation = textRotation;
  copy->obliqueAngle = obliqueAngle;
  copy->arrowSize = arrowSize;
  copy->extGap = extGap;
  copy->extExtension = extExtension;
  copy->styleOverrides = styleOverrides;
  copy->nameOverrides = nameOverrides;
  copy->jogged = jogged;
  copy->jogCenter = jogCenter;
  copy->jogPoint = jogPoint;
  copy->inspectShape = inspectShape;
  copy->inspectLabel = inspectLabel;
  copy->inspectRate = inspectRate;
  copy->dimStyleName = dimStyleName;
  copy->userText = userText;
  // Entity-level properties are copied last, after every dimension field is set.
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 DimensionEntity::closestPoint(Vector2 p) const {
  const auto [e0, e1] = lineEnds();
  // Candidates are the dimension line and the two paths from each definition point to its line
  // end. Only a strictly smaller distance replaces the best, so a tie keeps the earlier candidate.
  Vector2 best = closestOnSegment(e0, e1, p);
  double bestDistance = math::distance(p, best);
  for (const Vector2 candidate : {closestOnSegment(def1, e0, p), closestOnSegment(def2, e1, p)}) {
    const double d = math::distance(p, candidate);
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

std::vector<Vector2> DimensionEntity::gripPoints() const {
  // Grip order is def1, def2, dimLine, then def3 and def4 as the subtype has them, then the user
  // text; moveGrip depends on this order.
  std::vector<Vector2> grips{def1, def2, dimLine};
  if (subType == 3) {
    grips.push_back(def3);
    grips.push_back(def4);
  } else if (subType == 6) {
    grips.push_back(def3);
  }
  if (userText) grips.push_back(*userText);
  return grips;
}

void DimensionEntity::moveGrip(std::size_t index, Vector2 target) {
  // The text grip follows the point grips: index 5 for subtype 3, 4 for subtype 6, otherwise 3. An
  // index that matches no grip of the subtype changes nothing.
  const std::size_t textGrip = subType == 3 ? 5 : (subType == 6 ? 4 : 3);
  if (userText && index == textGrip) {
    userText = target;
    return;
  }
  if (index == 0) def1 = target;
  else if (index == 1) def2 = target;
  else if (index == 2) dimLine = target;
  else if (index == 3 && (subType == 3 || subType == 6)) def3 = target;
  else if (index == 4 && subType == 3) def4 = target;
}

}  // namespace torv::engine
