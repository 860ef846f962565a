#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <pybind11/pybind11.h>

#include "torv/geom/body.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/assembly_records.hpp"
#include "torv/model/design.hpp"
#include "torv/model/design_records.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/input_description.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/profile_ref.hpp"
#include "torv/script/design_ref.hpp"
#include "torv/sketch/constraint.hpp"
#include "torv/sketch/entity.hpp"
#include "torv/sketch/profile.hpp"
#include "torv/sketch/sketch.hpp"

// The records behind the module's classes. Each holds the shared design
// holder and the ids that find its object again, never a pointer into the
// design, so a wrapper cannot dangle when the design changes or closes.
namespace torv::kest::script {

using Ref = std::shared_ptr<DesignRef>;

// Each resolver below finds its object in the design as it is now; what it
// returns is valid until the design next changes. All raise "The design is
// closed." first when the holder has lost its design.
[[nodiscard]] model::Design& designOf(const Ref& ref);

// A loose solid in millimetres, in no design.
struct PyShape {
  geom::Body body;
};

struct PyReference {
  Ref ref;
  model::FeatureId feature;
  std::string key;  // the input's key
  std::uint64_t index = 0;  // among that input's references

  [[nodiscard]] model::InputDescription reference() const;
};

struct PyName {
  Ref ref;
  model::SubshapeName name;

  // What the name stands for now, as a dict in the design's units.
  [[nodiscard]] pybind11::dict geometry() const;
};

struct PyParameter {
  Ref ref;
  std::uint64_t id = 0;

  [[nodiscard]] const params::Parameter& parameter() const;
};

struct PyParameters {
  Ref ref;
};

struct PyBody {
  Ref ref;
  model::BodyId id;

  [[nodiscard]] model::DesignBody& body() const;
  // The body, refused by name when it has no shape at present.
  [[nodiscard]] model::DesignBody& shapedBody() const;
};

struct PyFeature {
  Ref ref;
  model::FeatureId id;

  [[nodiscard]] model::Feature& feature() const;
  // Its registered type; refused for a type this program does not have.
  [[nodiscard]] const model::FeatureType& featureType() const;
  // The faces it made that pass the filters, over every body; one nearest
  // of them all when the filters ask for the nearest.
  [[nodiscard]] pybind11::list faces(const std::string& role, const pybind11::dict& filters) const;
};

struct PyJointOrigin {
  Ref ref;
  model::JointOrigin origin;
};

struct PyJoint {
  Ref ref;
  std::uint64_t id = 0;

  [[nodiscard]] model::Joint& joint() const;
};

struct PyOccurrence {
  Ref ref;
  model::OccurrenceId id;

  [[nodiscard]] model::Occurrence& occurrence() const;
};

struct PyComponent {
  Ref ref;
  model::ComponentId id;

  [[nodiscard]] model::Component& component() const;
};

struct PyEntity {
  Ref ref;
  model::FeatureId sketch;
  std::uint64_t id = 0;  // its id in the sketch

  [[nodiscard]] const sketch::EntityRecord& entity() const;
};

struct PyPoint {
  Ref ref;
  model::FeatureId sketch;
  sketch::PointRef point;

  // In millimetres, in the sketch's own coordinates.
  [[nodiscard]] math::Vector2 position() const;
};

struct PyPattern {
  Ref ref;
  model::FeatureId sketch;
  std::uint64_t index = 0;  // place in the sketch's list of patterns

  [[nodiscard]] const model::SketchPattern& pattern() const;
};

struct PyProfile {
  Ref ref;
  model::ProfileRef profile;

  [[nodiscard]] sketch::Region region() const;
};

struct PyConstraint {
  Ref ref;
  model::FeatureId sketch;
  std::uint64_t id = 0;  // its id in the sketch

  [[nodiscard]] const sketch::Constraint& constraint() const;
};

struct PySketch {
  Ref ref;
  model::FeatureId id;

  [[nodiscard]] const sketch::Sketch& sketch() const;
  // A SketchEntity of this very sketch (same holder, same sketch), by its id;
  // anything else is refused with `what` + ", not " + its repr + ".".
  [[nodiscard]] std::uint64_t entityArg(const pybind11::handle& arg, const std::string& what) const;
  // One SketchEntity or a sequence of them (not a text).
  [[nodiscard]] std::vector<std::uint64_t> entityListArg(const pybind11::handle& arg,
                                                         const std::string& what) const;
  // A SketchPoint of this sketch, or a point entity of it as a whole; none
  // for anything else. A point or entity of another sketch is refused.
  [[nodiscard]] std::optional<sketch::PointRef> pointRefArg(const pybind11::handle& value) const;
  // As pointRefArg, refusing "no point" with `what` + ", not " + repr + ".".
  [[nodiscard]] sketch::PointRef requiredPointRefArg(const pybind11::handle& value, const std::string& what) const;
};

// SketchEntity wrappers on the sketch's holder and id, in the order of `ids`.
[[nodiscard]] pybind11::list entityList(const PySketch& sketch, const std::vector<std::uint64_t>& ids);
// The id of the design object a wrapper names (not resolved, so a gone
// object still gives its id), or a positive integer taken as it is.
[[nodiscard]] std::uint64_t objectIdArg(const pybind11::handle& arg);
// "a line has no radius.": an entity asked for what its kind lacks.
[[noreturn]] void raiseNoSuch(const sketch::EntityRecord& entity, const std::string& what);

struct PyTransaction {
  Ref ref;
  std::string name;
  // The open model transaction, shared with the object __enter__ returned;
  // empty until entered and after the exit.
  std::shared_ptr<ScriptTransaction> open;
};

struct PyGroup {
  Ref ref;
  std::uint64_t id = 0;

  [[nodiscard]] model::FeatureGroup& group() const;
};

struct PyDesign {
  Ref ref;
};

}  // namespace torv::kest::script
