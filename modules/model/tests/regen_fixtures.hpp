/*
 * Shared helpers for the regeneration tests. regenType builds a feature type around a compute
 * callback the test supplies, and addCube, joinCube and cubeOf read that type's "size" and "x"
 * through lengthOf to make or join cubes. RegenBench owns a registry and the design built on it,
 * so a test registers its types, adds features and components, then runs regenerate on d().
 * regenState writes the design's ids, feature health, cached results and body shape identities as
 * text, so two snapshots can be compared to show that a pass changed nothing. volumeOf and
 * bodyNamed read results back for assertions.
 */
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/regen_pass.hpp"
#include "torv/model/regeneration.hpp"

namespace torv::kest::model::testing {

using Compute = std::function<core::Result<bool>(RegenContext&)>;

// A type with a length "size" (default 10 mm), a length "x" (default 0 mm),
// optional "bodies", optional "after" (features) and a flag "twice".
inline FeatureType regenType(std::string key, std::string label, Compute compute) {
  FeatureType t;
  t.key = std::move(key);
  t.label = std::move(label);
  // These keys are the ones the helpers look up: lengthOf reads "size" and "x", addCube reads
  // "twice", and the repeat tests read "after".
  t.inputs = {
      valueInput("size", "Size", params::kLength, "10 mm"),
      valueInput("x", "X", params::kLength, "0 mm"),
      objectInput("bodies", "Bodies", {ObjectKind::body}).asOptional().asMany(),
      objectInput("after", "After", {ObjectKind::feature}).asOptional().asMany(),
      flagInput("twice", "Twice", false),
  };
  t.compute = std::move(compute);
  return t;
}

// Follows the input to a parameter id, which is alternative 1 of the variant, and reads that
// parameter's number. Any missing link (no input, another alternative, or an unknown id) yields 0
// instead of failing.
inline double lengthOf(const RegenContext& c, std::string_view key) {
  const FeatureInputValue* v = c.feature().inputValue(key);
  const std::uint64_t* id = v ? std::get_if<1>(v) : nullptr;
  const params::Parameter* p = id ? c.design().parameters.findById(*id) : nullptr;
  return p ? p->value.value : 0;
}

// A cube of the feature's size with its corner at (x, 0, 0).
inline geom::Body cubeOf(const RegenContext& c) {
  // With the defaults, size 10 and x 0, this makes a cube from (0,0,0) to (10,10,10) with volume
  // 1000.
  geom::Frame at;
  at.origin = {lengthOf(c, "x"), 0, 0};
  const double s = lengthOf(c, "size");
  return core::valueOf(geom::makeBox(at, s, s, s));
}

// Adds the cube as a new body (two when "twice" is set).
inline core::Result<bool> addCube(RegenContext& c) {
  // Each call makes a separate body, so with "twice" two coinciding cubes become two outputs.
  // Tests clear the flag to see the second body dropped.
  c.addBody(cubeOf(c), {}, "");
  if (c.flag("twice")) c.addBody(cubeOf(c), {}, "");
  return true;
}

// Joins the cube to the first body of the feature's component, or adds it.
inline core::Result<bool> joinCube(RegenContext& c) {
  // Only the first of the component's bodies is joined. With none yet, the feature adds instead,
  // so the first join in a component creates a body and later ones modify it.
  const std::vector<BodyId> there = c.componentBodies(c.feature().component);
  if (there.empty()) {
    c.addBody(cubeOf(c), {}, "");
    return true;
  }
  // For a 10 mm cube at x 0 joined with a 10 mm cube at x 5, the union is 15 by 10 by 10, volume
  // 1500.
  auto joined = geom::unite({*c.currentBody(there.front()), cubeOf(c)}, {});
  // A failed union becomes this feature's error.
  if (core::isError(joined)) return core::errorOf(joined);
  return c.modifyBody(there.front(), core::valueOf(joined).body, {});
}

// The registry lives beside the design, which keeps a reference to it.
struct RegenBench {
  // Declared before design, so it is built first and destroyed last; the design that refers to it
  // never outlives it.
  FeatureRegistry registry;
  std::unique_ptr<Design> design;

  explicit RegenBench(std::vector<FeatureType> types) {
    // A refused registration is recorded as a test failure, but construction goes on.
    for (FeatureType& t : types) EXPECT_FALSE(core::isError(registry.add(std::move(t))));
    design = std::make_unique<Design>(registry);
  }
  Design& d() { return *design; }
  // A null component id means the root component.
  FeatureId add(std::string_view type, ComponentId component = {}, const FeatureArguments& inputs = {}) {
    return ok(design->addFeature(type, component ? component : design->root, inputs, ""));
  }
  // Adds an occurrence of a new component under the root and returns the component it names, which
  // is what features are added to.
  ComponentId component(std::string_view name, const math::Matrix4& placement = {}) {
    OccurrenceId o = ok(design->addComponent(design->root, name, placement));
    return design->findOccurrence(o)->component;
  }
};

inline void setInput(Design& d, FeatureId id, std::string_view key, FeatureInputArgument value) {
  // An ASSERT in a helper returns only from the helper, so the calling test carries on after a
  // failed edit.
  ASSERT_FALSE(core::isError(d.setFeatureInput(id, key, &value)));
}

inline double volumeOf(const geom::Body& b) {
  // An empty body counts as 0 and a failed mass computation as -1, so neither can pass for a real
  // volume.
  if (b.isEmpty()) return 0;
  auto m = geom::massProperties(b);
  return core::isError(m) ? -1 : core::valueOf(m).volume;
}

inline const DesignBody& bodyNamed(const Design& d, std::string_view name) {
  for (const DesignBody& b : d.bodies)
    if (b.name == name) return b;
  // The failure is recorded and the first body is returned so the test can continue.
  ADD_FAILURE() << "no body " << name;
  return d.bodies.front();
}

// Everything regeneration may change, written out; shapes by identity.
inline std::string regenState(const Design& d) {
  // Shapes and sketches are written as pointers, so a pass that reuses the stored objects writes
  // the same text, while any rebuilt shape shows as a change.
  std::ostringstream out;
  out << "next id " << d.ids.value << " kinds " << d.kinds.size() << '\n';
  for (const Feature& f : d.features) {
    out << "feature " << f.id.value << ' ' << static_cast<int>(f.health) << " [" << f.message << "] sketch "
        << f.sketch.get() << " frame " << f.frame.has_value() << " outputs";
    for (std::uint64_t id : f.outputs) out << ' ' << id;
    out << '\n';
    auto r = d.cache.find(f.id);
    if (r == d.cache.end()) continue;
    // computed and suppressed are written back to back as two digits; only the fingerprint's size
    // is written.
    out << "  result " << r->second.computed << r->second.suppressed << " writes";
    for (const MadeBody& m : r->second.writes) out << ' ' << m.id.value << '@' << m.shape.impl().get();
    out << " reads";
    for (BodyId id : r->second.reads) out << ' ' << id.value;
    out << " created";
    for (BodyId id : r->second.created) out << ' ' << id.value;
    out << " fingerprint " << r->second.fingerprint.size() << '\n';
  }
  for (const DesignBody& b : d.bodies)
    out << "body " << b.id.value << ' ' << b.name << ' ' << b.component.value << " by " << b.createdBy.value << ' '
        << b.shape.impl().get() << " faces " << b.naming.faces.size() << '\n';
  return out.str();
}

}  // namespace torv::kest::model::testing
