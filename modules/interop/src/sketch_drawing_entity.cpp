#include "torv/interop/sketch_drawing_entity.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "torv/engine/curve_entities.hpp"
#include "torv/engine/spline.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::interop {
namespace {

constexpr double kFullTurn = 6.283185307179586;
constexpr double kQuarterTurn = 1.5707963267948966;

// The ellipse entity of a sketch ellipse: the larger radius is the major
// one, and when that is the second radius the major axis and the parameters
// turn by a quarter.
struct EllipseAxes {
  math::Vector2 majorAxis;
  double ratio = 1;
  double parameterShift = 0;
};

EllipseAxes axesOf(double radiusX, double radiusY, double rotation, double scale) {
  const double major = std::max(radiusX, radiusY);
  const double minor = std::min(radiusX, radiusY);
  const double shift = radiusY > radiusX ? kQuarterTurn : 0.0;
  return {math::Vector2::fromAngle(rotation + shift) * (scale * major), minor / major, shift};
}

struct EntityMaker {
  double scale;

  std::unique_ptr<engine::Entity> operator()(const sketch::Point& p) const {
    return std::make_unique<engine::PointEntity>(p.at * scale);
  }
  std::unique_ptr<engine::Entity> operator()(const sketch::Line& l) const {
    return std::make_unique<engine::LineEntity>(l.start * scale, l.end * scale);
  }
  std::unique_ptr<engine::Entity> operator()(const sketch::Circle& c) const {
    return std::make_unique<engine::CircleEntity>(c.center * scale, c.radius * scale);
  }
  std::unique_ptr<engine::Entity> operator()(const sketch::Arc& a) const {
    if (a.end - a.start >= kFullTurn - 1e-12)
      return std::make_unique<engine::CircleEntity>(a.center * scale, a.radius * scale);
    // Remainders keep their sign: the arc entity does not need its angles in one turn.
    return std::make_unique<engine::ArcEntity>(a.center * scale, a.radius * scale, std::fmod(a.start, kFullTurn),
                                               std::fmod(a.end, kFullTurn));
  }
  std::unique_ptr<engine::Entity> operator()(const sketch::Ellipse& e) const {
    const EllipseAxes axes = axesOf(e.radius_x, e.radius_y, e.rotation, scale);
    return std::make_unique<engine::EllipseEntity>(e.center * scale, axes.majorAxis, axes.ratio);
  }
  std::unique_ptr<engine::Entity> operator()(const sketch::EllipticalArc& e) const {
    const EllipseAxes axes = axesOf(e.radius_x, e.radius_y, e.rotation, scale);
    auto made = std::make_unique<engine::EllipseEntity>(e.center * scale, axes.majorAxis, axes.ratio);
    made->startParam = e.start - axes.parameterShift;
    made->endParam = e.end - axes.parameterShift;
    return made;
  }
  std::unique_ptr<engine::Entity> operator()(const sketch::Spline& s) const {
    const math::Spline2 form = sketch::toBSpline(s);
    // Filled field by field: the constructor would make knots of its own.
    auto made = std::make_unique<engine::SplineEntity>();
    made->degree = std::max(form.degree, 1);
    made->controlPoints.reserve(form.controlPoints.size());
    for (const math::Vector2 p : form.controlPoints) made->controlPoints.push_back(p * scale);
    made->knots = form.knots;
    return made;
  }
};

}  // namespace

std::unique_ptr<engine::Entity> drawingEntityOf(const sketch::Entity& geometry, double scale) {
  return std::visit(EntityMaker{scale}, geometry);
}

}  // namespace torv::kest::interop
