#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "torv/geom/body.hpp"
#include "torv/model/assembly_records.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/profile_ref.hpp"
#include "torv/script/design_ref.hpp"

// The records behind the module's classes. Each holds the shared design
// holder and the ids that find its object again, never a pointer into the
// design, so a wrapper cannot dangle when the design changes or closes.
namespace torv::kest::script {

using Ref = std::shared_ptr<DesignRef>;

// A loose solid in millimetres, in no design.
struct PyShape {
  geom::Body body;
};

struct PyReference {
  Ref ref;
  model::FeatureId feature;
  std::string key;  // the input's key
  std::int64_t index = 0;  // among that input's references
};

struct PyName {
  Ref ref;
  model::SubshapeName name;
};

struct PyParameter {
  Ref ref;
  std::uint64_t parameter = 0;
};

struct PyParameters {
  Ref ref;
};

struct PyBody {
  Ref ref;
  model::BodyId body;
};

struct PyFeature {
  Ref ref;
  model::FeatureId feature;
};

struct PyJointOrigin {
  Ref ref;
  model::JointOrigin origin;
};

struct PyJoint {
  Ref ref;
  std::uint64_t joint = 0;
};

struct PyOccurrence {
  Ref ref;
  model::OccurrenceId occurrence;
};

struct PyComponent {
  Ref ref;
  model::ComponentId component;
};

struct PyEntity {
  Ref ref;
  model::FeatureId sketch;
  std::uint64_t entity = 0;  // its id in the sketch
};

// Which point of a sketch entity.
enum class PointRole : std::int32_t { point, start, end, center, node };

struct PyPoint {
  Ref ref;
  model::FeatureId sketch;
  std::uint64_t entity = 0;
  PointRole role = PointRole::point;
  std::int64_t node = 0;  // 0 unless role is node
};

struct PyPattern {
  Ref ref;
  model::FeatureId sketch;
  std::int64_t index = 0;  // place in the sketch's list of patterns
};

struct PyProfile {
  Ref ref;
  model::ProfileRef profile;
};

struct PyConstraint {
  Ref ref;
  model::FeatureId sketch;
  std::uint64_t constraint = 0;  // its id in the sketch
};

struct PySketch {
  Ref ref;
  model::FeatureId sketch;
};

struct PyTransaction {
  Ref ref;
  std::string name;
  bool entered = false;  // the undo transaction is open
};

struct PyGroup {
  Ref ref;
  std::uint64_t group = 0;
};

struct PyDesign {
  Ref ref;
};

}  // namespace torv::kest::script
