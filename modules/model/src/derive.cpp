/*
 * Defines the derive feature, which brings in bodies taken from another design, scaled and
 * optionally mirrored about the component's origin. computeDerive reads the feature's shared
 * DerivedData, checks the scale, builds one matrix and adds each taken body with its naming
 * rebound to this feature. It warns, without failing, when the link is out of date.
 */
#include <algorithm>
#include <cmath>

#include "torv/core/platform.hpp"
#include "torv/model/derive_feature.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/regen_context.hpp"

namespace torv::kest::model {
namespace {

// Below this a scale would collapse the bodies to nothing the kernel can hold.
constexpr double kLeastScale = 1e-9;

// Scaling, then mirroring across the chosen origin plane; about the
// component's origin, so taken bodies keep their place in the other design.
math::Matrix4 deriveTransform(double scale, const std::string& mirror) {
  // Scale 2 with mirror "xz" gives factors (2, -2, 2). "none", an empty choice or any other text
  // mirrors nothing.
  math::Vector3 factors{scale, scale, scale};
  if (mirror == "yz") factors.x = -scale;
  if (mirror == "xz") factors.y = -scale;
  if (mirror == "xy") factors.z = -scale;
  return math::Matrix4::scaling(factors);
}

// Each tag, after prefixedTags with "x", goes under "derived/" and is numbered with the feature.
// The result is sorted, so the order of the source tags does not matter.
TagList boundToFeature(FeatureId feature, const TagList& tags) {
  TagList out;
  out.reserve(tags.size());
  for (const std::string& tag : prefixedTags(tags, "x")) out.push_back(numberedTag(feature, "derived/" + tag));
  std::sort(out.begin(), out.end());
  return out;
}

core::Result<bool> addTakenBody(RegenContext& context, const Feature& f, const DerivedData::TakenBody& taken,
                                const math::Matrix4& m) {
  // Kept as is unless the matrix moves it.
  geom::Body shape = taken.body;
  // The identity leaves the stored shape untouched, not even copied by the kernel.
  if (!m.isIdentity()) {
    auto moved = taken.body.transformed(m);
    if (core::isError(moved))
      return core::refused(f.name + ": " + core::quoted(taken.name) +
                           " could not be scaled or mirrored: " + core::errorOf(moved).message);
    shape = core::valueOf(std::move(moved));
  }
  if (!context.addBody(std::move(shape), derivedNaming(f.id, taken.naming, taken.rims), taken.name))
    return core::refused(f.name + ": " + core::quoted(taken.name) + " made no body");
  return true;
}

}  // namespace

FeatureType deriveFeatureType() {
  FeatureType type;
  type.key = "derive";
  type.label = "Derive";
  type.description =
      "Bodies, sketches and parameters of another design, as a base feature that follows it: for mirrored parts, a "
      "part machined from its casting, a shared master sketch.";
  // The default choice is empty, which deriveTransform treats as no mirror.
  FeatureInput mirror =
      choiceInput("mirror", "Mirror", {{"none", "None"}, {"xy", "Across XY"}, {"xz", "Across XZ"}, {"yz", "Across YZ"}}, "")
          .withHelp("The bodies mirrored across an origin plane of the component (a left-hand part from a right-hand "
                    "one).");
  type.inputs = {
      std::move(mirror),
      valueInput("scale", "Scale", params::kNumber, "1")
          .withHelp("The bodies scaled about the component's origin (a casting with its shrinkage)."),
  };
  type.compute = computeDerive;
  return type;
}

// Runs on a regeneration worker: reads only its own feature's record,
// which is shared and never changed in place, and its context.
core::Result<bool> computeDerive(RegenContext& context) {
  const Feature& f = context.feature();
  if (!f.derived) return core::refused(f.name + " has nothing taken from another design");
  const std::shared_ptr<const DerivedData> data = f.derived;
  auto scale = context.value("scale");
  if (core::isError(scale)) return core::errorOf(scale);
  const double s = core::valueOf(scale).value;
  // Refuses infinities, NaN, zero, negatives and anything up to kLeastScale, all with the same
  // message.
  if (!std::isfinite(s) || !(s > kLeastScale)) return core::refused(f.name + ": the scale must be more than zero");
  const math::Matrix4 m = deriveTransform(s, context.choice("mirror"));
  // The first body that fails ends the computation with its error.
  for (const DerivedData::TakenBody& taken : data->bodies) {
    auto added = addTakenBody(context, f, taken, m);
    if (core::isError(added)) return added;
  }
  // Only a warning: the result still counts as computed.
  if (data->link.outOfDate)
    context.warn(core::platform::pathText(data->link.found.filename()) +
                 " has changed since it was taken: update it to see the change");
  return true;
}

// Faces and rims are each rebound in their own order, so the counts match the source.
Naming derivedNaming(FeatureId feature, const std::vector<TagList>& naming, const std::vector<TagList>& rims) {
  Naming out;
  out.faces.reserve(naming.size());
  for (const TagList& face : naming) out.faces.push_back(boundToFeature(feature, face));
  out.rims.reserve(rims.size());
  for (const TagList& rim : rims) out.rims.push_back(boundToFeature(feature, rim));
  return out;
}

}  // namespace torv::kest::model
