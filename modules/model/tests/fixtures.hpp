#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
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

// What a refused sketch operation must leave as it was: the stored sketch
// (the very same shared object), the feature's patterns and projections, and
// every parameter of the design. Only the id counter may move.
struct SketchState {
  std::shared_ptr<const sketch::Sketch> sketch;
  std::string records;     // patterns and projections, written out
  std::string parameters;  // the whole table, written out

  [[nodiscard]] bool operator==(const SketchState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SketchState& s) {
  return out << "sketch " << s.sketch.get() << "\n" << s.records << s.parameters;
}

inline SketchState sketchState(const Design& d, FeatureId id) {
  const Feature* f = d.feature(id);
  if (!f) return {};
  std::ostringstream records;
  records.precision(17);
  auto ids = [&](const std::vector<std::uint64_t>& list) {
    for (std::uint64_t i : list) records << i << ' ';
    records << "; ";
  };
  for (const SketchPattern& p : f->patterns) {
    records << "pattern " << p.kind << ' ' << p.direction.x << ' ' << p.direction.y << ' ' << p.direction2.x << ' '
            << p.direction2.y << ' ' << p.count << ' ' << p.spacing << ' ' << p.count2 << ' ' << p.spacing2 << ' '
            << p.about.entity << ' ' << static_cast<int>(p.about.role) << ' ' << p.angle << " : ";
    ids(p.sources);
    for (const auto& instance : p.made) ids(instance);
    records << '\n';
  }
  for (const SketchProjection& p : f->projections) {
    records << "projection " << static_cast<int>(p.kind) << ' ' << p.name.kind << ' ' << p.name.body.value << ' '
            << p.name.tags.size() << ' ' << p.body.value << ' ' << p.entity << " : ";
    ids(p.made);
    records << '\n';
  }
  std::ostringstream parameters;
  parameters.precision(17);
  for (const params::Parameter& p : d.parameters.parameters())
    parameters << p.id << ' ' << p.name << ' ' << p.kind << " [" << p.expression.text() << "] " << p.value.value << '\n';
  return {f->sketch, records.str(), parameters.str()};
}

}  // namespace torv::kest::model::testing
