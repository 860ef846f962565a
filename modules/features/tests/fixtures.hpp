#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sweep_common.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/model/sketch_feature.hpp"

namespace torv::kest::features::testing {

using model::BodyId;
using model::ComponentId;
using model::Design;
using model::FeatureId;
using model::RegenContext;

using Compute = std::function<core::Result<bool>(RegenContext&)>;
using Ids = std::vector<std::uint64_t>;
using Names = std::vector<model::SubshapeName>;

template <class T>
const T& ok(const core::Result<T>& r) {
  if (core::isError(r)) ADD_FAILURE() << "unexpected error: " << core::errorOf(r).message;
  return std::get<0>(r);
}

template <class T>
void expectRefusal(const core::Result<T>& r, int code, const std::string& message) {
  ASSERT_TRUE(core::isError(r)) << "expected: " << message;
  EXPECT_EQ(core::errorOf(r).code, code);
  EXPECT_EQ(core::errorOf(r).message, message);
}

inline void expectNear(const math::Vector3& got, const math::Vector3& want, const char* what, double tolerance = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

inline void expectNear(const math::Vector2& got, const math::Vector2& want, const char* what, double tolerance = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

inline double volumeOf(const geom::Body& b) {
  if (b.isEmpty()) return 0;
  auto m = geom::massProperties(b);
  return core::isError(m) ? -1 : core::valueOf(m).volume;
}

// An axis-aligned box from `corner`, `size` long in x, y and z.
inline geom::Body box(math::Vector3 corner, double size) {
  geom::Frame at;
  at.origin = corner;
  return core::valueOf(geom::makeBox(at, size, size, size));
}

// The types the tests drive their computes through. Each one's compute is
// the bench's `compute`, set by the test; they differ in label and inputs.
//  "extrude" (label "Extrude"): profile, operation, bodies, assembly_only,
//    distance (10 mm);
//  "revolve" (label "Revolve"): no inputs;
//  "probe" (label "Probe"): faces, bodies, edges, start_face / start_plane,
//    axis / axis_edge, curves, path / path_edges, every one optional.
// Inputs are optional throughout so that any may be left unset.
struct Bench {
  Compute compute = [](RegenContext&) -> core::Result<bool> { return true; };
  model::FeatureRegistry registry;
  std::unique_ptr<Design> design;

  Bench();
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  Design& d() { return *design; }
  ComponentId root() { return design->root; }
  std::uint64_t origin(ComponentId c, int index) { return design->findComponent(c)->origin[index]; }
  FeatureId add(std::string_view type, const model::FeatureArguments& inputs = {}, ComponentId c = {});
  // Regenerates every feature and gives the feature as it ended.
  const model::Feature& run(FeatureId id);
  // A body stored in the component (the root when 0), named "Body" and a number.
  BodyId body(const geom::Body& shape, ComponentId c = {});
  // A component placed in the root without a move.
  ComponentId component(std::string_view name);
  const geom::Body& shapeOf(BodyId id) { return design->findBody(id)->shape; }
  bool has(BodyId id) { return design->findBody(id) != nullptr; }
  // A sketch on the component's XY plane holding what `draw` adds; the ids
  // `draw` returns, in order.
  std::pair<FeatureId, Ids> sketch(const std::function<Ids(sketch::Sketch&)>& draw, ComponentId c = {});
  model::ProfileRef profile(FeatureId sketch, std::size_t number) { return ok(design->profileRefOf(sketch, number)); }
  // The name of the body's face or edge by kind (0 face, 1 edge) and index.
  model::SubshapeName name(BodyId body, std::int32_t kind, std::int32_t index) {
    return ok(design->nameSubshape(body, kind, index));
  }
};

// Adds the entity; its id.
inline std::uint64_t draw(sketch::Sketch& s, sketch::Entity e) { return ok(s.addEntity(std::move(e), false)); }

// A rectangle's four lines, counter-clockwise from (x0, y0).
inline Ids rectangle(sketch::Sketch& s, double x0, double y0, double x1, double y1) {
  return {draw(s, sketch::Line{{x0, y0}, {x1, y0}}), draw(s, sketch::Line{{x1, y0}, {x1, y1}}),
          draw(s, sketch::Line{{x1, y1}, {x0, y1}}), draw(s, sketch::Line{{x0, y1}, {x0, y0}})};
}

// The sketch-based compute of the tests' extrusion: the profiles swept along
// their sketch's normal by "distance", then applied as the operation says.
core::Result<bool> extrudeProfiles(RegenContext& c);

// The tool a compute hands to the operation step: a box named face by face.
detail::Tool boxTool(const RegenContext& c, math::Vector3 corner, double size);

}  // namespace torv::kest::features::testing
