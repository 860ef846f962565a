#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/model/sketch_feature.hpp"

// A design whose registry holds the sketch type and the whole catalogue, for
// tests that drive the real profile features end to end.
namespace torv::kest::features::profiletest {

using model::BodyId;
using model::Design;
using model::FeatureArguments;
using model::FeatureId;
using testing::Ids;
using testing::ok;

struct ProfileBench {
  model::FeatureRegistry registry;
  std::unique_ptr<Design> design;

  ProfileBench() {
    EXPECT_FALSE(core::isError(registry.add(model::sketchFeatureType())));
    registerFeatures(registry);
    design = std::make_unique<Design>(registry);
  }
  ProfileBench(const ProfileBench&) = delete;
  ProfileBench& operator=(const ProfileBench&) = delete;

  Design& d() { return *design; }
  std::uint64_t origin(int index) { return design->findComponent(design->root)->origin[index]; }
  // A sketch on the plane (the root's XY plane when 0) holding what `draw` adds.
  std::pair<FeatureId, Ids> sketch(const std::function<Ids(sketch::Sketch&)>& draw, std::uint64_t plane = 0) {
    const FeatureId id = ok(design->addSketch(design->root, plane ? plane : origin(0), ""));
    Ids made;
    (void)ok(design->editSketch(id, [&](sketch::Sketch& s) -> core::Result<bool> {
      made = draw(s);
      return true;
    }));
    return {id, made};
  }
  // A work plane parallel to the root's XY plane at height z.
  // Regenerated at once, so that a sketch can be placed on it.
  FeatureId planeAt(double z) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, z).ptr;
    const FeatureId id = add("work_plane", {{"method", std::string("offset")},
                                            {"planes", std::vector<std::uint64_t>{origin(0)}},
                                            {"distance", std::string(text, end) + " mm"}});
    run(id);
    return id;
  }
  std::vector<model::ProfileRef> profiles(FeatureId sketch, std::size_t count = 1) {
    std::vector<model::ProfileRef> refs;
    for (std::size_t i = 0; i < count; ++i) refs.push_back(ok(design->profileRefOf(sketch, i)));
    return refs;
  }
  FeatureId add(std::string_view type, const FeatureArguments& inputs) {
    return ok(design->addFeature(type, design->root, inputs, ""));
  }
  // Regenerates and gives the feature as it ended.
  const model::Feature& run(FeatureId id) {
    model::regenerate(*design, {.threads = 1});
    return *design->feature(id);
  }
  // The bodies the root holds, in order.
  std::vector<geom::Body> bodies() {
    std::vector<geom::Body> out;
    for (BodyId b : design->findComponent(design->root)->bodies) out.push_back(design->findBody(b)->shape);
    return out;
  }
};

inline void expectProfileOk(const model::Feature& f) {
  EXPECT_EQ(f.health, model::FeatureHealth::ok) << "message: " << f.message;
}

inline void expectProfileFailed(const model::Feature& f, const std::string& message) {
  EXPECT_EQ(f.health, model::FeatureHealth::error);
  EXPECT_EQ(f.message, message);
}

}  // namespace torv::kest::features::profiletest
