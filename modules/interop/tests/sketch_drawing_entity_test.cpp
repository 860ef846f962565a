/*
 * Tests how drawingEntityOf turns sketch geometry into drawing entities scaled by a factor.
 * Points, lines and circles scale directly onto layer "0", and a full-turn arc becomes a circle.
 * Ellipses put their larger radius on the major axis, and splines are written in their B-spline
 * form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "torv/engine/curve_entities.hpp"
#include "torv/engine/spline.hpp"
#include "torv/interop/sketch_drawing_entity.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::interop {
namespace {

using math::Vector2;

using std::numbers::pi;

// Casts to the expected entity class and throws otherwise, which gtest reports as a test failure.
template <class T>
const T& made(const std::unique_ptr<engine::Entity>& entity) {
  const auto* typed = dynamic_cast<const T*>(entity.get());
  if (!typed) throw std::runtime_error("made an entity of another class");
  return *typed;
}

TEST(DrawingEntityOf, PointsLinesAndCirclesAreScaled) {
  const auto point = drawingEntityOf(sketch::Point{{1, 2}}, 2);
  EXPECT_EQ(made<engine::PointEntity>(point).position, (Vector2{2, 4}));
  const auto line = drawingEntityOf(sketch::Line{{1, 2}, {3, 4}}, 0.5);
  EXPECT_EQ(made<engine::LineEntity>(line).start, (Vector2{0.5, 1}));
  EXPECT_EQ(made<engine::LineEntity>(line).end, (Vector2{1.5, 2}));
  EXPECT_FALSE(made<engine::LineEntity>(line).heights);
  const auto circle = drawingEntityOf(sketch::Circle{{1, 1}, 3}, 2);
  EXPECT_EQ(made<engine::CircleEntity>(circle).center, (Vector2{2, 2}));
  EXPECT_EQ(made<engine::CircleEntity>(circle).radius, 6);
  EXPECT_EQ(circle->layer, "0");
}

TEST(DrawingEntityOf, AnArcTurningFullyIsACircleAndOthersKeepTheirAnglesInOneTurn) {
  // An arc spanning 2π becomes a circle, and so does one that falls short of a full turn by less
  // than 1e-12.
  const auto full = drawingEntityOf(sketch::Arc{{1, 0}, 2, 0, 2 * pi}, 1);
  EXPECT_EQ(full->type(), engine::EntityType::Circle);
  EXPECT_EQ(made<engine::CircleEntity>(full).radius, 2);
  EXPECT_EQ(drawingEntityOf(sketch::Arc{{0, 0}, 1, 1, 1 + 2 * pi - 0.5e-12}, 1)->type(),
            engine::EntityType::Circle);

  // A half arc keeps its angles as given, the negative start included.
  const auto half = drawingEntityOf(sketch::Arc{{0, 0}, 1, -pi / 2, pi / 2}, 1);
  EXPECT_EQ(made<engine::ArcEntity>(half).startAngle, -pi / 2);
  EXPECT_EQ(made<engine::ArcEntity>(half).endAngle, pi / 2);

  // The end 5 + 1.5π ≈ 9.71 is brought back into one turn with fmod, giving about 3.43, while the
  // start 5 already lies inside it. The radius 1 is scaled by 3.
  const auto late = drawingEntityOf(sketch::Arc{{0, 0}, 1, 5, 5 + 1.5 * pi}, 3);
  const auto& arc = made<engine::ArcEntity>(late);
  EXPECT_EQ(arc.radius, 3);
  EXPECT_EQ(arc.startAngle, 5);
  EXPECT_EQ(arc.endAngle, std::fmod(5 + 1.5 * pi, 2 * pi));
}

TEST(DrawingEntityOf, AnEllipseTakesItsLargerRadiusAsTheMajorAxis) {
  // radius_y 20 exceeds radius_x 10, so the major axis is turned a quarter turn onto y with length
  // 20, and the ratio is 10 / 20 = 0.5.
  const auto tall = drawingEntityOf(sketch::Ellipse{{1, 1}, 10, 20, 0}, 1);
  const auto& e = made<engine::EllipseEntity>(tall);
  EXPECT_NEAR(e.majorAxis.x, 0, 1e-14);
  EXPECT_EQ(e.majorAxis.y, 20);
  EXPECT_EQ(e.minorRatio, 0.5);
  EXPECT_TRUE(e.isFull());

  // Equal radii keep the x axis; rotation π points it to -x, and scale 0.5 gives it length 2.
  const auto wide = drawingEntityOf(sketch::Ellipse{{0, 0}, 4, 4, pi}, 0.5);
  EXPECT_NEAR(made<engine::EllipseEntity>(wide).majorAxis.x, -2, 1e-14);
  EXPECT_EQ(made<engine::EllipseEntity>(wide).minorRatio, 1);

  // The parameters turn with the axes, so the arc's ends stay where they were.
  const sketch::EllipticalArc part{{0, 0}, 10, 20, 0, 0.5, 2};
  const auto arc = drawingEntityOf(part, 1);
  const auto& a = made<engine::EllipseEntity>(arc);
  // Turning the axes by π/2 shifts each parameter by -π/2, so 0.5 becomes 0.5 - π/2.
  EXPECT_EQ(a.startParam, 0.5 - pi / 2);
  EXPECT_EQ(a.endParam, 2 - pi / 2);
  const sketch::Ellipse whole{part.center, part.radius_x, part.radius_y, part.rotation};
  const Vector2 start = a.pointAt(a.startParam);
  EXPECT_NEAR(start.x, whole.pointAt(0.5).x, 1e-12);
  EXPECT_NEAR(start.y, whole.pointAt(0.5).y, 1e-12);
}

TEST(DrawingEntityOf, ASplineIsWrittenAsItsBSplineForm) {
  sketch::Spline s;
  s.points = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  const math::Spline2 form = sketch::toBSpline(s);
  const auto spline = drawingEntityOf(s, 2);
  const auto& e = made<engine::SplineEntity>(spline);
  // The degree is at least 1 and the control points are scaled by 2 with the knots unchanged; no
  // weights or fit points are written.
  EXPECT_EQ(e.degree, std::max(form.degree, 1));
  EXPECT_EQ(e.knots, form.knots);
  ASSERT_EQ(e.controlPoints.size(), form.controlPoints.size());
  for (std::size_t i = 0; i < form.controlPoints.size(); ++i) EXPECT_EQ(e.controlPoints[i], form.controlPoints[i] * 2);
  EXPECT_FALSE(e.closed);
  EXPECT_TRUE(e.weights.empty());
  EXPECT_TRUE(e.fitPoints.empty());

  // Fewer than two points have an empty form: a spline of degree 1 and nothing else.
  sketch::Spline lone;
  lone.points = {{1, 1}};
  const auto empty = drawingEntityOf(lone, 1);
  EXPECT_EQ(made<engine::SplineEntity>(empty).degree, 1);
  EXPECT_TRUE(made<engine::SplineEntity>(empty).controlPoints.empty());
  EXPECT_TRUE(made<engine::SplineEntity>(empty).knots.empty());
}

}  // namespace
}  // namespace torv::kest::interop
