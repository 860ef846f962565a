/*
 * Maps sketch geometry through a similarity. When mirrored, a point is flipped in the x axis; it
 * is then turned counter-clockwise by angle, scaled, and shifted by translation, in that order.
 * ImageOf carries this over each entity kind through std::visit, correcting the angles that a flip
 * reverses. transformed, translated and rotated are the entry points that use it.
 * Similarity::about builds an unmirrored map that leaves a given centre where it is.
 */
#include "torv/sketch/similarity.hpp"

#include <cmath>
#include <variant>

namespace torv::kest::sketch {
namespace {

math::Vector2 turnedBy(math::Vector2 p, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// A similarity applied to each kind; the overloads are picked by std::visit.
struct ImageOf {
  const Similarity& s;

  Entity operator()(const Point& p) const { return Point{s.apply(p.at)}; }
  Entity operator()(const Line& l) const { return Line{s.apply(l.start), s.apply(l.end)}; }
  // The radius is multiplied by scale directly, which is why scaleEntities refuses any factor that
  // is not above the least.
  Entity operator()(const Circle& c) const { return Circle{s.apply(c.center), c.radius * s.scale}; }
  Entity operator()(const Arc& a) const {
    // A flip sends angle t to -t, and the turn adds angle, so t becomes angle - t and the sweep
    // reverses. Start and end swap to keep the original sweep direction. E.g. unturned, a quarter
    // arc from 0 to π/2 becomes -π/2 to 0.
    if (s.mirrored) return Arc{s.apply(a.center), a.radius * s.scale, s.angle - a.end, s.angle - a.start};
    return Arc{s.apply(a.center), a.radius * s.scale, a.start + s.angle, a.end + s.angle};
  }
  Entity operator()(const Ellipse& e) const {
    return Ellipse{s.apply(e.center), e.radius_x * s.scale, e.radius_y * s.scale, turn(e.rotation)};
  }
  Entity operator()(const EllipticalArc& e) const {
    EllipticalArc image{s.apply(e.center), e.radius_x * s.scale, e.radius_y * s.scale, turn(e.rotation), e.start, e.end};
    // The parameters are measured in the ellipse's own turned frame. The turn is carried by
    // rotation, so the flip only negates and swaps them, as it does for arcs.
    if (s.mirrored) {
      image.start = -e.end;
      image.end = -e.start;
    }
    return image;
  }
  Entity operator()(const Spline& spline) const {
    Spline image = spline;
    for (math::Vector2& p : image.points) p = s.apply(p);
    return image;
  }

  // A flip reverses the axis's direction, so rotation r becomes angle - r rather than r + angle.
  double turn(double rotation) const { return s.mirrored ? s.angle - rotation : rotation + s.angle; }
};

}  // namespace

math::Vector2 Similarity::apply(math::Vector2 p) const noexcept {
  if (mirrored) p.y = -p.y;
  return turnedBy(p, angle) * scale + translation;
}

// The translation is chosen so that apply(center) returns center. E.g. center (1,0), angle π/2 and
// scale 1: the turned centre is (0,1), the translation is (1,-1), and (0,1) plus (1,-1) gives
// (1,0).
Similarity Similarity::about(math::Vector2 center, double angle, double scale) noexcept {
  Similarity s;
  s.angle = angle;
  s.scale = scale;
  s.translation = center - turnedBy(center, angle) * scale;
  return s;
}

Entity transformed(const Entity& geometry, const Similarity& similarity) {
  return std::visit(ImageOf{similarity}, geometry);
}

Entity translated(const Entity& geometry, math::Vector2 offset) {
  Similarity s;
  s.translation = offset;
  return transformed(geometry, s);
}

Entity rotated(const Entity& geometry, math::Vector2 center, double angle) {
  return transformed(geometry, Similarity::about(center, angle, 1));
}

}  // namespace torv::kest::sketch
