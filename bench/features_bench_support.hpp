#pragma once

#include <functional>
#include <string>
#include <vector>

#include "torv/features/work_geometry.hpp"
#include "torv/model/design.hpp"
#include "torv/model/sketch_feature.hpp"

// What the feature benchmarks build their timelines with: the model's types
// and the whole catalogue, sketches drawn in a component's XY plane, and
// extrudes of a sketch's first profile. Failures give null ids: a timeline
// that cannot be built shows as features in error, not as a crash.
namespace torv::bench_support {

namespace model = torv::kest::model;

inline const model::FeatureRegistry& featuresBenchRegistry() {
  static const model::FeatureRegistry registry = [] {
    model::FeatureRegistry r;
    model::registerModelTypes(r);
    torv::kest::features::registerFeatures(r);
    return r;
  }();
  return registry;
}

template <class T>
T valueOr(torv::core::Result<T> r, T fallback) {
  return torv::core::isError(r) ? fallback : std::get<0>(std::move(r));
}

inline model::FeatureId sketchIn(model::Design& d, model::ComponentId c,
                                 const std::function<void(torv::kest::sketch::Sketch&)>& draw) {
  const model::FeatureId id = valueOr(d.addSketch(c, d.findComponent(c)->origin[0], ""), model::FeatureId{});
  (void)d.editSketch(id, [&](torv::kest::sketch::Sketch& s) -> torv::core::Result<bool> {
    draw(s);
    return true;
  });
  return id;
}

inline model::FeatureId extrude(model::Design& d, model::ComponentId c, model::FeatureId sketchId,
                                const char* operation, const std::string& distance) {
  auto profile = d.profileRefOf(sketchId, 0);
  if (torv::core::isError(profile)) return {};
  const model::FeatureArguments inputs{{"profile", std::vector<model::ProfileRef>{std::get<0>(profile)}},
                                       {"operation", std::string(operation)},
                                       {"distance", distance}};
  return valueOr(d.addFeature("extrude", c, inputs, ""), model::FeatureId{});
}

}  // namespace torv::bench_support
