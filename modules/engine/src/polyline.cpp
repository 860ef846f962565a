/*
 * Models a 2D polyline whose segments are straight or, by a bulge, circular arcs. bulgeArc turns a
 * segment's ends and bulge into a BulgeArc, and bounds, closestPoint, gripPoints and moveGrip go
 * through it. Segment i runs from vertex i to vertex (i + 1) % n, so a closed polyline's last
 * segment returns to vertex 0. The constructor and the width setters keep the bulge and width
 * lists at one entry per vertex. A bulge below kNoBulge in size counts as straight throughout.
 */
#include "torv/engine/polyline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plane_math.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// bulgeArc applies the same cutoff, so a caller's own test only saves the call.
constexpr double kNoBulge = 1e-10;

// The point of one segment nearest p: a bulged one along its arc, a straight
// one (or a bulge too small to make an arc) along its chord.
Vector2 nearestOnPolylineSegment(Vector2 a, Vector2 b, double bulge, Vector2 p) {
  if (std::fabs(bulge) >= kNoBulge) {
    if (const auto arc = bulgeArc(a, b, bulge)) {
      const Vector2 v = p - arc->center;
      // Only a point whose angle from the center falls inside the sweep projects onto the circle.
      // A point within 1e-10 of the center has no direction and answers a.
      if (arc->containsAngle(angleOf(v))) {
        const double d = v.length();
        return d < 1e-10 ? a : arc->center + v / d * arc->radius;
      }
      // Outside the sweep the nearer end wins; b wins only when it is strictly nearer.
      return math::distance(p, b) < math::distance(p, a) ? b : a;
    }
  }
  // A chord whose squared length is below 1e-10 answers a.
  return nearestOnSegment(a, b, p, 1e-10);
}

Vector2 segmentMidpoint(Vector2 a, Vector2 b, double bulge) {
  if (std::fabs(bulge) >= kNoBulge)
    if (const auto arc = bulgeArc(a, b, bulge)) return arc->midpoint();
  return (a + b) * 0.5;
}

}  // namespace

bool BulgeArc::containsAngle(double angle) const noexcept {
  // The sweep and the offset of angle are both measured from the start in the arc's own direction.
  // Equal start and end angles give a full turn. Example: counterclockwise from -pi/2 to 0 gives a
  // sweep of pi/2. Angle -pi/4 is then at offset pi/4 and lies inside; pi/4 is at offset 3pi/4 and
  // lies outside.
  const double sweep = raisedSweep(counterClockwise ? endAngle - startAngle : startAngle - endAngle);
  double r = std::fmod(counterClockwise ? angle - startAngle : startAngle - angle, kTwoPi);
  if (r < 0) r += kTwoPi;
  return sweep + 1e-10 >= r;
}

Vector2 BulgeArc::midpoint() const noexcept {
  const double sweep = raisedSweep(counterClockwise ? endAngle - startAngle : startAngle - endAngle);
  const double angle = counterClockwise ? startAngle + sweep / 2 : startAngle - sweep / 2;
  return center + Vector2::fromAngle(angle) * radius;
}

std::optional<BulgeArc> bulgeArc(Vector2 start, Vector2 end, double bulge) noexcept {
  const double chord = math::distance(start, end);
  if (!(std::fabs(bulge) >= kNoBulge) || !(chord >= 1e-10)) return std::nullopt;
  // With chord c and sagitta s, the radius is (c²/4 + s²)/(2s). Example: a chord of 2 with bulge 1
  // has s = 1 and radius 1, a semicircle centered on the chord's middle.
  const double sagitta = std::fabs(bulge) * chord / 2;
  const double radius = (chord * chord / 4 + sagitta * sagitta) / (2 * sagitta);
  const Vector2 d = (end - start) / chord;
  const Vector2 n{-d.y, d.x};
  const Vector2 middle = (start + end) * 0.5;
  BulgeArc arc;
  // n is the left normal of start to end. When radius - sagitta goes negative, past a semicircle,
  // the center lands on the other side.
  arc.center = bulge > 0 ? middle + n * (radius - sagitta) : middle - n * (radius - sagitta);
  arc.radius = radius;
  arc.startAngle = angleOf(start - arc.center);
  arc.endAngle = angleOf(end - arc.center);
  arc.counterClockwise = bulge > 0;
  return arc;
}

PolylineEntity::PolylineEntity(std::vector<Vector2> vertices, std::vector<double> bulges, bool closed)
    : vertices(std::move(vertices)), bulges(std::move(bulges)), closed(closed) {
  // Missing bulges become 0 and extra ones are dropped. Widths start at 0 for each vertex.
  this->bulges.resize(this->vertices.size(), 0.0);
  startWidths.assign(this->vertices.size(), 0.0);
  endWidths.assign(this->vertices.size(), 0.0);
}

PolylineEntity::PolylineEntity(std::vector<Vector2> vertices, bool closed)
    : PolylineEntity(std::move(vertices), {}, closed) {}

// Padded with 0 or cut to the vertex count, so the vertices must already be set.
void PolylineEntity::setStartWidths(std::vector<double> widths) {
  startWidths = std::move(widths);
  startWidths.resize(vertices.size(), 0.0);
}

