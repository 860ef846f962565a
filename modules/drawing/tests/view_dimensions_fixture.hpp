#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"

// A drawing with one view "Front" of a 100 x 40 block with a hole of
// radius 5 and an elliptic pocket, placed at (200, 150) on "Sheet1" at
// scale 0.5.
namespace torv::kest::drawing::testing {

inline std::string viewDimsEdge(int tag) { return "{\"edge\":[" + std::to_string(tag) + "]}"; }

inline std::string viewDimsNamed(int tag, math::Vector2 near) {
  return "{\"edge\":[" + std::to_string(tag) + "],\"near\":[" + std::to_string(near.x) + "," +
         std::to_string(near.y) + "]}";
}

// Edges 1 bottom, 2 right, 3 top, 4 left, 5 the hole, 6 the pocket.
// `withoutRight` leaves edge 2 out, as if the model lost it.
inline ViewCurves viewDimsBlockCurves(bool withoutRight = false) {
  using math::Vector2;
  ViewCurves curves;
  auto add = [&](std::unique_ptr<engine::Entity> entity, int tag, Vector2 near) {
    curves.curves.push_back(std::move(entity));
    curves.tags.push_back(detail::CurveTag{viewDimsNamed(tag, near), false, false, 1, ""});
  };
  add(std::make_unique<engine::LineEntity>(Vector2{-50, -20}, Vector2{50, -20}), 1, {0, -20});
  if (!withoutRight) add(std::make_unique<engine::LineEntity>(Vector2{50, -20}, Vector2{50, 20}), 2, {50, 0});
  add(std::make_unique<engine::LineEntity>(Vector2{50, 20}, Vector2{-50, 20}), 3, {0, 20});
  add(std::make_unique<engine::LineEntity>(Vector2{-50, 20}, Vector2{-50, -20}), 4, {-50, 0});
  add(std::make_unique<engine::CircleEntity>(Vector2{0, 0}, 5.0), 5, {5, 0});
  add(std::make_unique<engine::EllipseEntity>(Vector2{30, 0}, Vector2{8, 0}, 0.5), 6, {38, 0});
  curves.bounds = {{-50, -20}, {50, 20}};
  return curves;
}

inline DrawingFile viewDimsDrawing(Standard standard = Standard::iso) {
  auto made = DrawingFile::create(standard, {{"Sheet1", "A3", true}});
  EXPECT_FALSE(core::isError(made));
  DrawingFile file = std::move(core::valueOf(made));
  ViewDefinition definition;
  definition.scale = 0.5;
  auto placed = placeView(file, "Sheet1", "Front", definition, viewDimsBlockCurves(), {200, 150}, ViewLink{});
  EXPECT_FALSE(core::isError(placed));
  return file;
}

inline Anchor viewDimsAnchor(int tag, Anchor::Role role, math::Vector2 at, std::string view = "Front") {
  return Anchor{std::move(view), viewDimsEdge(tag), role, at};
}

// Across the block: the left edge's lower end to the right edge's lower end.
inline DimensionSpec viewDimsAcross() {
  DimensionSpec spec;
  spec.kind = DimKind::horizontal;
  spec.anchors = {viewDimsAnchor(4, Anchor::Role::end, {-50, -20}), viewDimsAnchor(2, Anchor::Role::end, {50, -20})};
  spec.place = {0, -40};
  return spec;
}

inline DimensionSpec viewDimsHoleRadius() {
  DimensionSpec spec;
  spec.kind = DimKind::radius;
  spec.anchors = {viewDimsAnchor(5, Anchor::Role::curve, {0, 0})};
  spec.place = {10, 10};
  return spec;
}

}  // namespace torv::kest::drawing::testing
