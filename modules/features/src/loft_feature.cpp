// The loft: a body through one region of each of several sketches, or from
// one region to a point. Sections are handed to the geometry as polylines
// of lines and arcs where they can be, which the square end conditions need.

#include <cmath>
#include <optional>
#include <utility>

#include "profile_steps.hpp"
#include "torv/features/profile_features.hpp"
#include "torv/geom/loft.hpp"

namespace torv::kest::features {
namespace {

using detail::LoftEnds;
using detail::LoftSectionRecord;
using model::FeatureInput;
using model::RegenContext;

// Piece ends closer than this meet (sketch millimetres).
constexpr double kPieceEndsMeet = 1e-9;

// Builds the loft's inputs in panel order: profiles and point first, then the shared operation
// inputs moved in from detail::operationInputs, then shape, start, start weight, end and end
// weight. loftNormals turns each weight into a length by multiplying it by the distance between
// neighbouring section centres.
std::vector<FeatureInput> loftInputs() {
  std::vector<FeatureInput> in;
  in.push_back(model::profileInput("profiles", "Profiles")
                   .asMany()
                   .withHelp("The sections, in the order the loft goes through them: one region of each sketch, "
                             "without holes."));
  in.push_back(model::objectInput("point", "Point",
                                  {model::ObjectKind::sketchEntity, model::ObjectKind::originPoint,
                                   model::ObjectKind::pointFeature})
                   .asOptional()
                   .withHelp("Instead of a last section: a point the loft comes to (with one section)."));
  for (FeatureInput& i : detail::operationInputs()) in.push_back(std::move(i));
  in.push_back(model::choiceInput("shape", "Shape", {{"smooth", "Smooth"}, {"ruled", "Ruled"}}, "")
                   .withHelp("Smooth through the sections, or straight from each to the next."));
  in.push_back(model::choiceInput("start", "Start", {{"free", "Free"}, {"direction", "Direction"}}, "")
                   .withHelp("Shape: Smooth \u2014 how the loft leaves its first section. Direction: square to that "
                             "section's plane."));
  in.push_back(model::valueInput("start_weight", "Start weight", params::kNumber, "")
                   .asOptional()
                   .withHelp("Start: Direction \u2014 how far it keeps that direction, as a multiple of the natural "
                             "amount."));
  in.push_back(model::choiceInput("end", "End", {{"free", "Free"}, {"direction", "Direction"}}, "")
                   .withHelp("Shape: Smooth \u2014 how it arrives at its last section, or at the point. Direction: "
                             "square to the section's plane; flat at a point."));
  in.push_back(
      model::valueInput("end_weight", "End weight", params::kNumber, "").asOptional().withHelp("End: Direction."));
  return in;
}

// A whole circle is held as two points and bulges, not as pieces: it is no
// run of lines and arcs that a square end can be matched on.
bool polylineOfPieces(const geom::ProfileLoop& loop, const geom::ProfileLoop& original, std::size_t vertices) {
  // True only for a loop that polylineForm turned into points and bulges: its own pieces are empty
  // while the loop it came from still has pieces. It also needs at least two points and exactly as
  // many as the first section. A four-line rectangle lofted to a three-line triangle fails, 4
  // against 3.
  return loop.pieces.empty() && !loop.ellipse && !loop.spline && !original.pieces.empty() &&
         loop.points.size() >= 2 && loop.points.size() == vertices;
}

// Averages the outer polygon's vertices rather than the area. It lifts the 2D mean into model
// space with the frame's x and a y made as normal cross x. For the square (0,0), (2,0), (2,2),
// (0,2) the mean is (1,1), so the centre is origin + x + y. An empty polygon gives the frame
// origin.
math::Vector3 centerOf(const model::SketchFrame& frame, const sketch::Loop& outer) {
  if (outer.polygon.empty()) return frame.origin;
  math::Vector2 sum;
  for (const math::Vector2& p : outer.polygon) sum = sum + p;
  const math::Vector2 mean = sum / static_cast<double>(outer.polygon.size());
  const math::Vector3 y = math::cross(frame.normal, frame.x);
  return frame.origin + frame.x * mean.x + y * mean.y;
}

// What the loft reaches after its sections: a point, or the end conditions
// of a loft through all of them.
struct LoftTarget {
  std::optional<math::Vector3> point;
  geom::LoftNormals normals;
};

// With a point, only its first id is resolved and loftNormals never runs, so the Direction and
// weight checks there do not apply to a loft that ends at a point.
core::Result<LoftTarget> loftTargetOf(RegenContext& context, const std::vector<LoftSectionRecord>& sections,
                                      const LoftEnds& ends, const std::vector<std::uint64_t>& point) {
  LoftTarget target;
  if (!point.empty()) {
    auto at = context.inputPoint(point.front(), "point");
    if (core::isError(at)) return core::errorOf(at);
    target.point = core::valueOf(at);
    return target;
  }
  auto normals = detail::loftNormals(context, ends, sections);
  if (core::isError(normals)) return core::errorOf(normals);
  target.normals = core::valueOf(normals);
  return target;
}

core::Result<geom::ProfileSweep> loftGeometry(const std::vector<LoftSectionRecord>& sections, const LoftEnds& ends,
                                              const LoftTarget& target) {
  // Only the first section is used; computeLoft has already refused more than one section when a
  // point is given. An unset end weight counts as 1.
  if (target.point) {
    const geom::LoftSection section{sections.front().frame, sections.front().loop};
    return geom::makeLoftedToPointTraced(section, *target.point, ends.endSquare, ends.endWeight.value_or(1), true);
  }
  std::vector<geom::LoftSection> through;
  for (const LoftSectionRecord& s : sections) through.push_back({s.frame, s.loop});
  return geom::makeLoftedTraced(through, target.normals, true);
}

// Validates in order: section counts, section loops, target bodies, end settings and the target,
// and only then calls the kernel. A cancelled regeneration returns true with nothing added.
// Otherwise the swept body is named, joined into one tool and applied to the targets with default
// boolean options.
core::Result<bool> computeLoft(RegenContext& context) {
  auto profiles = context.inputProfiles("profiles");
  if (core::isError(profiles)) return core::errorOf(profiles);
  const std::size_t count = core::valueOf(profiles).size();
  const std::vector<std::uint64_t> point = context.ids("point");
  const std::string label = detail::labelOf(context, "profiles");
  if (count == 0) return detail::refused(context, label + " is not set");
  // Allowed counts are one section with a point, or two or more without one. Two profiles with a
  // point are refused here, and so is one profile without a point.
  if (!point.empty() && count != 1) {
    return detail::refused(context, detail::labelOf(context, "point") + ": with a point the loft takes one section");
  }
  if (point.empty() && count < 2) {
    return detail::refused(context, label + ": a loft needs two sections or more, or one and a point");
  }
  auto sections = detail::loftSections(context, core::valueOf(profiles));
  if (core::isError(sections)) return core::errorOf(sections);
  auto targets = detail::targetsOf(context);
  if (core::isError(targets)) return core::errorOf(targets);
  const detail::Operation operation = detail::operationOf(context);
  auto ends = detail::loftEnds(context);
  if (core::isError(ends)) return core::errorOf(ends);
  auto target = loftTargetOf(context, core::valueOf(sections), core::valueOf(ends), point);
  if (core::isError(target)) return core::errorOf(target);
  auto made = loftGeometry(core::valueOf(sections), core::valueOf(ends), core::valueOf(target));
  if (core::isError(made)) {
    const core::Error& e = core::errorOf(made);
    // A refusal from the kernel keeps its own message; any other kernel error is replaced by the
    // general message below.
    if (e.code == core::code::refused) return detail::fromKernel(context, e);
    return detail::refused(context, "these sections cannot be lofted: no valid body comes of them");
  }
  if (context.cancelled()) return true;
  const std::vector<LoftSectionRecord>& all = core::valueOf(sections);
  // Side faces are named from the sketch curves they came from, through loftSideName. The lambda
  // holds the sections by reference, so they must stay alive while sweepNaming calls it.
  model::Naming naming = model::sweepNaming(
      context.feature().id, core::valueOf(made),
      [&all](std::int32_t section, std::int32_t piece) { return detail::loftSideName(all, section, piece); }, {});
  const geom::BooleanOptions zero;
  auto tool = detail::joinPieces(context, {std::move(core::valueOf(made).body)}, {std::move(naming)}, zero);
  if (core::isError(tool)) return core::errorOf(tool);
  return detail::applyTool(context, operation, std::move(core::valueOf(targets)), std::move(core::valueOf(tool)), zero);
}

}  // namespace

// Rewrites a loop of pieces as one point, the piece's start, and one bulge per piece. The loop
// comes back unchanged when it has no pieces, holds an ellipse or spline piece, or any piece's end
// is more than kPieceEndsMeet from the next piece's start. The check wraps, so with three pieces
// the last end is compared with pieces[0].start.
geom::ProfileLoop polylineForm(const geom::ProfileLoop& loop) {
  if (loop.pieces.empty()) return loop;
  const std::size_t n = loop.pieces.size();
  for (std::size_t i = 0; i < n; ++i) {
    const geom::ProfilePiece& piece = loop.pieces[i];
    if (piece.ellipse || piece.spline) return loop;
    if (math::distance(piece.end, loop.pieces[(i + 1) % n].start) > kPieceEndsMeet) return loop;
  }
  geom::ProfileLoop out;
  for (const geom::ProfilePiece& piece : loop.pieces) {
    out.points.push_back(piece.start);
    out.bulges.push_back(piece.bulge);
  }
  return out;
}

namespace detail {

// Makes one record per profile in the order given, which is the order the loft passes through. A
// region with more than one loop has a hole and refuses the whole loft. A region with no loop
// keeps a default loop.
core::Result<std::vector<LoftSectionRecord>> loftSections(const RegenContext& context,
                                                          const std::vector<RegenContext::InputProfile>& profiles) {
  std::vector<LoftSectionRecord> sections;
  for (const RegenContext::InputProfile& profile : profiles) {
    LoftSectionRecord section;
    section.loops = loopsOf(*profile.sketch, profile.region);
    if (section.loops.loops.size() > 1) {
      return refused(context, labelOf(context, "profiles") + ": a section with a hole in it cannot be lofted");
    }
    section.frame = frameOf(profile.frame);
    if (!section.loops.loops.empty()) section.loop = polylineForm(section.loops.loops.front());
    section.center = centerOf(profile.frame, profile.region.outer);
    sections.push_back(std::move(section));
  }
  return sections;
}

// A ruled loft returns at once with both ends free and no weights, so the start and end inputs are
// ignored. A weight is read only when its end is Direction, and it must be greater than zero. The
// negated test also catches NaN, so 0, -1 and NaN are all refused.
core::Result<LoftEnds> loftEnds(RegenContext& context) {
  LoftEnds ends;
  ends.ruled = context.choice("shape") == "ruled";
  if (ends.ruled) return ends;
  ends.startSquare = context.choice("start") == "direction";
  ends.endSquare = context.choice("end") == "direction";
  if (ends.startSquare) {
    if (auto w = context.optionalValue("start_weight")) ends.startWeight = w->value;
  }
  if (ends.endSquare) {
    if (auto w = context.optionalValue("end_weight")) ends.endWeight = w->value;
  }
  for (const auto& [weight, key] : {std::pair{ends.startWeight, "start_weight"}, std::pair{ends.endWeight, "end_weight"}}) {
    if (weight && !(*weight > 0)) return refused(context, labelOf(context, key) + " must be more than zero");
  }
  return ends;
}

// Turns the end settings into the kernel's mode number and weights. Ruled gives 0. A weight on
// either end gives 6 and needs both ends square. Otherwise neither square, start only, end only
// and both give 1, 2, 3 and 4. Any square end first requires every section to be a polyline with
// the first section's vertex count.
core::Result<geom::LoftNormals> loftNormals(const RegenContext& context, const LoftEnds& ends,
                                            const std::vector<LoftSectionRecord>& sections) {
  geom::LoftNormals normals;
  if (ends.ruled) {
    normals.mode = 0;
    return normals;
  }
  if (ends.startSquare || ends.endSquare) {
    const std::size_t vertices = sections.front().loop.points.size();
    for (const LoftSectionRecord& s : sections) {
      // A section without a loop is checked against an empty loop, which has no pieces and so
      // fails.
      const geom::ProfileLoop none;
      const geom::ProfileLoop& original = s.loops.loops.empty() ? none : s.loops.loops.front();
      if (!polylineOfPieces(s.loop, original, vertices)) {
        return refused(context, labelOf(context, ends.startSquare ? "start" : "end") +
                                    ": Direction needs sections of lines and arcs with the same number of pieces");
      }
    }
  }
  if (ends.startWeight || ends.endWeight) {
    if (!ends.startSquare || !ends.endSquare) {
      return refused(context, labelOf(context, ends.startWeight ? "start_weight" : "end_weight") +
                                  " needs both ends set to Direction");
    }
    // Reached only without a point, where computeLoft ensured two sections or more, so sections[1]
    // and sections[n - 2] exist. A start weight of 2 with the first two centres 10 apart gives 20.
    const std::size_t n = sections.size();
    normals.mode = 6;
    if (ends.startWeight) {
      normals.startWeight = *ends.startWeight * math::distance(sections[0].center, sections[1].center);
    }
    if (ends.endWeight) {
      normals.endWeight = *ends.endWeight * math::distance(sections[n - 1].center, sections[n - 2].center);
    }
    return normals;
  }
  normals.mode = ends.startSquare ? (ends.endSquare ? 4 : 2) : (ends.endSquare ? 3 : 1);
  return normals;
}

// Uses the sketch curve id of that piece on the section's first loop, written as decimal text.
// When the section index is out of range or the id is 0, it falls back to section and piece, for
// example "1.3".
std::string loftSideName(const std::vector<LoftSectionRecord>& sections, std::int32_t section, std::int32_t piece) {
  if (section >= 0 && static_cast<std::size_t>(section) < sections.size()) {
    const std::uint64_t id = sections[static_cast<std::size_t>(section)].loops.curveId(0, piece);
    if (id != 0) return std::to_string(id);
  }
  return std::to_string(section) + "." + std::to_string(piece);
}

}  // namespace detail

model::FeatureType loftType() {
  model::FeatureType type;
  type.key = "loft";
  type.label = "Loft";
  type.description =
      "A body through sections - regions of two or more sketches, or one and a point: a new body, or joined to, cut "
      "from or intersected with bodies.";
  type.inputs = loftInputs();
  type.compute = computeLoft;
  type.applyWhen({"bodies", "assembly_only"}, "operation", {"join", "cut", "intersect"});
  // Start, end and their weights apply only to a smooth loft, and each weight only when its own
  // end is Direction, which matches what loftEnds reads.
  type.applyWhen({"start", "end", "start_weight", "end_weight"}, "shape", {"smooth"});
  type.applyWhen({"start_weight"}, "start", {"direction"});
  type.applyWhen({"end_weight"}, "end", {"direction"});
  return type;
}

}  // namespace torv::kest::features
