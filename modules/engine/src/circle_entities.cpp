/*
 * Geometry for circles, arcs and points: bounds, transforms, copies, nearest points and grips. For
 * each type, the grip indices that moveGrip accepts follow the order gripPoints returns. An arc is
 * kept as a centre, a radius and two angles in radians. It runs from startAngle through sweep(),
 * and every angle test, bound and grip goes through containsAngle and sweep().
 */
#include <cmath>

#include "plane_math.hpp"
#include "torv/engine/curve_entities.hpp"

namespace torv::engine {

using math::Vector2;

// Circle

math::Bounds2 CircleEntity::bounds() const {
  // The box spans the whole circle: the centre plus or minus the radius on each axis.
  return {{center.x - radius, center.y - radius}, {center.x + radius, center.y + radius}};
}

void CircleEntity::transform(const math::Matrix4& m) {
  center = mapPoint(m, center);
  // The centre is mapped as a point, while the radius is only multiplied by inPlaneScale of the
  // matrix.
  radius *= inPlaneScale(m);
}

std::unique_ptr<Entity> CircleEntity::clone() const {
  auto copy = std::make_unique<CircleEntity>(center, radius);
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

// This is the distance to the curve, not to the disc, so inside points count too: with radius 5, a
// point 3 from the centre gives 2.
double CircleEntity::distanceTo(Vector2 p) const { return std::fabs(math::distance(p, center) - radius); }

Vector2 CircleEntity::closestPoint(Vector2 p) const {
  const Vector2 v = p - center;
  const double d = v.length();
  // A point at the centre has no direction, so the point at angle 0 is returned as a fixed choice.
  if (d < 1e-10) return center + Vector2{radius, 0};
  return center + v / d * radius;
}

// The grips are the centre, then the points at 0, 90, 180 and 270 degrees. moveGrip treats index 0
// as the centre and every other index as a radius grip.
std::vector<Vector2> CircleEntity::gripPoints() const {
  return {center, center + Vector2{radius, 0}, center + Vector2{0, radius}, center - Vector2{radius, 0},
          center - Vector2{0, radius}};
}

void CircleEntity::moveGrip(std::size_t index, Vector2 target) {
  // Any quadrant grip only sets the radius to the distance from the centre, and the centre stays
  // put.
  if (index == 0) center = target;
  else radius = math::distance(target, center);
}

// Arc

double ArcEntity::sweep() const noexcept { return raisedSweep(endAngle - startAngle); }

bool ArcEntity::containsAngle(double angle) const noexcept {
  // r is the angle's offset from startAngle folded into [0, 2π). For example, a start of 350° and
  // an angle of 10° gives -340°, then 20°, which is on the arc when the sweep is at least 20°.
  double r = std::fmod(angle - startAngle, kTwoPi);
  if (r < 0) r += kTwoPi;
  return sweep() >= r;
}

Vector2 ArcEntity::startPoint() const noexcept { return center + Vector2::fromAngle(startAngle) * radius; }

Vector2 ArcEntity::endPoint() const noexcept { return center + Vector2::fromAngle(endAngle) * radius; }

math::Bounds2 ArcEntity::bounds() const {
  math::Bounds2 box;
  box.add(startPoint());
  box.add(endPoint());
  // The end points alone miss the bulge, so each axis extreme at 0, π/2, π and 3π/2 is added when
  // the arc passes it. An arc from 45° to 135° adds the top point.
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const double angle = quadrant * (kPi / 2);
    if (containsAngle(angle)) box.add(center + Vector2::fromAngle(angle) * radius);
  }
  return box;
}

// The end points are mapped and the angles read back from them; a mirror
// exchanges them so that the arc still runs counter-clockwise.
void ArcEntity::transform(const math::Matrix4& m) {
  // Both end points are mapped before the centre is overwritten, because startPoint and endPoint
  // read the old centre, radius and angles.
  Vector2 a = mapPoint(m, startPoint());
  Vector2 b = mapPoint(m, endPoint());
  center = mapPoint(m, center);
  if (mirrorsPlane(m)) std::swap(a, b);
  radius *= inPlaneScale(m);
  startAngle = angleOf(a - center);
  endAngle = angleOf(b - center);
}

std::unique_ptr<Entity> ArcEntity::clone() const {
  auto copy = std::make_unique<ArcEntity>(center, radius, startAngle, endAngle);
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 ArcEntity::closestPoint(Vector2 p) const {
  const Vector2 v = p - center;
  // Within the arc's span the point is projected radially. A point at the centre gets the start
  // point.
  if (containsAngle(angleOf(v))) {
    const double d = v.length();
    return d < 1e-10 ? startPoint() : center + v / d * radius;
  }
  const Vector2 a = startPoint(), b = endPoint();
  // Outside the span the nearer end point is returned, and a tie goes to the start.
  return math::distance(p, b) < math::distance(p, a) ? b : a;
}

std::vector<Vector2> ArcEntity::gripPoints() const {
  const double middle = startAngle + sweep() / 2;
  return {startPoint(), center + Vector2::fromAngle(middle) * radius, endPoint(), center};
}

// The indices match gripPoints: 0 is the start, 1 the middle, 2 the end and 3 the centre. An end
// grip sets its angle and also the radius of the whole arc, while the middle grip changes only the
// radius.
void ArcEntity::moveGrip(std::size_t index, Vector2 target) {
  const Vector2 v = target - center;
  switch (index) {
    case 0:
      startAngle = angleOf(v);
      radius = v.length();
      break;
    case 1:
      radius = v.length();
      break;
    case 2:
      endAngle = angleOf(v);
      radius = v.length();
      break;
    case 3:
      center = target;
      break;
    default:
      break;
  }
}

// Point

math::Bounds2 PointEntity::bounds() const { return {position, position}; }

void PointEntity::transform(const math::Matrix4& m) { position = mapPoint(m, position); }

std::unique_ptr<Entity> PointEntity::clone() const {
  auto copy = std::make_unique<PointEntity>(position);
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double PointEntity::distanceTo(Vector2 p) const { return math::distance(p, position); }

}  // namespace torv::engine
