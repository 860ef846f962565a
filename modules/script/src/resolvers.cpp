/*
 * Turns script wrappers back into model objects. Each resolver goes through designOf and looks its
 * object up by id on every call rather than keeping a pointer. When the object is gone, it raises
 * a script error naming the kind of object. Sketch-owned wrappers first find their sketch through
 * sketchFor, then their own item within it.
 */
#include "torv/script/script_error.hpp"
#include "wrappers.hpp"

namespace torv::kest::script {

namespace py = pybind11;

model::Design& designOf(const Ref& ref) {
  // A null ref and a ref whose design was cleared both read as a closed design.
  if (!ref || !ref->design) raiseScriptError("The design is closed.");
  return *ref->design;
}

model::DesignBody& PyBody::body() const {
  auto* found = designOf(ref).findBody(id);
  if (!found) raiseScriptError("This body is no longer in the design.");
  return *found;
}

model::Component& PyComponent::component() const {
  auto* found = designOf(ref).findComponent(id);
  if (!found) raiseScriptError("This component is no longer in the design.");
  return *found;
}

model::Occurrence& PyOccurrence::occurrence() const {
  auto* found = designOf(ref).findOccurrence(id);
  if (!found) raiseScriptError("This occurrence is no longer in the design.");
  return *found;
}

model::Feature& PyFeature::feature() const {
  auto* found = designOf(ref).feature(id);
  if (!found) raiseScriptError("This feature is no longer in the design.");
  return *found;
}

model::FeatureGroup& PyGroup::group() const {
  auto* found = designOf(ref).findGroup(id);
  if (!found) raiseScriptError("This group is no longer in the design.");
  return *found;
}

model::Joint& PyJoint::joint() const {
  auto* found = designOf(ref).joint(id);
  if (!found) raiseScriptError("This joint is no longer in the design.");
  return *found;
}

const params::Parameter& PyParameter::parameter() const {
  const auto* found = designOf(ref).parameters.findById(id);
  if (!found) raiseScriptError("This parameter is no longer in the design.");
  return *found;
}

const sketch::Sketch& PySketch::sketch() const {
  auto& design = designOf(ref);
  if (const auto* found = design.findSketch(id)) return *found;
  // An id of a feature that exists but is not a sketch gets its own message, not "no longer in the
  // design".
  if (design.feature(id)) raiseScriptError("This feature is not a sketch.");
  raiseScriptError("This sketch is no longer in the design.");
}

namespace {

// The sketch of a sketch-owned wrapper, with the wrapper's own message when
// the sketch itself is gone.
const sketch::Sketch& sketchFor(const Ref& ref, model::FeatureId id, const char* gone) {
  const auto* found = designOf(ref).findSketch(id);
  if (!found) raiseScriptError(gone);
  return *found;
}

}  // namespace

const sketch::EntityRecord& PyEntity::entity() const {
  static constexpr const char* gone = "This sketch entity is no longer in the design.";
  // The same message serves whether the sketch or the entity in it is gone.
  const auto* found = sketchFor(ref, sketch, gone).findEntity(id);
  if (!found) raiseScriptError(gone);
  return *found;
}

const sketch::Constraint& PyConstraint::constraint() const {
  static constexpr const char* gone = "This sketch constraint is no longer in the design.";
  const auto* found = sketchFor(ref, sketch, gone).findConstraint(id);
  if (!found) raiseScriptError(gone);
  return *found;
}

math::Vector2 PyPoint::position() const {
  static constexpr const char* gone = "This sketch point is no longer in the design.";
  const auto& owner = sketchFor(ref, sketch, gone);
  // The owning entity is checked before its position is asked for, so a removed point gets this
  // message.
  if (!owner.findEntity(point.entity)) raiseScriptError(gone);
  return script::valueOf(owner.pointPosition(point));
}

const model::SketchPattern& PyPattern::pattern() const {
  const auto* feature = designOf(ref).feature(sketch);
  // A pattern is known by its position in the feature's list: a feature that is missing, has no
  // sketch or has too few patterns reads as gone.
  if (!feature || !feature->sketch || index >= feature->patterns.size())
    raiseScriptError("This pattern is no longer in the design.");
  return feature->patterns[index];
}

// There is no message of its own; what a missing profile does is left to findProfile's result and
// valueOf.
sketch::Region PyProfile::region() const { return script::valueOf(designOf(ref).findProfile(profile)); }

model::InputDescription PyReference::reference() const {
  // Scans the feature's input descriptions for the one with this key and index, and returns it by
  // value.
  for (auto& input : designOf(ref).describeInputs(feature))
    if (input.key == key && input.index == index) return input;
  raiseScriptError("This reference is no longer among the feature's inputs.");
}

}  // namespace torv::kest::script
