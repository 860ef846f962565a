/*
 * Adds, sets and switches sketch constraints and dimensions, keeping the design's parameter table
 * in step with the sketch. Each method finds the sketch feature, checks the constraint kind, and
 * asks classifyConstraint whether the constraint adds to the sketch, is redundant or contradicts
 * it. Only one that adds is stored, through editSketch. A driving dimension owns a model parameter
 * created here. When the later sketch edit fails, that parameter is removed again; when an
 * expression change is followed by a failed edit, the old text is restored. describeConstraints
 * names the constraints involved for these messages.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "design_internal.hpp"
#include "torv/model/design.hpp"
#include "torv/params/literal.hpp"
#include "torv/sketch/constraint_effect.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::dropQuotedName;
using design_detail::sketchFeatureOf;
using Verdict = sketch::ConstraintEffect::Effect;

std::string constraintWords(sketch::ConstraintKind kind) { return std::string(sketch::constraintLabel(kind)); }

params::Dimension dimensionMeasured(sketch::ConstraintKind kind) {
  // Angle kinds are measured as angles; every other kind is measured as a length.
  return sketch::isAngle(kind) ? params::kAngle : params::kLength;
}

// " by " and the constraints when there are any; the messages end without it.
std::string byWhat(const Design& design, FeatureId id, const std::vector<std::uint64_t>& through) {
  const std::string named = describeConstraints(design, id, through);
  // The " by " prefix is added only when there is something to name.
  return named.empty() ? named : " by " + named;
}

// Adds the constraint to the stored sketch through the edit path.
core::Result<std::uint64_t> addThroughEdit(Design& design, FeatureId id, const sketch::Constraint& c) {
  // Captured out of the edit; it is returned only when the edit succeeded.
  std::uint64_t made = 0;
  auto edited = design.editSketch(id, [&](sketch::Sketch& s) -> core::Result<bool> {
    auto added = s.addConstraint(c);
    if (core::isError(added)) return core::errorOf(added);
    made = core::valueOf(added);
    return true;
  });
  if (core::isError(edited)) return core::errorOf(edited);
  return made;
}

// The expression's text as written, also when it could not be read.
std::string expressionText(const params::Parameter& p) {
  // When unreadText is set, the raw text is returned instead of the parsed expression's text.
  return p.unreadText.empty() ? p.expression.text() : p.unreadText;
}

}  // namespace

std::string describeConstraints(const Design& design, FeatureId sketch, const std::vector<std::uint64_t>& ids) {
  const sketch::Sketch* s = design.findSketch(sketch);
  if (!s) return {};
  std::vector<std::pair<std::string, int>> entries;  // in the order first met
  for (std::uint64_t id : ids) {
    const sketch::Constraint* c = s->findConstraint(id);
    if (!c) continue;
    // An entry's text is the label plus the parameter name, if any; equal texts are counted
    // together rather than repeated.
    std::string text = constraintWords(c->kind);
    if (const params::Parameter* p = c->parameter ? design.parameters.findById(c->parameter) : nullptr)
      text += " " + p->name;
    auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == text; });
    if (same != entries.end())
      ++same->second;
    else
      entries.emplace_back(std::move(text), 1);
  }
  std::string joined;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // ", " goes between entries and " and " before the last. Example: two Coincident and one
    // Distance d1 give "Coincident (2) and Distance d1".
    if (i > 0) joined += i + 1 == entries.size() ? " and " : ", ";
    joined += entries[i].first;
    if (entries[i].second > 1) joined += " (" + std::to_string(entries[i].second) + ")";
  }
  return joined;
}

core::Result<std::uint64_t> Design::addSketchConstraint(FeatureId id, sketch::Constraint constraint) {
  auto found = sketchFeatureOf(*this, id);
  if (core::isError(found)) return core::errorOf(found);
  const Feature& f = *core::valueOf(found);
  const std::string prefix = core::quoted(f.name) + ": ";
  const std::string label = constraintWords(constraint.kind);
  // Dimensions are refused here; they go through addSketchDimension, which creates their
  // parameter.
  if (sketch::isDimension(constraint.kind)) return refused(prefix + label + " is a dimension: it is added with a value");

  // The sketch's own checks and duplicate messages come first.
  sketch::Sketch trial = *f.sketch;
  // Trying on a copy surfaces the sketch's own errors without touching the stored sketch.
  if (auto tried = trial.addConstraint(constraint); core::isError(tried))
    return refused(prefix + core::errorOf(tried).message);

  const sketch::ConstraintEffect effect = sketch::classifyConstraint(*f.sketch, constraint);
  // Only a constraint classed as adding is stored; redundant and contradicting ones are refused
  // with the constraints responsible.
  if (effect.effect == Verdict::adds) return addThroughEdit(*this, id, constraint);
  const std::string named = describeConstraints(*this, id, effect.through);
  if (effect.effect == Verdict::redundant)
    return refused(prefix + label + " adds nothing: the sketch has it already" +
                   (named.empty() ? "" : ", through " + named));
  return refused(prefix + label + " cannot be added: it contradicts " + (named.empty() ? "what the sketch has" : named));
}

core::Result<std::uint64_t> Design::addSketchDimension(FeatureId id, sketch::Constraint dimension,
                                                       std::string_view expression, bool drivenIfRedundant) {
  auto found = sketchFeatureOf(*this, id);
  if (core::isError(found)) return core::errorOf(found);
  const Feature& f = *core::valueOf(found);
  const std::string prefix = core::quoted(f.name) + ": ";
  const std::string label = constraintWords(dimension.kind);
  if (!sketch::isDimension(dimension.kind)) return refused(prefix + label + " is not a dimension");
  // Any parameter or value the caller supplied is discarded; a driving dimension gets both from
  // the expression below.
  dimension.parameter = 0;
  dimension.value = 0;

  // A driven dimension is not classified, since its value is only measured.
  if (!dimension.driven) {
    const sketch::ConstraintEffect effect = sketch::classifyConstraint(*f.sketch, dimension);
    // Both redundant and contradicting count; with drivenIfRedundant the dimension is kept as
    // driven instead of being refused.
    if (effect.effect != Verdict::adds) {
      if (!drivenIfRedundant)
        return refused(prefix + label + " would over-constrain the sketch: what it measures is already set" +
                       byWhat(*this, id, effect.through) + ". It can be added as a driven dimension.");
      dimension.driven = true;
    }
  }

  std::uint64_t parameter = 0;
  if (!dimension.driven) {
    auto added = parameters.add(params::Parameter::model, "", dimensionMeasured(dimension.kind), expression, "");
    if (core::isError(added)) return refused(prefix + label + ": " + dropQuotedName(core::errorOf(added).message));
    parameter = core::valueOf(added);
    dimension.parameter = parameter;
    // The value is read back from the table, so the dimension starts at the evaluated expression.
    dimension.value = parameters.findById(parameter)->value.value;
  }
  auto made = addThroughEdit(*this, id, dimension);
  // Only a created parameter is undone; driven dimensions leave parameter at 0.
  if (core::isError(made) && parameter != 0) (void)parameters.remove(parameter, {});
  return made;
}

core::Result<params::Changes> Design::setSketchDimension(FeatureId id, std::uint64_t dimension,
                                                         std::string_view expression) {
  auto found = sketchFeatureOf(*this, id);
  if (core::isError(found)) return core::errorOf(found);
  const Feature& f = *core::valueOf(found);
  const sketch::Constraint* c = f.sketch->findConstraint(dimension);
  if (!c) return refused(core::quoted(f.name) + " has no such dimension");
  const std::string prefix = core::quoted(f.name) + ": ";
  const std::string label = constraintWords(c->kind);
  if (!sketch::isDimension(c->kind)) return refused(prefix + label + " has no value");
  if (c->driven)
    return refused(prefix + label + ": a driven dimension's value is what the geometry measures; it cannot be set");
  const params::Parameter* p = parameters.findById(c->parameter);
  if (c->parameter == 0 || !p) return refused(prefix + label + " has no parameter to set");

  const std::uint64_t parameter = c->parameter;
  const std::string before = expressionText(*p);
  // The expression changes first; the empty edit below then pushes the new value into the
  // dimension.
  auto changes = parameters.setExpression(parameter, expression);
  if (core::isError(changes)) return refused(prefix + core::errorOf(changes).message);
  // The edit moves the dimension to the new value, solves and refreshes patterns.
  auto edited = editSketch(id, [](sketch::Sketch&) { return core::Result<bool>(true); });
  if (core::isError(edited)) {
    (void)parameters.setExpression(parameter, before);
    return core::errorOf(edited);
  }
  return changes;
}

core::Result<bool> Design::setSketchDimensionDriven(FeatureId id, std::uint64_t dimension, bool driven) {
  auto found = sketchFeatureOf(*this, id);
  if (core::isError(found)) return core::errorOf(found);
  const Feature& f = *core::valueOf(found);
  const sketch::Constraint* c = f.sketch->findConstraint(dimension);
  if (!c) return refused(core::quoted(f.name) + " has no such dimension");
  const std::string prefix = core::quoted(f.name) + ": ";
  const std::string label = constraintWords(c->kind);
  if (!sketch::isDimension(c->kind)) return refused(prefix + label + " is not a dimension: it cannot be driven");
  // Asking for the state the dimension already has succeeds with no edit.
  if (c->driven == driven) return true;

  if (driven) {
    // The parameter no constraint uses any more goes with the edit.
    return editSketch(id, [dimension](sketch::Sketch& s) -> core::Result<bool> {
      auto set = s.setDriven(dimension, true);
      if (core::isError(set)) return set;
      // Setting the parameter to 0 detaches the dimension from it.
      return s.setParameter(dimension, 0);
    });
  }

  // The dimension is classified against a copy without itself, otherwise it would always find
  // itself already set.
  sketch::Sketch without = *f.sketch;
  (void)without.removeConstraint(dimension);
  sketch::Constraint driving = *c;
  driving.driven = false;
  const sketch::ConstraintEffect effect = sketch::classifyConstraint(without, driving);
  if (effect.effect != Verdict::adds)
    return refused(prefix + label + " would over-constrain the sketch: what it measures is already set" +
                   byWhat(*this, id, effect.through) + ". It stays a driven dimension.");

  const params::Quantity measured{c->value, dimensionMeasured(c->kind)};
  // The current measured value becomes the parameter's text in the design's units, so switching to
  // driving keeps the geometry where it is.
  const std::string text = params::numberText(measured.valueIn(settings.units, nullptr));
  auto added = parameters.add(params::Parameter::model, "", measured.dimension, text, "");
  if (core::isError(added)) return refused(prefix + core::errorOf(added).message);
  const std::uint64_t parameter = core::valueOf(added);
  // Read back after parsing, so the dimension value and the parameter agree exactly.
  const double value = parameters.findById(parameter)->value.value;
  auto edited = editSketch(id, [&](sketch::Sketch& s) -> core::Result<bool> {
    if (auto set = s.setDriven(dimension, false); core::isError(set)) return set;
    if (auto set = s.setParameter(dimension, parameter); core::isError(set)) return set;
    return s.setDimensionValue(dimension, value);
  });
  // The new parameter is removed when the edit fails, leaving the table as it was.
  if (core::isError(edited)) (void)parameters.remove(parameter, {});
  return edited;
}

}  // namespace torv::kest::model
