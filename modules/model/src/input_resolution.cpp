/*
 * Resolves inputs that name bodies, subshapes and parameter values for the feature computing in a
 * regeneration pass, and builds the labels its messages use. A body is noted with noteBodyRead
 * whenever it is searched or looked up. A subshape name is first matched in the body it names.
 * Only when that finds nothing are the other bodies of the computing feature's component searched,
 * and the component is recorded in readsAllIn. When a single-valued input matches several
 * subshapes, the one nearest the picked point is used and a warning says so. sourceOf decides
 * whether a feature may be repeated by the one computing.
 */
#include "torv/model/input_resolution.hpp"

#include <algorithm>
#include <limits>

#include "input_labels.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/regen_pass.hpp"
#include "torv/model/subshape_name.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using detail::labelOf;
using detail::shortLabel;
using Found = RegenContext::FoundSubshape;

// Null when no feature is computing, so every reader treats the input as unset.
const FeatureInputValue* inputOf(const RegenPass& pass, std::string_view key) {
  return pass.feature ? pass.feature->inputValue(key) : nullptr;
}

ComponentId featureComponent(const RegenPass& pass) { return pass.feature ? pass.feature->component : ComponentId(); }

// The matches of the name in one body state, as the current feature sees them.
void searchBody(RegenPass& pass, BodyId id, const BodyState& state, const SubshapeName& name, std::vector<Found>& out) {
  // The body is noted as read before matching, so a body searched without a match still counts as
  // read.
  pass.noteBodyRead(id);
  for (std::int32_t i : matchSubshapes(state.shape, state.naming, name))
    out.push_back({id, i, pass.bodyInFeatureFrame(id, state.shape), state.naming});
}

// Two matches are the same when body and index agree; the name's kind is not compared.
bool holds(const std::vector<Found>& list, const Found& f) {
  return std::any_of(list.begin(), list.end(), [&](const Found& g) { return g.body == f.body && g.index == f.index; });
}

// Kind 0 is faces, 1 is edges, and any other value is called corners.
std::string kindWords(std::int32_t kind) {
  if (kind == 0) return "faces";
  if (kind == 1) return "edges";
  return "corners";
}

