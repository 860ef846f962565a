/*
 * Turns script arguments into rectangular or circular pattern specs, adds them to a sketch, and
 * reads them back as SketchPattern wrappers. Each adder builds and checks its whole spec before
 * calling `edited`, so a bad argument raises before any edit step begins. The step is labelled
 * "Pattern" and yields the new pattern's place in the sketch feature's pattern list. A PyPattern
 * holds only the design ref, the sketch id and that place. Every reader calls `p.pattern()` again,
 * so it sees the pattern as it is at that moment.
 */
#include "sketch_patterns.hpp"

#include <tuple>
#include <utility>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Shared by both adders as the refusal text when `entities` is neither an entity nor a list of
// them.
constexpr const char* kPatternTakes = "A pattern takes an entity or a list of them";

// `place` is an index into the feature's `patterns` list, counted from 0.
PyPattern patternAt(const PySketch& s, std::uint64_t place) { return PyPattern{s.ref, s.id, place}; }

py::object patternParameterOrNone(const PyPattern& p, std::uint64_t id) {
  // An id of 0 marks an unused slot, which the script sees as None.
  if (id == 0) return py::none();
  return py::cast(PyParameter{p.ref, id});
}

// The second row's two expressions, both empty when neither is given.
std::pair<std::string, std::string> patternSecondRow(const py::object& count2, const py::object& spacing2) {
  // Neither given yields two empty expressions, which means there is no second row.
  if (count2.is_none() && spacing2.is_none()) return {};
  // Exactly one given is refused. For example, count2=3 with spacing2=None raises here.
  if (count2.is_none() || spacing2.is_none()) raiseScriptError("A second row needs both count2 and spacing2.");
  return {expressionArg(count2, "Second count"), expressionArg(spacing2, "Second spacing")};
}

}  // namespace

PyPattern addPatternMember(const PySketch& s, const py::object& entities, const py::object& count,
                           const py::object& spacing, const py::object& direction, const py::object& count2,
                           const py::object& spacing2, const py::object& direction2) {
  (void)s.sketch();
  // The spec is filled from arguments alone, so every conversion error raises before the design is
  // touched.
  model::RectangularPatternSpec spec;
  spec.sources = s.entityListArg(entities, kPatternTakes);
  spec.count = expressionArg(count, "Count");
  spec.spacing = expressionArg(spacing, "Spacing");
  const auto& design = designOf(s.ref);
  spec.direction = pointArg(design, direction, "A pattern's direction");
  // Assigns the pair from patternSecondRow to both spec fields at once.
  std::tie(spec.count2, spec.spacing2) = patternSecondRow(count2, spacing2);
  spec.direction2 = pointArg(design, direction2, "A pattern's second direction");
  // The lambda runs inside a single edit step labelled "Pattern"; `valueOf` unwraps the model's
  // result into the place the pattern was stored at.
  const auto place = edited(s.ref, "Pattern", [&](model::Design& edit) {
    return script::valueOf(edit.addRectangularSketchPattern(s.id, spec));
  });
  return patternAt(s, place);
}

PyPattern addCircularPatternMember(const PySketch& s, const py::object& entities, const py::object& about,
                                   const py::object& count, const py::object& angle) {
  (void)s.sketch();
  model::CircularPatternSpec spec;
  spec.sources = s.entityListArg(entities, kPatternTakes);
  // Empty when `about` is not a point of this sketch.
  const auto centre = s.pointRefArg(about);
  if (!centre)
    raiseScriptError("A pattern goes round a point of the sketch (circle.center_point, a point entity), not " +
                     py::repr(about).cast<std::string>() + ".");
  spec.about = *centre;
  spec.count = expressionArg(count, "Count");
  // With no angle given, the expression "360 deg" is passed as text and is evaluated like any
  // other expression.
  spec.angle = angle.is_none() ? std::string("360 deg") : expressionArg(angle, "Angle");
  const auto place = edited(s.ref, "Pattern", [&](model::Design& edit) {
    return script::valueOf(edit.addCircularSketchPattern(s.id, spec));
  });
  return patternAt(s, place);
}

py::list sketchPatternsMember(const PySketch& s) {
  (void)s.sketch();
  py::list patterns;
  // One wrapper is made per stored pattern, at places 0 to count-1.
  const auto count = designOf(s.ref).feature(s.id)->patterns.size();
  for (std::uint64_t place = 0; place < count; ++place) patterns.append(py::cast(patternAt(s, place)));
  return patterns;
}

// The sources are listed as entities of the pattern's own sketch.
py::list patternSources(const PyPattern& p) { return entityList(PySketch{p.ref, p.sketch}, p.pattern().sources); }

py::list patternInstances(const PyPattern& p) {
  const PySketch owner{p.ref, p.sketch};
  py::list instances;
  // `made` holds one id list per instance, so the result is a list of lists, one inner list per
  // copy.
  for (const auto& ids : p.pattern().made) instances.append(entityList(owner, ids));
  return instances;
}

// The four slot readers share patternParameterOrNone, so an unset slot reads as None and never as
// a parameter with id 0.
py::object patternSpacing(const PyPattern& p) { return patternParameterOrNone(p, p.pattern().spacing); }
py::object patternCount2(const PyPattern& p) { return patternParameterOrNone(p, p.pattern().count2); }
py::object patternSpacing2(const PyPattern& p) { return patternParameterOrNone(p, p.pattern().spacing2); }
py::object patternAngle(const PyPattern& p) { return patternParameterOrNone(p, p.pattern().angle); }

void removePattern(const PyPattern& p) {
  (void)p.pattern();
  // Removes by sketch id and index in a single step named "Delete pattern".
  edited(p.ref, "Delete pattern", [&](model::Design& design) {
    return script::valueOf(design.removeSketchPattern(p.sketch, p.index));
  });
}

std::string patternRepr(const PyPattern& p) {
  const auto& pattern = p.pattern();
  // Kind 1 prints as circular and any other kind as rectangular. For example, a circular pattern
  // of three sources prints "<SketchPattern circular of 3>".
  return std::string("<SketchPattern ") + (pattern.kind == 1 ? "circular" : "rectangular") + " of " +
         std::to_string(pattern.sources.size()) + ">";
}

}  // namespace torv::kest::script
