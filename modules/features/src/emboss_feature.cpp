// Emboss: profile regions raised from a face of a body and joined to it, or
// cut into it, carried straight onto the face or rolled round a cylinder.

#include <string>
#include <utility>

#include "surface_common.hpp"
#include "torv/features/surface_features.hpp"
#include "torv/geom/emboss.hpp"

namespace torv::kest::features {
// The unit's own namespace keeps its compute apart from the other features'
// when sources are compiled together.
namespace emboss_unit {
namespace {

using detail::labelOf;
using detail::refused;
using model::RegenContext;

// A refusal made from the text alone, for toolOnFaces, which is not given the context.
core::Error plainRefusal(std::string text) { return core::Error(core::code::refused, std::move(text)); }

// Tries the faces in order; the first tool made is used. A geometry refusal
// keeps its words, any other failure becomes the feature's sentence.
core::Result<geom::ProfileSweep> toolOnFaces(const std::vector<RegenContext::FoundSubshape>& faces,
                                             const geom::Frame& frame, const std::vector<geom::ProfileLoop>& loops,
                                             double depth, bool wrap) {
  // Returned only when the list is empty; compute refuses an empty face list before it gets here.
  core::Error outcome = plainRefusal("the profile does not land on the face");
  for (const RegenContext::FoundSubshape& face : faces) {
    auto made = geom::makeEmbossTool(face.shape, face.index, frame, loops, depth, wrap);
    if (!core::isError(made)) return made;
    // Each failure replaces the one before, so only the last face's failure decides the message.
    outcome = core::errorOf(made);
  }
  if (outcome.code == core::code::refused) return outcome;
  // The sign of depth picks the wording: negative means engrave.
  return plainRefusal(depth < 0 ? "the face cannot be cut that deep there: no valid body comes of it"
                                : "the face cannot be raised that high there: no valid body comes of it");
}

// Reads the profiles, then the faces, which must all be on one body, then the height and the two
// choices. It builds the tool against those faces and finally joins the tool to that body or cuts
// it away.
core::Result<bool> compute(RegenContext& context) {
  auto profiles = detail::profilesOf(context);
  if (core::isError(profiles)) return core::errorOf(profiles);
  auto found = context.inputSubshapes("face");
  if (core::isError(found)) return core::errorOf(found);
  const std::vector<RegenContext::FoundSubshape>& faces = core::valueOf(found);
  const std::string faceLabel = labelOf(context, "face");
  if (faces.empty()) return refused(context, faceLabel + " is not set");
  // The tool goes to a single target, the first face's body, so a face on any other body is
  // refused.
  for (const RegenContext::FoundSubshape& face : faces)
    if (face.body != faces.front().body) return refused(context, faceLabel + ": the face is on more than one body");
  auto height = context.value("height");
  if (core::isError(height)) return core::errorOf(height);
  const double h = core::valueOf(height).value;
  // The negated test also refuses a NaN height. A zero or negative height stops here rather than
  // switching side; the side comes only from the kind.
  if (!(h > 1e-9)) return refused(context, labelOf(context, "height") + " must be more than zero");
  const bool engrave = context.choice("kind") == "engrave";
  const bool wrap = context.choice("method") == "wrap";
  // Height 2 with engrave gives depth -2. That sign is what both the tool and the refusal wording
  // read.
  const double depth = engrave ? -h : h;
  // Only the first profile's frame is used, for all of the loops.
  const geom::Frame frame = detail::frameOf(core::valueOf(profiles).front().frame);
  // The lambda captures faces, frame, depth and wrap by reference; toolOf runs it with the loops.
  auto tool = detail::toolOf(
      context, core::valueOf(profiles),
      [&](const std::vector<geom::ProfileLoop>& loops) { return toolOnFaces(faces, frame, loops, depth, wrap); }, {},
      {});
  if (core::isError(tool)) return core::errorOf(tool);
  detail::Targets targets;
  // Marked as given, with the one body taken from the first picked face's body, shape and naming.
  targets.given = true;
  targets.bodies.push_back({faces.front().body, faces.front().shape, faces.front().naming});
  // Engrave cuts; any other kind joins.
  return detail::applyTool(context, engrave ? detail::Operation::cut : detail::Operation::join, std::move(targets),
                           std::move(core::valueOf(tool)), {});
}

}  // namespace
}  // namespace emboss_unit

model::FeatureType embossType() {
  model::FeatureType t;
  t.key = "emboss";
  t.label = "Emboss";
  t.description =
      "Profiles of a sketch raised from a face of a body, or cut into it, by a height square to the face - also round "
      "a cylinder.";
  t.inputs.push_back(model::profileInput("profile", "Profile")
                         .asMany()
                         .withHelp("The regions of one sketch (drawn shapes, or text made into profiles)."));
  t.inputs.push_back(
      model::subshapeInput("face", "Face", {model::SubshapeKind::face}).withHelp("The face they are put on."));
  t.inputs.push_back(model::valueInput("height", "Height", params::kLength, "")
                         .withHelp("How far out of the face, or how deep into it."));
  t.inputs.push_back(model::choiceInput("kind", "Kind", {{"emboss", "Emboss"}, {"engrave", "Engrave"}}, "")
                         .withHelp("Raised from the face and joined to the body, or cut into it."));
  t.inputs.push_back(
      model::choiceInput("method", "Method", {{"project", "Project"}, {"wrap", "Wrap"}}, "")
          .withHelp("Project: carried straight along the sketch's normal onto the face. Wrap: rolled round a "
                    "cylindrical face from where the sketch's plane is nearest it, lengths kept; the plane must be "
                    "parallel to the cylinder's axis."));
  t.compute = emboss_unit::compute;
  return t;
}

}  // namespace torv::kest::features