// The candidate whose reference point lies nearest the picked point; the
// first when there is no picked point or no reference point. Reference
// points are taken on the bodies as they stand in their own components,
// where the picked point was recorded.
std::size_t nearestCandidate(const RegenPass& pass, const SubshapeName& name, const std::vector<Found>& candidates) {
  if (!name.near) return 0;
  std::size_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  // Candidates whose body is absent from the pass or that yield no point are skipped. If all are
  // skipped, index 0 stays. Example: distances 3, 1, 1 choose index 1, since a tie keeps the
  // earlier one.
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    auto state = pass.bodies.find(candidates[i].body);
    if (state == pass.bodies.end()) continue;
    auto point = subshapePoint(state->second.shape, name.kind, candidates[i].index);
    if (!point) continue;
    const double d = math::distance(*point, *name.near);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

namespace detail {

std::string labelOf(const RegenPass& pass, std::string_view key) {
  if (pass.type) return inputLabel(*pass.type, key);
  // With no type, the pass's own label prefixes the raw key.
  return pass.label() + ": " + std::string(key);
}

std::string shortLabel(const RegenPass& pass, std::string_view key) {
  const FeatureInput* declared = pass.type ? pass.type->input(key) : nullptr;
  return declared ? declared->label : std::string(key);
}

// Compares whole texts exactly; the same warning with different wording is added again.
void warnOnce(RegenPass& pass, std::string text) {
  if (std::find(pass.warnings.begin(), pass.warnings.end(), text) == pass.warnings.end())
    pass.warnings.push_back(std::move(text));
}

}  // namespace detail

std::string inputLabel(const FeatureType& type, std::string_view key) {
  const FeatureInput* declared = type.input(key);
  return type.label + ": " + (declared ? declared->label : std::string(key));
}

std::vector<Found> RegenPass::findSubshapes(const SubshapeName& name) {
  std::vector<Found> found;
  if (name.body) {
    noteBodyRead(name.body);
    if (auto own = bodies.find(name.body); own != bodies.end()) searchBody(*this, own->first, own->second, name, found);
  }
  // Matches in the named body win; the component-wide search runs only when it gives none or no
  // body is named.
  if (!found.empty()) return found;
  const ComponentId component = featureComponent(*this);
  auto& all = result.readsAllIn;
  // The component is recorded once, and before the search, so it is recorded even when nothing
  // matches.
  if (std::find(all.begin(), all.end(), component) == all.end()) all.push_back(component);
  for (const auto& [id, state] : bodies)
    if (id != name.body && componentOfBody(id) == component) searchBody(*this, id, state, name, found);
  return found;
}

std::vector<SubshapeName> RegenContext::subshapeNames(std::string_view key) const {
  const FeatureInputValue* v = inputOf(*pass_, key);
  const auto* names = v ? std::get_if<3>(v) : nullptr;
  return names ? *names : std::vector<SubshapeName>();
}

core::Result<std::vector<RegenContext::InputBody>> RegenContext::inputBodies(std::string_view key) {
  RegenPass& p = *pass_;
  std::vector<InputBody> list;
  for (std::uint64_t raw : ids(key)) {
    const BodyId id(raw);
    p.noteBodyRead(id);
    auto state = p.bodies.find(id);
    // One missing body fails the whole list. The message tells a body the design knows but the
    // pass does not yet hold from one gone from the design.
    if (state == p.bodies.end()) {
      if (p.design.kindOf(raw) == ObjectKind::body)
        return core::notFound(labelOf(p, key) + ": " + p.describeBody(id) + " does not exist at this point");
      return core::notFound(labelOf(p, key) + ": body " + std::to_string(raw) + " is no longer in the design");
    }
    list.push_back({id, p.bodyInFeatureFrame(id, state->second.shape), state->second.naming});
  }
  return list;
}

core::Result<std::vector<Found>> RegenContext::inputSubshapes(std::string_view key) {
  RegenPass& p = *pass_;
  const FeatureInput* declared = p.type ? p.type->input(key) : nullptr;
  const bool many = declared && declared->many;
  std::vector<Found> result;
  for (const SubshapeName& name : subshapeNames(key)) {
    std::vector<Found> candidates = p.findSubshapes(name);
    if (candidates.empty())
      return core::notFound(labelOf(p, key) + ": " + p.design.describeSubshape(name) + " no longer exists");
    // Several matches are all kept when the input takes many. Across names, duplicates by body and
    // index are dropped, keeping the first.
    if (candidates.size() == 1 || many) {
      for (Found& f : candidates)
        if (!holds(result, f)) result.push_back(std::move(f));
      continue;
    }
    // A single-valued input with several matches keeps one and warns. Example: "what was picked is
    // now 3 edges; the nearest to where it was picked is used".
    Found& chosen = candidates[nearestCandidate(p, name, candidates)];
    p.warnings.push_back(shortLabel(p, key) + ": what was picked is now " + std::to_string(candidates.size()) + " " +
                         kindWords(name.kind) + "; the nearest to where it was picked is used");
    if (!holds(result, chosen)) result.push_back(std::move(chosen));
  }
  return result;
}

core::Result<params::Quantity> RegenContext::value(std::string_view key) {
  RegenPass& p = *pass_;
  const FeatureInputValue* v = inputOf(p, key);
  // Alternative 1 holds the parameter id.
  const std::uint64_t* id = v ? std::get_if<1>(v) : nullptr;
  if (!id) return refused(labelOf(p, key) + " is not set");
  const params::Parameter* parameter = p.design.parameters.findById(*id);
  if (!parameter) return refused(labelOf(p, key) + ": its parameter is missing from the design");
  // A parameter with an error still gives its stored value, with a warning naming the parameter
  // and its error.
  if (parameter->error)
    p.warnings.push_back(shortLabel(p, key) + " uses its last good value (" + parameter->name + ": " +
                         *parameter->error + ")");
  return parameter->value;
}

std::optional<params::Quantity> RegenContext::optionalValue(std::string_view key) {
  const FeatureInputValue* v = inputOf(*pass_, key);
  // Only an id input calls value(). Its refusals become nothing, but a warning it pushes for an
  // errored parameter stays.
  if (!v || !std::holds_alternative<std::uint64_t>(*v)) return std::nullopt;
  auto found = value(key);
  if (core::isError(found)) return std::nullopt;
  return core::valueOf(found);
}

core::Result<Source> sourceOf(const RegenPass& pass, const Feature& repeating, const FeatureType& type,
                              std::uint64_t source, std::string_view key) {
  const std::string n = inputLabel(type, key);
  const Design& design = pass.design;
  // Checks run in order: the source exists, comes earlier, shares the repeating feature's
  // component, is not suppressed, makes something of a body, and has computed ok or with a
  // warning.
  const std::size_t index = design.featureIndex(FeatureId(source));
  if (index >= design.features.size())
    return core::notFound(n + ": the feature it was given is no longer in the design");
  const Feature& f = design.features[index];
  const std::string q = n + ": " + core::quoted(f.name);
  if (index >= pass.index) return refused(q + " comes later in the timeline");
  if (f.component != repeating.component) {
    const Component* c = design.findComponent(f.component);
    // A component the design cannot find is quoted as an empty name.
    return refused(q + " belongs to another component (" + core::quoted(c ? c->name : std::string()) + ")");
  }
  if (f.suppressed) return refused(q + " is suppressed");
  const FeatureType* sourceType = design.registry->find(f.type);
  // A source needs a known type with a compute step and object kind feature, and must not hold a
  // sketch.
  if (!sourceType || !sourceType->compute || sourceType->objectKind != ObjectKind::feature || f.sketch)
    return refused(q + " makes nothing of a body to repeat");
  FeatureHealth health = f.health;
  for (const FeatureOutcome& o : pass.outcomes)
    if (o.feature == f.id) health = o.health;
  if (health == FeatureHealth::error) return refused(q + " has an error");
  // Any health other than ok, warning or error counts as not computed.
  if (health != FeatureHealth::ok && health != FeatureHealth::warning) return refused(q + " has not been computed");
  return Source{&f, sourceType, index};
}

}  // namespace torv::kest::model