void PolylineEntity::setEndWidths(std::vector<double> widths) {
  endWidths = std::move(widths);
  endWidths.resize(vertices.size(), 0.0);
}

namespace {
bool anyPolylineValueAbove(const std::vector<double>& values) {
  return std::any_of(values.begin(), values.end(), [](double v) { return std::fabs(v) > 1e-10; });
}
}  // namespace

bool PolylineEntity::hasBulges() const noexcept { return anyPolylineValueAbove(bulges); }

bool PolylineEntity::hasWidths() const noexcept { return anyPolylineValueAbove(startWidths) || anyPolylineValueAbove(endWidths); }

std::size_t PolylineEntity::segmentCount() const noexcept {
  const std::size_t n = vertices.size();
  // Fewer than two vertices make no segment. A closed pair has two segments, there and back.
  if (n < 2) return 0;
  return closed ? n : n - 1;
}

double PolylineEntity::bulgeAt(std::size_t segment) const noexcept {
  return segment < bulges.size() ? bulges[segment] : 0.0;
}

math::Bounds2 PolylineEntity::bounds() const {
  math::Bounds2 box;
  for (const Vector2 v : vertices) box.add(v);
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < segmentCount(); ++i) {
    const double bulge = bulgeAt(i);
    if (!(std::fabs(bulge) >= kNoBulge)) continue;
    const auto arc = bulgeArc(vertices[i], vertices[(i + 1) % n], bulge);
    if (!arc) continue;
    // A circle's extremes lie at the four axis angles, so only those inside the sweep can widen
    // the box past its end vertices.
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      const double angle = quadrant * (kPi / 2);
      if (arc->containsAngle(angle)) box.add(arc->center + Vector2::fromAngle(angle) * arc->radius);
    }
  }
  double widest = 0;
  bool wide = false;
  for (const auto* list : {&startWidths, &endWidths})
    for (const double w : *list) {
      wide = wide || std::fabs(w) > 1e-10;
      widest = std::max(widest, std::fabs(w) / 2);
    }
  // Half the widest width pads every side. A box that is still empty stays empty.
  if (wide && !box.isEmpty()) box = box.grown(widest);
  return box;
}

void PolylineEntity::transform(const math::Matrix4& m) {
  const bool mirror = mirrorsPlane(m);
  for (Vector2& v : vertices) v = mapPoint(m, v);
  // Turning the plane over reverses each arc's direction, so every bulge changes sign.
  if (mirror)
    for (double& b : bulges) b = -b;
  if (fit)
    for (PolylineFitVertex& r : fit->records) {
      const Vector2 p = mapPoint(m, {r.x, r.y});
      r.x = p.x;
      r.y = p.y;
      if (mirror) r.bulge = -r.bulge;
    }
  const double s = inPlaneScale(m);
  // A scale within 1e-10 of 1 leaves the widths as they are.
  if (std::fabs(s - 1) <= 1e-10) return;
  for (double& w : startWidths) w *= s;
  for (double& w : endWidths) w *= s;
  if (fit)
    for (PolylineFitVertex& r : fit->records) {
      r.startWidth *= s;
      r.endWidth *= s;
    }
}

std::unique_ptr<Entity> PolylineEntity::clone() const {
  auto copy = std::make_unique<PolylineEntity>(vertices, bulges, closed);
  // The setters run after the constructor has set the vertices they size against.
  copy->setStartWidths(startWidths);
  copy->setEndWidths(endWidths);
  copy->ltgen = ltgen;
  copy->fit = fit;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

Vector2 PolylineEntity::closestPoint(Vector2 p) const {
  // No vertices gives the origin. A single vertex has no segment and answers itself.
  if (vertices.empty()) return {};
  if (vertices.size() == 1) return vertices.front();
  const std::size_t n = vertices.size();
  Vector2 best = vertices.front();
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < segmentCount(); ++i) {
    const Vector2 c = nearestOnPolylineSegment(vertices[i], vertices[(i + 1) % n], bulgeAt(i), p);
    const double d = math::distance(p, c);
    // Strictly nearer only, so on a tie the earlier segment's point stays.
    if (d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

std::vector<Vector2> PolylineEntity::gripPoints() const {
  // All vertices come first, then one midpoint per segment; moveGrip reads indices in this same
  // order.
  std::vector<Vector2> grips = vertices;
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < segmentCount(); ++i)
    grips.push_back(segmentMidpoint(vertices[i], vertices[(i + 1) % n], bulgeAt(i)));
  return grips;
}

void PolylineEntity::moveGrip(std::size_t index, Vector2 target) {
  const std::size_t n = vertices.size();
  if (index < n) {
    vertices[index] = target;
    return;
  }
  const std::size_t segment = index - n;
  if (segment >= segmentCount()) return;
  const std::size_t next = (segment + 1) % n;
  const Vector2 shift = target - segmentMidpoint(vertices[segment], vertices[next], bulgeAt(segment));
  // Shifting both ends by the same vector moves the whole segment, arc included, so its midpoint
  // lands on target.
  vertices[segment] = vertices[segment] + shift;
  vertices[next] = vertices[next] + shift;
}

}  // namespace torv::engine
