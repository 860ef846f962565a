// Bodies hollowed to walls of a thickness: inward from their faces, outward,
// or both ways, where an inner and an outer shell are united.

#include <optional>
#include <string>
#include <utility>

#include "edited_results.hpp"
#include "sweep_common.hpp"
#include "torv/features/finishing.hpp"
#include "torv/geom/body_edit.hpp"
#include "torv/geom/boolean.hpp"

namespace torv::kest::features {
namespace {

using detail::labelOf;
using detail::refused;
using model::RegenContext;

// One message for each way the walls can fail, so the kernel, the validity test and the union all
// read the same to the user.
constexpr const char* kShellFailed = "the body cannot be hollowed at that thickness";

// The result of hollowing one body: the new shape and the face naming carried onto it, handed to
// modifyBody by computeShell.
struct ShellWalls {
  geom::Body body;
  model::Naming naming;
};

// One shell of the body: positive thickness inward, negated outward. Tested
// here rather than by the shared result check, so that every failure of the
// walls reads the same.
core::Result<ShellWalls> shellWalls(RegenContext& context, const detail::BodyFaces& entry, bool inward,
                                    double thickness) {
  // The sign picks the side: inward 2 passes 2, outward 2 passes -2; the faces of the entry are
  // the ones left open.
  auto shelled = geom::shellBodyTraced(entry.body, entry.faces, inward ? thickness : -thickness);
  if (core::isError(shelled)) return detail::editRefusal(context, core::errorOf(shelled), kShellFailed);
  const geom::TracedBody& made = core::valueOf(shelled);
  // A kernel success can still yield an empty or invalid body; both are refused with the shared
  // message.
  if (made.body.isEmpty() || !made.body.isValid()) return refused(context, kShellFailed);
  // The tag is "inner" or "outer", so the two shells of Both carry distinct names before they are
  // united.
  model::Naming naming = model::carryNaming(context.feature().id, inward ? "inner" : "outer", made.history,
                                            {{&entry.body, &entry.naming}}, made.body);
  return ShellWalls{made.body, std::move(naming)};
}

// Inner and outer shells meet on the body's own faces; united they make one
// wall.
core::Result<ShellWalls> shellBothWays(RegenContext& context, const detail::BodyFaces& entry, double inside,
                                       double outside) {
  // The inner shell is made first; a failure there stops before the outer one is tried.
  auto inner = shellWalls(context, entry, true, inside);
  if (core::isError(inner)) return core::errorOf(inner);
  auto outer = shellWalls(context, entry, false, outside);
  if (core::isError(outer)) return core::errorOf(outer);
  const ShellWalls& in = core::valueOf(inner);
  const ShellWalls& out = core::valueOf(outer);
  // Default boolean options; a failed union, an empty result or an invalid one each give the
  // shared message.
  auto united = geom::unite({in.body, out.body}, geom::BooleanOptions{});
  if (core::isError(united)) return refused(context, kShellFailed);
  const geom::BooleanResult& whole = core::valueOf(united);
  if (whole.body.isEmpty() || !whole.body.isValid()) return refused(context, kShellFailed);
  // Naming traces from both shells, not from the original body, whose names reach the result only
  // through them.
  model::Naming naming = model::carryNaming(context.feature().id, "shell", whole.history,
                                            {{&in.body, &in.naming}, {&out.body, &out.naming}}, whole.body);
  return ShellWalls{whole.body, std::move(naming)};
}

}  // namespace

core::Result<bool> computeShell(RegenContext& context) {
  // Picked faces and whole bodies are grouped by the body they belong to; found.ids sets the order
  // in which bodies are hollowed.
  auto grouped = detail::facesByBody(context, "faces", "bodies");
  if (core::isError(grouped)) return core::errorOf(grouped);
  const detail::FacesByBody& found = core::valueOf(grouped);
  if (found.ids.empty()) {
    return refused(context,
                   "neither " + labelOf(context, "faces") + " nor " + labelOf(context, "bodies") + " is set");
  }
  auto thickness = context.value("thickness");
  if (core::isError(thickness)) return core::errorOf(thickness);
  const double inside = core::valueOf(thickness).value;
  // Zero, negative and not-a-number thickness are all refused by the negated test.
  if (!(inside > 0)) return refused(context, labelOf(context, "thickness") + " must be more than zero");
  const std::string direction = context.choice("direction");
  const bool both = direction == "both";
  // Outside equals inside unless Both is chosen and thickness2 is set: thickness 2 with Both and
  // no thickness2 gives walls of 2 each way.
  double outside = inside;
  if (both) {
    if (std::optional<params::Quantity> second = context.optionalValue("thickness2")) outside = second->value;
  }
  // Only Both can fail here, since otherwise outside was copied from a thickness already checked.
  if (!(outside > 0)) return refused(context, labelOf(context, "thickness2") + " must be more than zero");
  for (model::BodyId id : found.ids) {
    const detail::BodyFaces& entry = found.bodies.at(id);
    // An unset direction hollows inward.
    auto walls = both ? shellBothWays(context, entry, inside, outside)
                      : shellWalls(context, entry, direction != "outside", inside);
    if (core::isError(walls)) return core::errorOf(walls);
    ShellWalls& made = core::valueOf(walls);
    // Each hollowed body replaces the original under the same id.
    auto written = context.modifyBody(id, std::move(made.body), std::move(made.naming));
    if (core::isError(written)) return written;
    // On cancellation the bodies already written stay and the rest are skipped, with success
    // returned.
    if (context.cancelled()) return true;
  }
  return true;
}

model::FeatureType shellType() {
  model::FeatureType t;
  t.key = "shell";
  t.label = "Shell";
  t.description = "A body hollowed to walls of a thickness, the faces given left open.";
  t.inputs.push_back(model::subshapeInput("faces", "Faces", {model::SubshapeKind::face})
                         .asMany()
                         .asOptional()
                         .withHelp("The faces left open: their bodies are hollowed."));
  t.inputs.push_back(model::objectInput("bodies", "Bodies", {model::ObjectKind::body})
                         .asMany()
                         .asOptional()
                         .withHelp("Bodies hollowed with nothing left open (or with them: more bodies)."));
  t.inputs.push_back(
      model::choiceInput("direction", "Direction", {{"inside", "Inside"}, {"outside", "Outside"}, {"both", "Both"}}, "")
          .withHelp("The walls go inward from the body's faces, outward from them, or both ways."));
  t.inputs.push_back(model::valueInput("thickness", "Thickness", params::kLength, "")
                         .asOptional()
                         .withHelp("The walls' thickness \u2014 inward, for Both."));
  t.inputs.push_back(model::valueInput("thickness2", "Outside thickness", params::kLength, "")
                         .asOptional()
                         .withHelp("Direction: Both \u2014 the thickness outward. Unset: as Thickness."));
  // The outside thickness applies only to Both; computeShell reads it only then, too.
  t.applyWhen({"thickness2"}, "direction", {"both"});
  t.compute = computeShell;
  return t;
}

}  // namespace torv::kest::features
