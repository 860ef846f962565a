#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/sketch_feature.hpp"

namespace torv::kest::model::testing {

template <class T>
const T& ok(const core::Result<T>& r) {
  if (core::isError(r)) ADD_FAILURE() << "unexpected error: " << core::errorOf(r).message;
  return std::get<0>(r);
}

// The error of a result that must have failed, with its code and text.
template <class T>
void expectRefusal(const core::Result<T>& r, int code, const std::string& message) {
  ASSERT_TRUE(core::isError(r)) << "expected: " << message;
  EXPECT_EQ(core::errorOf(r).code, code);
  EXPECT_EQ(core::errorOf(r).message, message);
}

// Feature types enough to exercise the design: a plain feature with one
// input of each kind, a work plane and a sketch.
inline FeatureRegistry testRegistry() {
  FeatureRegistry registry;
  FeatureType part;
  part.key = "part";
  part.label = "Part";
  part.inputs = {
      objectInput("bodies", "Bodies", {ObjectKind::body}).asOptional().asMany(),
      subshapeInput("edges", "Edges", {SubshapeKind::face, SubshapeKind::edge}).asOptional().asMany(),
      choiceInput("mode", "Mode", {{"join", "Join"}, {"cut", "Cut"}}, ""),
      flagInput("flip", "Flip", false),
      valueInput("distance", "Distance", params::kLength, "10 mm"),
      valueInput("taper", "Taper", params::kAngle, "").asOptional(),
  };
  EXPECT_FALSE(core::isError(registry.add(part)));
  FeatureType plane;
  plane.key = "work_plane";
  plane.label = "Plane";
  plane.objectKind = ObjectKind::planeFeature;
  EXPECT_FALSE(core::isError(registry.add(plane)));
  EXPECT_FALSE(core::isError(registry.add(sketchFeatureType())));
  return registry;
}

// Each coordinate within `tolerance`; `what` names the vector in failures.
inline void expectNear(const math::Vector3& got, const math::Vector3& want, const char* what, double tolerance = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

inline void expectNear(const math::Vector2& got, const math::Vector2& want, const char* what, double tolerance = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

inline const FeatureRegistry& sharedRegistry() {
  static const FeatureRegistry registry = testRegistry();
  return registry;
}

inline geom::Body box(double size) { return core::valueOf(geom::makeBox(geom::Frame{}, size, size, size)); }

// Adds a body straight to the records, as a reader would: a given body, or
// with `createdBy` one that a feature made.
inline BodyId addBody(Design& d, ComponentId component, geom::Body shape, FeatureId createdBy = {}) {
  DesignBody b;
  b.id = BodyId(d.allocateId(ObjectKind::body));
  b.component = component;
  b.name = "Body" + std::to_string(b.id.value);
  b.createdBy = createdBy;
  if (!createdBy) b.givenShape = shape;
  b.shape = std::move(shape);
  b.naming = namingOf(b);
  d.bodies.push_back(b);
  d.findComponent(component)->bodies.push_back(b.id);
  return b.id;
}

}  // namespace torv::kest::model::testing
