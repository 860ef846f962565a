#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/regen_context.hpp"

// Features that repeat what is already in the design: rectangular, circular
// and path patterns and the mirror. Each works out its instances (a placing
// transform and a name) and hands them to makeInstances, which computes the
// repeated features again at each instance or copies what they did, and
// places repeated bodies.
namespace torv::kest::features {

// One place a repeating feature puts a copy; never the untransformed one.
struct Instance {
  math::Matrix4 transform;
  std::string name;  // unique within the feature: "1", "2.0", "m" ...
};

// What one earlier feature did to one body, kept for copying as it is.
struct FeatureCopy {
  model::BodyId body;
  model::FeatureId feature;
  bool made = false;   // the feature made the body
  geom::Body added;    // made: the whole body; else the material added, or empty
  geom::Body removed;  // the material taken away, or empty; empty when made
  model::Naming addedNaming;
  model::Naming removedNaming;
};

// "features", "bodies" and, when asked for, "mode": the first inputs of
// every repeating feature type.
[[nodiscard]] std::vector<model::FeatureInput> repeatInputs(bool withMode);
// Makes every instance not in the feature's skipped list, in order; the last
// step of every repeating feature. Cancelled between instances, it succeeds
// with what it has made.
[[nodiscard]] core::Result<bool> makeInstances(model::RegenContext& context, const std::vector<Instance>& instances,
                                               bool identical, bool join);
// The copies of what the source feature did to each body it made or changed.
[[nodiscard]] core::Result<std::vector<FeatureCopy>> copiesOf(model::RegenContext& context, model::FeatureId source,
                                                              const geom::Progress& progress);
[[nodiscard]] core::Result<bool> placeCopy(model::RegenContext& context, const FeatureCopy& copy,
                                           const Instance& instance, const geom::Progress& progress);
// A whole body moved to the instance: a body of its own, or joined to the
// body it repeats.
[[nodiscard]] core::Result<bool> placeBody(model::RegenContext& context, const model::RegenContext::InputBody& body,
                                           const Instance& instance, bool join, const geom::Progress& progress);
// Every face and rim tag rewritten for the instance (RegenContext::instanceTag).
[[nodiscard]] model::Naming retagged(const model::RegenContext& context, model::FeatureId source,
                                     std::string_view instance, const model::Naming& naming);
// Not empty, with a volume above 1e-9 mm³ that can be measured.
[[nodiscard]] bool hasVolume(const geom::Body& body);
// A count input: a whole number (within 1e-9) from 1 to 2000.
[[nodiscard]] core::Result<int> countOf(model::RegenContext& context, std::string_view key);

// Rows and grids along one or two directions; instances named "j.i".
[[nodiscard]] model::FeatureType patternType();
[[nodiscard]] core::Result<bool> computePattern(model::RegenContext& context);
// Round an axis; instances named 1, 2 ...
[[nodiscard]] model::FeatureType circularPatternType();
[[nodiscard]] core::Result<bool> computeCircularPattern(model::RegenContext& context);
// Along a path of lines and arcs; instances named 1, 2 ...
[[nodiscard]] model::FeatureType pathPatternType();
[[nodiscard]] core::Result<bool> computePathPattern(model::RegenContext& context);
// Once, reflected in a plane; the one instance is named "m".
[[nodiscard]] model::FeatureType mirrorType();
[[nodiscard]] core::Result<bool> computeMirror(model::RegenContext& context);

}  // namespace torv::kest::features
