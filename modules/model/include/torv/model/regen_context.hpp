#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/sketch_pattern.hpp"
#include "torv/params/quantity.hpp"
#include "torv/sketch/profile.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::model {

class Design;
struct Feature;
struct FeatureType;
struct RegenPass;

// What a feature type's compute function works through: a handle on the
// work item computing the feature, valid only during that computation and
// only on its thread. Bodies are read as they stand at this point of the
// timeline; changes reach them when committed (by the runner after the
// feature, or by commitChanges). Messages start with the type's label.
class RegenContext {
 public:
  // Resolved inputs, each in the coordinates of the computing feature's
  // component. Shapes and sketches are shared, never copied.
  struct InputBody {
    BodyId id;
    geom::Body shape;
    Naming naming;
  };
  struct FoundSubshape {
    BodyId body;
    std::int32_t index = 0;  // among the body's faces, edges or corners, by the name's kind
    geom::Body shape;
    Naming naming;
  };
  struct InputSketch {
    FeatureId id;
    std::shared_ptr<const sketch::Sketch> sketch;  // as computed so far in this regeneration
    SketchFrame frame;
    std::vector<SketchPattern> patterns;
  };
  struct InputEntity {
    sketch::EntityRecord entity;  // in sketch coordinates
    InputSketch sketch;
  };
  struct InputProfile {
    FeatureId sketchId;
    std::shared_ptr<const sketch::Sketch> sketch;
    sketch::Region region;
    SketchFrame frame;
  };
  // What a repeated feature did to one body; an empty `before`: it made the
  // body, an empty `after`: it removed it.
  struct SourceBody {
    BodyId id;
    geom::Body before;
    geom::Body after;
    Naming beforeNaming;
    Naming afterNaming;
  };

  explicit RegenContext(RegenPass& pass) noexcept : pass_(&pass) {}

  [[nodiscard]] RegenPass& pass() const noexcept { return *pass_; }
  // The feature being computed, its type (null when none) and the design.
  [[nodiscard]] const Feature& feature() const;
  [[nodiscard]] const FeatureType* type() const;
  [[nodiscard]] const Design& design() const;

  // Plain inputs of the feature; never refused. Empty text, false or an
  // empty list when the input is missing or holds another kind.
  [[nodiscard]] std::string choice(std::string_view key) const;
  [[nodiscard]] bool flag(std::string_view key) const;
  [[nodiscard]] std::vector<std::uint64_t> ids(std::string_view key) const;
  [[nodiscard]] std::vector<SubshapeName> subshapeNames(std::string_view key) const;

  // Resolving inputs. Messages begin with the input's label (the type's
  // label, ": ", the input's); a missing thing has code 3, any other refusal
  // code 1. A loss the feature can live with is a warning, not a refusal.
  // Bodies and sub-shapes are noted as read.
  [[nodiscard]] core::Result<std::vector<InputBody>> inputBodies(std::string_view key);
  // Where one is taken and the name now finds several, the nearest to where
  // it was picked, with a warning.
  [[nodiscard]] core::Result<std::vector<FoundSubshape>> inputSubshapes(std::string_view key);
  // A parameter whose evaluation failed gives its last good value, with a warning.
  [[nodiscard]] core::Result<params::Quantity> value(std::string_view key);
  // Empty when the input holds no value or its parameter is gone.
  [[nodiscard]] std::optional<params::Quantity> optionalValue(std::string_view key);
  // The key only names the input in messages for these five.
  [[nodiscard]] core::Result<FacePlane> inputPlane(std::uint64_t id, std::string_view key);
  [[nodiscard]] core::Result<AxisLine> inputAxis(std::uint64_t id, std::string_view key);
  [[nodiscard]] core::Result<math::Vector3> inputPoint(std::uint64_t id, std::string_view key);
  [[nodiscard]] core::Result<InputSketch> inputSketch(std::uint64_t sketchFeature, std::string_view key);
  [[nodiscard]] core::Result<InputEntity> inputEntity(std::uint64_t entity, std::string_view key);
  // Regions partly gone: the rest, with a warning; all gone: code 3.
  [[nodiscard]] core::Result<std::vector<InputProfile>> inputProfiles(std::string_view key);

  // For the sketch type: brings the sketch up to date with the model and
  // solves it when something changed.
  [[nodiscard]] core::Result<bool> solveSketch();

  // Reading bodies; each read body is recorded in the feature's result.
  // The component's bodies that exist at this point.
  [[nodiscard]] std::vector<BodyId> componentBodies(ComponentId component);
  // Null when the body is not there.
  [[nodiscard]] const geom::Body* currentBody(BodyId id);
  [[nodiscard]] const Naming* currentNaming(BodyId id);

  // Changing bodies. A body keeps its id from one regeneration to the next
  // by the order the feature adds it in. An empty shape gives 0 and leaves
  // the feature failing.
  BodyId addBody(geom::Body shape, Naming naming, std::string_view name);
  // Code 3 for a body that does not exist at this point.
  [[nodiscard]] core::Result<bool> modifyBody(BodyId id, geom::Body shape, Naming naming);
  [[nodiscard]] core::Result<bool> removeBody(BodyId id);
  // A new body of the feature's component standing, in this assembly only,
  // for a body of a component placed in it; its id.
  [[nodiscard]] core::Result<BodyId> replaceInAssembly(BodyId id, geom::Body shape, Naming naming);
  // Takes the changes so far into the bodies this computation reads.
  void commitChanges();

  // The geometry a work plane, axis or point publishes; the last call wins.
  void setWorkPlane(const FacePlane& plane);
  void setWorkAxis(const AxisLine& axis);
  void setWorkPoint(const math::Vector3& point);

  // The feature then ends in warning, the warnings joined with "; ".
  void warn(std::string text);
  // Long computations poll it and stop early, returning what they made.
  [[nodiscard]] bool cancelled() const;

  [[nodiscard]] std::string describeBody(BodyId id) const;
  [[nodiscard]] geom::Body bodyInFeatureFrame(BodyId id, const geom::Body& shape);
  [[nodiscard]] math::Vector3 repeatedPoint(const math::Vector3& point) const;
  [[nodiscard]] math::Vector3 repeatedDirection(const math::Vector3& direction) const;

  // Repeating features (patterns, mirrors). Computes the source feature once
  // more as one instance of this feature, every plane, axis, point and sketch
  // frame it reads carried by `transform`; what it makes is this feature's,
  // its face tags marked with `label`. The key names the input in messages.
  [[nodiscard]] core::Result<bool> again(FeatureId source, std::string_view key, const math::Matrix4& transform,
                                         std::string_view label);
  // Per body the source made or changed, its state before and after the
  // source; every listed body is noted as read.
  [[nodiscard]] core::Result<std::vector<SourceBody>> sourceBodies(FeatureId source, std::string_view key);
  // The tag with the source's word-leading marks turned into this
  // feature's, then marked with the instance label.
  [[nodiscard]] std::string instanceTag(FeatureId source, std::string_view label, const std::string& tag) const;

 private:
  RegenPass* pass_;
};

// The tag with "@" + label + ":" after every word-leading mark of the
// feature ("f" + id + ":") that carries no instance label yet.
[[nodiscard]] std::string markInstance(std::string_view tag, FeatureId feature, std::string_view label);

}  // namespace torv::kest::model
