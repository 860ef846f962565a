#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/frozen_result.hpp"
#include "torv/model/id.hpp"

// What a design file's results were when another version of the geometry
// kernel made them, compared with what is computed now, and freezing a
// feature that fails now to what it made then.
namespace torv::kest::model {

class Design;

// A summary of a design's results.
struct ResultsSummary {
  struct FeatureSummary {
    FeatureId id;
    std::string name;
    FeatureHealth health = FeatureHealth::notComputed;
    std::string healthMessage;
  };
  // Measures in mm, mm^2 and mm^3; all 0 without properties.
  struct BodySummary {
    BodyId id;
    std::string name;
    bool present = false;  // it has a shape
    bool hasProperties = false;  // the mass properties could be computed
    double volume = 0;
    double area = 0;
    math::Vector3 centreOfMass;
    std::array<double, 9> inertia{};  // row by row
    double size = 0;  // the diagonal of the bounding box; 0 for an empty box
  };

  // The file's application and the cache's kernel; empty for a design as it stands.
  std::string application;
  std::string kernelVersion;
  std::vector<FeatureSummary> features;  // timeline order
  std::vector<BodySummary> bodies;  // component by component, each in its body order
  // What each feature made when the file was saved; empty for a design as it stands.
  std::map<FeatureId, std::shared_ptr<const FrozenResult>> results;
};

// The summary of the design's current results, without application,
// kernel or stored results.
[[nodiscard]] ResultsSummary designState(const Design& design);
// Empty when the report holds no stored results or nothing differs beyond
// the tolerance (relative to stored magnitudes, never below the tolerance
// itself); else a header line and one sentence per difference.
[[nodiscard]] std::vector<std::string> compatReport(const Design& design, const LoadReport& report, double tolerance);
// The features in error now that computed (ok or warned) when the file was
// saved and whose stored result the report holds, in timeline order.
[[nodiscard]] std::vector<FeatureId> freezableFeatures(const Design& design, const LoadReport& report);
// Gives the feature the result stored for it; nothing is regenerated. Code 3
// for a feature the design lacks, 1 for one that cannot be frozen.
[[nodiscard]] core::Result<bool> freezeFromFile(Design& design, const LoadReport& report, FeatureId id);
// Freezes (null: unfreezes) the feature and marks it not computed. False
// for a missing feature, a sketch, work geometry, and unfreezing one that is
// not frozen.
bool setFrozenResult(Design& design, FeatureId id, std::shared_ptr<const FrozenResult> frozen);

}  // namespace torv::kest::model
