// Bodies made larger or smaller about a fixed point: one factor changes each
// body in place, a factor per axis makes a new body beside each.

#include <string>
#include <utility>

#include "surface_common.hpp"
#include "torv/features/surface_features.hpp"
#include "torv/geom/scale.hpp"

namespace torv::kest::features {
namespace scale_unit {
namespace {

using detail::labelOf;
using detail::refused;
using model::RegenContext;

// A plain factor; anything at or below 1e-9 would collapse the body.
core::Result<double> factorOf(RegenContext& context, std::string_view key) {
  // Reads the named value input; a read error is passed up unchanged, before any range check.
  auto read = context.value(key);
  if (core::isError(read)) return core::errorOf(read);
  const double value = core::valueOf(read).value;
  // The negated test also refuses a value that is not a number, since NaN > 1e-9 is false: 0.5
  // passes, while 0, -2 and NaN are refused with the input's label.
  if (!(value > 1e-9)) return refused(context, labelOf(context, key) + " must be more than zero");
  return value;
}

// All three are read before any is judged; the first failure in x, y, z
// order is the one reported.
core::Result<math::Vector3> factorsOf(RegenContext& context, bool uniform) {
  // Uniform reads only "factor" and repeats it on each axis, so 2 gives {2, 2, 2}; the three axis
  // inputs are then not read at all.
  if (uniform) {
    auto f = factorOf(context, "factor");
    if (core::isError(f)) return core::errorOf(f);
    const double v = core::valueOf(f);
    return math::Vector3{v, v, v};
  }
  auto x = factorOf(context, "factor_x");
  auto y = factorOf(context, "factor_y");
  auto z = factorOf(context, "factor_z");
  for (const core::Result<double>* f : {&x, &y, &z})
    if (core::isError(*f)) return core::errorOf(*f);
  return math::Vector3{core::valueOf(x), core::valueOf(y), core::valueOf(z)};
}

core::Result<math::Vector3> fixedPointOf(RegenContext& context) {
  const std::vector<std::uint64_t> about = context.ids("about");
  // With nothing picked the default Vector3{} is the fixed point, which the input's help calls the
  // component's origin; with several picked, only the first is used.
  if (about.empty()) return math::Vector3{};
  return context.inputPoint(about.front(), "about");
}

core::Result<bool> scaleOne(RegenContext& context, const RegenContext::InputBody& body, const math::Vector3& about,
                            const math::Vector3& factors, bool uniform) {
  auto scaled = geom::scaleBodyTraced(body.shape, about, factors);
  if (core::isError(scaled)) {
    const core::Error& e = core::errorOf(scaled);
    // A refusal from the kernel keeps its own wording; any other failure is replaced by one
    // message naming the body.
    if (e.code == core::code::refused) return detail::fromKernel(context, e);
    return refused(context, detail::bareBodyName(context, body.id) + " could not be scaled so");
  }
  geom::TracedBody& made = core::valueOf(scaled);
  // The naming is carried from the one input body under the tag "scale", so references to its
  // faces can follow them onto the scaled shape.
  model::Naming naming =
      model::carryNaming(context.feature().id, "scale", made.history, {{&body.shape, &body.naming}}, made.body);
  // Uniform replaces the body under its own id and returns what modifyBody returns; non-uniform
  // keeps the original and adds the result as a new, unnamed body, refused if addBody reports
  // false.
  if (uniform) return context.modifyBody(body.id, std::move(made.body), std::move(naming));
  if (!context.addBody(std::move(made.body), std::move(naming), "")) return refused(context, "no body came of it");
  return true;
}

}  // namespace
}  // namespace scale_unit

model::FeatureType scaleType() {
  using model::ObjectKind;
  model::FeatureType t;
  t.key = "scale";
  t.label = "Scale";
  t.description =
      "Bodies made larger or smaller about a point: by one factor in place, or by a factor for each axis as bodies "
      "of their own.";
  t.inputs.push_back(
      model::objectInput("bodies", "Bodies", {ObjectKind::body}).asMany().withHelp("The bodies that are scaled."));
  t.inputs.push_back(model::objectInput("about", "About",
                                        {ObjectKind::originPoint, ObjectKind::pointFeature, ObjectKind::sketchEntity})
                         .asOptional()
                         .withHelp("The point that stays where it is. Unset: the component's origin."));
  // The default choice is empty, and computeScale treats every value but "non_uniform" as uniform,
  // so an unset kind scales in place.
  t.inputs.push_back(model::choiceInput("kind", "Kind", {{"uniform", "Uniform"}, {"non_uniform", "Non-uniform"}}, "")
                         .withHelp("Uniform: one factor, the body itself is scaled. Non-uniform: a factor for each "
                                   "axis; the result is a body of its own and the original stays."));
  t.inputs.push_back(model::valueInput("factor", "Factor", params::kNumber, "")
                         .asOptional()
                         .withHelp("Kind: Uniform. 2 is twice the size."));
  const char* axes[][3] = {{"factor_x", "Factor X", "Non-uniform: the scale along X (1 leaves it as it is)."},
                           {"factor_y", "Factor Y", "Non-uniform: the scale along Y (1 leaves it as it is)."},
                           {"factor_z", "Factor Z", "Non-uniform: the scale along Z (1 leaves it as it is)."}};
  for (const auto& axis : axes)
    t.inputs.push_back(model::valueInput(axis[0], axis[1], params::kNumber, "").asOptional().withHelp(axis[2]));
  // Only the inputs that match the chosen kind apply; factorsOf reads exactly those, by the same
  // test on kind.
  t.applyWhen({"factor"}, "kind", {"uniform"});
  t.applyWhen({"factor_x", "factor_y", "factor_z"}, "kind", {"non_uniform"});
  t.compute = computeScale;
  return t;
}

core::Result<bool> computeScale(model::RegenContext& context) {
  auto bodies = context.inputBodies("bodies");
  if (core::isError(bodies)) return core::errorOf(bodies);
  if (core::valueOf(bodies).empty())
    return detail::refused(context, detail::labelOf(context, "bodies") + " is not set");
  // Inputs are checked in this order: bodies, then the fixed point, then the factors, so a missing
  // body is reported before a bad factor.
  auto about = scale_unit::fixedPointOf(context);
  if (core::isError(about)) return core::errorOf(about);
  const bool uniform = context.choice("kind") != "non_uniform";
  auto factors = scale_unit::factorsOf(context, uniform);
  if (core::isError(factors)) return core::errorOf(factors);
  for (const model::RegenContext::InputBody& body : core::valueOf(bodies)) {
    auto scaled = scale_unit::scaleOne(context, body, core::valueOf(about), core::valueOf(factors), uniform);
    // A failure stops at that body; the bodies before it have already been passed to the context.
    if (core::isError(scaled)) return scaled;
    // On cancellation the bodies done so far stay, the rest are skipped, and success is returned.
    if (context.cancelled()) return true;
  }
  return true;
}

}  // namespace torv::kest::features
