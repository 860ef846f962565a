// The machinery every repeating feature shares: its first inputs, the count
// rule, and making each instance by computing the repeated features again,
// by copying what they did, and by placing repeated bodies. Kernel calls get
// no progress: cancellation is polled between instances only.

#include <algorithm>
#include <cmath>

#include "sweep_common.hpp"
#include "torv/features/pattern_features.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/mass_properties.hpp"

namespace torv::kest::features {
namespace {

using detail::fromKernel;
using detail::labelOf;
using detail::refused;
using model::FeatureId;
using model::Naming;
using model::RegenContext;

constexpr double kNoVolume = 1e-9;  // mm³
constexpr double kWholeSlack = 1e-9;
constexpr int kMostCount = 2000;

// Matching is by exact instance name against the feature's skipped list, so a skipped instance is
// passed over in makeInstances without changing what any other instance is called.
bool isSkippedInstance(const RegenContext& context, const Instance& instance) {
  const std::vector<std::string>& skipped = context.feature().skipped;
  return std::find(skipped.begin(), skipped.end(), instance.name) != skipped.end();
}

// The face tags (not the rims) of a result named for this feature, marked
// for the instance.
void markFacesFor(const RegenContext& context, std::string_view instance, Naming& naming) {
  // Only face tags are rewritten, and under this feature's own id. retagged below also rewrites
  // rims, and it uses the source feature's id instead.
  for (model::TagList& tags : naming.faces)
    for (std::string& tag : tags) tag = context.instanceTag(context.feature().id, instance, tag);
}

// Material one body state has and the other lacks, named as a copy; empty
// when it has no volume.
core::Result<std::pair<geom::Body, Naming>> materialApart(RegenContext& context, const geom::Body& from,
                                                          const Naming& fromNaming, const geom::Body& taken,
                                                          const Naming& takenNaming) {
  // The result is `from` with `taken` removed. copiesOf calls this both ways round to get what a
  // feature added and what it took away.
  auto cut = geom::subtract(from, {taken}, {});
  if (core::isError(cut)) return fromKernel(context, core::errorOf(cut));
  geom::TracedBody& r = core::valueOf(cut);
  // A sliver at or below kNoVolume gives a default pair, not an error, so a state change with no
  // real material is not a failure.
  if (!hasVolume(r.body)) return std::pair<geom::Body, Naming>{};
  // The naming is traced from both states under the label "copy", so each face of the difference
  // keeps the tags it had in whichever state it came from.
  Naming naming = model::carryNaming(context.feature().id, "copy", r.history,
                                     {{&from, &fromNaming}, {&taken, &takenNaming}}, r.body);
  return std::pair<geom::Body, Naming>{std::move(r.body), std::move(naming)};
}

// Joins (or cuts) one moved part of a copy into the body's present state.
core::Result<bool> placeCopyPart(RegenContext& context, const FeatureCopy& copy, const Instance& instance,
                                 const geom::Body& part, const Naming& partNaming, bool join) {
  const std::string label = "instance " + instance.name;
  const geom::Body* current = context.currentBody(copy.body);
  const Naming* currentNaming = context.currentNaming(copy.body);
  // The copied body may not exist at this point of the regen, so this is refused with the instance
  // named rather than reported as a kernel error.
  if (!current || !currentNaming)
    return refused(context, label + ": the body it works on does not exist at this point");
  // The present state is read again on every call. When placeCopy joins the added part and then
  // cuts the removed part, the cut therefore works on the joined result.
  const geom::Body body = *current;
  const Naming naming = *currentNaming;
  // Only the moved result is used; `part` is left as it was, so the next instance moves the same
  // unmoved shape.
  auto moved = part.transformed(instance.transform);
  if (core::isError(moved)) return fromKernel(context, core::errorOf(moved));
  const geom::Body& m = core::valueOf(moved);
  // The part's faces and rims are renamed under the source feature and this instance, so the same
  // face placed by two instances gets two different tags.
  const Naming movedNaming = retagged(context, copy.feature, instance.name, partNaming);
  auto done = join ? geom::unite({body, m}, {}) : geom::subtract(body, {m}, {});
  if (core::isError(done)) return fromKernel(context, core::errorOf(done));
  geom::TracedBody& r = core::valueOf(done);
  // An empty or invalid result is refused, for example a cut that takes away the whole body.
  if (r.body.isEmpty() || !r.body.isValid()) return refused(context, label + " leaves no valid body");
  Naming result = model::carryNaming(context.feature().id, join ? "join" : "cut", r.history,
                                     {{&body, &naming}, {&m, &movedNaming}}, r.body);
  // After the naming is traced under this feature's id, the face tags are marked once more for the
  // instance.
  markFacesFor(context, instance.name, result);
  // The body is modified and then committed before returning, so the next part or instance that
  // reads this body finds this result.
  auto modified = context.modifyBody(copy.body, std::move(r.body), std::move(result));
  if (core::isError(modified)) return modified;
  context.commitChanges();
  return true;
}

}  // namespace

// Both inputs are optional here; makeInstances refuses only when neither one is set. `withMode`
// adds the Adjust/Identical choice, whose default is empty.
std::vector<model::FeatureInput> repeatInputs(bool withMode) {
  std::vector<model::FeatureInput> inputs{
      model::objectInput("features", "Features", {model::ObjectKind::feature})
          .asMany()
          .asOptional()
          .withHelp("The features that are repeated: earlier ones of this component that make or change bodies."),
      model::objectInput("bodies", "Bodies", {model::ObjectKind::body})
          .asMany()
          .asOptional()
          .withHelp("Whole bodies that are repeated: each instance is a body of its own."),
  };
  if (withMode)
    inputs.push_back(model::choiceInput("mode", "Compute", {{"adjust", "Adjust"}, {"identical", "Identical"}}, "")
                         .withHelp("Features: Adjust \u2014 each instance is computed again where it is, so an extent "
                                   "to the next face or through all meets what is there. Identical \u2014 what the "
                                   "feature added and took away is repeated as it is."));
  return inputs;
}

// An empty body has no volume. A failing mass computation also counts as no volume rather than as
// an error, and so does anything at or below kNoVolume.
bool hasVolume(const geom::Body& body) {
  if (body.isEmpty()) return false;
  auto mass = geom::massProperties(body);
  return !core::isError(mass) && core::valueOf(mass).volume > kNoVolume;
}

// The value is rounded, and it is accepted only when it lies within kWholeSlack of the whole
// number. For example, 4.0000000005 gives 4; 3.5 and 0.5 are refused; 2001 is refused.
core::Result<int> countOf(RegenContext& context, std::string_view key) {
  auto read = context.value(key);
  if (core::isError(read)) return core::errorOf(read);
  const double n = core::valueOf(read).value;
  const double whole = std::round(n);
  // Writing `!(n >= 1)` also refuses NaN, because every comparison with NaN is false.
  if (!(n >= 1) || std::abs(n - whole) > kWholeSlack)
    return refused(context, labelOf(context, key) + " must be a whole number, 1 or more");
  if (whole > kMostCount)
    return refused(context, labelOf(context, key) + " is more than " + std::to_string(kMostCount));
  // Here `whole` lies between 1 and kMostCount, so the cast to int keeps its value.
  return static_cast<int>(whole);
}

// Works on a copy: faces and rims are both renamed through the source feature and the instance,
// and the naming passed in is left unchanged.
Naming retagged(const RegenContext& context, FeatureId source, std::string_view instance, const Naming& naming) {
  Naming out = naming;
  for (auto* lists : {&out.faces, &out.rims})
    for (model::TagList& tags : *lists)
      for (std::string& tag : tags) tag = context.instanceTag(source, instance, tag);
  return out;
}

// For each body the source feature touched: a body that is empty afterwards is skipped; a body
// that is empty beforehand was made by the feature, so it is kept whole with `made` set; otherwise
// the added material is after minus before and the removed material is before minus after. A body
// where both of these are empty is dropped. The progress argument is not read.
core::Result<std::vector<FeatureCopy>> copiesOf(RegenContext& context, FeatureId source, const geom::Progress&) {
  auto bodies = context.sourceBodies(source, "features");
  if (core::isError(bodies)) return core::errorOf(bodies);
  std::vector<FeatureCopy> copies;
  for (const RegenContext::SourceBody& b : core::valueOf(bodies)) {
    if (b.after.isEmpty()) continue;
    if (b.before.isEmpty()) {
      copies.push_back({b.id, source, true, b.after, {}, b.afterNaming, {}});
      continue;
    }
    auto added = materialApart(context, b.after, b.afterNaming, b.before, b.beforeNaming);
    if (core::isError(added)) return core::errorOf(added);
    auto removed = materialApart(context, b.before, b.beforeNaming, b.after, b.afterNaming);
    if (core::isError(removed)) return core::errorOf(removed);
    // These bindings refer into the two results, and the move below takes the bodies and namings
    // out of them.
    auto& [plus, plusNaming] = core::valueOf(added);
    auto& [minus, minusNaming] = core::valueOf(removed);
    if (plus.isEmpty() && minus.isEmpty()) continue;
    copies.push_back(
        {b.id, source, false, std::move(plus), std::move(minus), std::move(plusNaming), std::move(minusNaming)});
  }
  return copies;
}

core::Result<bool> placeCopy(RegenContext& context, const FeatureCopy& copy, const Instance& instance,
                             const geom::Progress&) {
  // A body the feature made is placed as a new body of its own at the instance's position, rather
  // than joined to anything.
  if (copy.made) {
    auto moved = copy.added.transformed(instance.transform);
    if (core::isError(moved)) return fromKernel(context, core::errorOf(moved));
    Naming naming = retagged(context, copy.feature, instance.name, copy.addedNaming);
    if (!context.addBody(std::move(core::valueOf(moved)), std::move(naming), ""))
      return refused(context, "instance " + instance.name + " made no body");
    return true;
  }
  // Joining happens before cutting, so material the feature took away is also taken away from what
  // the instance has just added.
  if (!copy.added.isEmpty()) {
    auto joined = placeCopyPart(context, copy, instance, copy.added, copy.addedNaming, true);
    if (core::isError(joined)) return joined;
  }
  if (!copy.removed.isEmpty()) {
    auto cut = placeCopyPart(context, copy, instance, copy.removed, copy.removedNaming, false);
    if (core::isError(cut)) return cut;
  }
  return true;
}

// Faces and rims of the moved copy are wrapped as "@instance:of(tag)" and numbered under the
// current feature. Without `join`, the copy becomes a body of its own. With `join`, it is united
// into the present state of the input body itself, so every instance gathers onto that one body.
core::Result<bool> placeBody(RegenContext& context, const RegenContext::InputBody& body, const Instance& instance,
                             bool join, const geom::Progress&) {
  const FeatureId current = context.feature().id;
  auto moved = body.shape.transformed(instance.transform);
  if (core::isError(moved)) return fromKernel(context, core::errorOf(moved));
  geom::Body m = std::move(core::valueOf(moved));
  Naming wrapped = body.naming;
  for (auto* lists : {&wrapped.faces, &wrapped.rims})
    for (model::TagList& tags : *lists)
      for (std::string& tag : tags) tag = model::numberedTag(current, "@" + instance.name + ":of(" + tag + ")");
  if (!join) {
    if (!context.addBody(std::move(m), std::move(wrapped), ""))
      return refused(context, "instance " + instance.name + " made no body");
    return true;
  }
  // The join target is the input body's own id, read in its present state, which already includes
  // the instances joined before this one.
  const geom::Body* currentShape = context.currentBody(body.id);
  const Naming* currentNaming = context.currentNaming(body.id);
  if (!currentShape || !currentNaming) return refused(context, "the body to join to does not exist at this point");
  const geom::Body shape = *currentShape;
  const Naming naming = *currentNaming;
  auto united = geom::unite({shape, m}, {});
  if (core::isError(united)) return fromKernel(context, core::errorOf(united));
  geom::TracedBody& r = core::valueOf(united);
  if (r.body.isEmpty() || !r.body.isValid()) return refused(context, "the joined body is not valid");
  Naming result = model::carryNaming(current, "join", r.history, {{&shape, &naming}, {&m, &wrapped}}, r.body);
  markFacesFor(context, instance.name, result);
  auto modified = context.modifyBody(body.id, std::move(r.body), std::move(result));
  if (core::isError(modified)) return modified;
  context.commitChanges();
  return true;
}

// In Identical mode, copies are worked out once from the source features before the loop and then
// placed for every instance. In Adjust mode, each source feature is computed again at each
// instance's transform. Input bodies are placed after the features for each instance. Cancellation
// ends the work early with success, and what was already placed stays.
core::Result<bool> makeInstances(RegenContext& context, const std::vector<Instance>& instances, bool identical,
                                 bool join) {
  const std::vector<std::uint64_t> features = context.ids("features");
  auto resolved = context.inputBodies("bodies");
  if (core::isError(resolved)) return core::errorOf(resolved);
  const std::vector<RegenContext::InputBody>& bodies = core::valueOf(resolved);
  // At least one of the two inputs must give something to repeat.
  if (features.empty() && bodies.empty())
    return refused(context,
                   "neither " + labelOf(context, "features") + " nor " + labelOf(context, "bodies") + " is set");
  const geom::Progress none;
  std::vector<FeatureCopy> copies;
  for (std::uint64_t f : features) {
    if (identical) {
      auto made = copiesOf(context, FeatureId(f), none);
      if (core::isError(made)) return core::errorOf(made);
      for (FeatureCopy& c : core::valueOf(made)) copies.push_back(std::move(c));
      // A cancel while the copies are gathered returns success before any instance is placed.
      if (context.cancelled()) return true;
    } else {
      // Only so that the bodies the feature touched count as read by this one.
      (void)context.sourceBodies(FeatureId(f), "features");
    }
  }
  for (const Instance& instance : instances) {
    if (isSkippedInstance(context, instance)) continue;
    if (identical) {
      for (const FeatureCopy& c : copies) {
        auto placed = placeCopy(context, c, instance, none);
        if (core::isError(placed)) return placed;
      }
    } else {
      for (std::uint64_t f : features) {
        // Each feature is computed again under the instance's transform and name, so an extent
        // such as "to next" meets the geometry where that instance stands.
        auto again = context.again(FeatureId(f), "features", instance.transform, instance.name);
        if (core::isError(again)) return again;
      }
    }
    for (const RegenContext::InputBody& b : bodies) {
      auto placed = placeBody(context, b, instance, join, none);
      if (core::isError(placed)) return placed;
    }
    // Cancellation is checked only after a whole instance; the instance's parts were already
    // committed one by one.
    if (context.cancelled()) return true;
  }
  return true;
}

}  // namespace torv::kest::features
