/*
 * Each pattern owns a count and a spacing parameter, lists its sources, an axis, skipped place
 * keys, and the instances it made as source, key and occurrence. Keys are place numbers as text,
 * from "1" to count minus 1; place 0 is the source itself. placePatternInstances runs one
 * PatternPass per pattern: it drops instances whose occurrences or sources have gone, removes
 * those no longer wanted, moves those out of place and places the missing ones, adding every
 * changed occurrence id to one report and keeping the first problem met. Adding, skipping and
 * deleting each end in such a pass or in removing what the pattern made.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "design_internal.hpp"
#include "torv/core/number_text.hpp"
#include "torv/model/design.hpp"

// Component patterns: occurrences repeated in a row along an axis of their
// component or in a ring round it. The instances are ordinary occurrences;
// every placing pass adds, moves and removes them so that they stand where
// the pattern puts them relative to their sources.
namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::dropQuotedName;

// Counts run from 2 to this.
constexpr std::int64_t kMostPlaces = 1000;
// The least size of spacing addComponentPattern accepts.
constexpr double kLeastSpacing = 1e-12;
// How near the size of a ring's spacing must be to 2 pi to count as a whole turn, so the stored
// angle value is read as radians.
constexpr double kWholeTurnTolerance = 1e-9;
// How far any element of an instance's transform may be from its target before the instance is
// moved.
constexpr double kPlacedTolerance = 1e-12;

std::string mostPlacesText() { return "the count must be a whole number from 2 to " + std::to_string(kMostPlaces); }

ComponentPattern* patternWithId(std::vector<ComponentPattern>& patterns, std::uint64_t id) {
  for (ComponentPattern& p : patterns)
    if (p.id == id) return &p;
  return nullptr;
}

// Checks every pattern, so an instance of one pattern cannot be a source of another.
bool isPatternInstance(const Design& d, OccurrenceId o) {
  return std::any_of(d.componentPatterns.begin(), d.componentPatterns.end(), [&](const ComponentPattern& p) {
    return std::any_of(p.made.begin(), p.made.end(), [&](const PatternInstance& i) { return i.occurrence == o; });
  });
}

std::optional<std::string> sourceProblem(const Design& d, ComponentId component,
                                         const std::vector<OccurrenceId>& sources, std::size_t at) {
  const Occurrence* o = d.findOccurrence(sources[at]);
  if (!o || o->parent != component)
    return "Component pattern: what it repeats must be placed in " + core::quoted(d.findComponent(component)->name);
  if (isPatternInstance(d, sources[at]))
    return "Component pattern: " + core::quoted(o->name) + " is placed by a pattern";
  // Counted over the whole list, so the first copy of a repeat is the one reported.
  if (std::count(sources.begin(), sources.end(), sources[at]) > 1)
    return "Component pattern: " + core::quoted(o->name) + " is given twice";
  return std::nullopt;
}

std::string freePatternName(const Design& d) {
  for (int n = 1;; ++n) {
    std::string candidate = "Component Pattern" + std::to_string(n);
    if (std::none_of(d.componentPatterns.begin(), d.componentPatterns.end(),
                     [&](const ComponentPattern& p) { return p.name == candidate; }))
      return candidate;
  }
}

// 0 for a missing parameter, which leaves skipPatternInstance no place to accept.
double parameterValue(const Design& d, std::uint64_t id) {
  const params::Parameter* p = d.parameters.findById(id);
  return p ? p->value.value : 0.0;
}

// Keys are place numbers; a key that is no number (only a damaged file has
// one) sorts after every number, and such keys among themselves byte by byte.
bool keyBefore(const std::string& a, const std::string& b) {
  // "2" comes before "10", as numbers rather than text, and "x" after both.
  const auto x = core::parseInteger(a), y = core::parseInteger(b);
  if (x && y) return *x < *y;
  if (x || y) return x.has_value();
  return a < b;
}

void sortKeys(std::vector<std::string>& keys) { std::stable_sort(keys.begin(), keys.end(), keyBefore); }

void sortInstances(ComponentPattern& p) {
  // A source no longer listed gets the list's size as its position, so its instances sort last.
  auto sourceAt = [&](OccurrenceId s) { return std::find(p.sources.begin(), p.sources.end(), s) - p.sources.begin(); };
  std::stable_sort(p.made.begin(), p.made.end(), [&](const PatternInstance& a, const PatternInstance& b) {
    const auto sa = sourceAt(a.source), sb = sourceAt(b.source);
    if (sa != sb) return sa < sb;
    return keyBefore(a.key, b.key);
  });
}

bool hasKey(const std::vector<std::string>& keys, const std::string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool isSourceOf(const ComponentPattern& p, OccurrenceId o) {
  return std::find(p.sources.begin(), p.sources.end(), o) != p.sources.end();
}

// The motion of place i: along the axis's unit direction for a row; round the
// axis line for a ring, evenly all round for a whole turn, else so that the
// last place lands on the whole angle.
math::Matrix4 placeTransform(const ComponentPattern& p, const AxisLine& axis, std::int64_t count, double spacing,
                             std::int64_t place) {
  const math::Vector3 unit = axis.direction.normalized();
  const double i = static_cast<double>(place);
  if (!p.ring) return math::Matrix4::translation(unit * (spacing * i));
  const bool wholeTurn = std::fabs(std::fabs(spacing) - 2 * std::numbers::pi) <= kWholeTurnTolerance;
  // Four places over a whole turn step by pi/2, the fourth at 3 pi/2; four over a half turn step
  // by pi/3 so the fourth lands on pi. A row of spacing 10 puts place 2 at 20 along the unit
  // direction.
  const double step = spacing / static_cast<double>(wholeTurn ? count : count - 1);
  // Moves the axis origin to the world origin, turns, and moves back, so the turn is about the
  // axis line itself.
  return math::Matrix4::translation(axis.origin) * math::Matrix4::rotation(unit, i * step) *
         math::Matrix4::translation(axis.origin * -1.0);
}

bool standsApart(const math::Matrix4& a, const math::Matrix4& b) {
  for (std::size_t k = 0; k < a.m.size(); ++k)
    if (!(std::fabs(a.m[k] - b.m[k]) <= kPlacedTolerance)) return true;
  return false;
}

void noteProblem(std::string* problem, const std::string& text) {
  // Keeps only the first problem, and none when the caller passed no string.
  if (problem && problem->empty()) *problem = text;
}

// The pattern, looked up again after each step that may change the design's
// lists.
struct PatternPass {
  Design& d;
  std::uint64_t id;
  // Shared by every pass of one placePatternInstances call.
  std::vector<OccurrenceId>& report;
  std::string* problem;

  ComponentPattern& pattern() { return *patternWithId(d.componentPatterns, id); }
  void remove(OccurrenceId o) {
    // A refused removal is not reported and the occurrence stays, though its record has already
    // left made.
    if (!core::isError(d.removeOccurrence(o))) report.push_back(o);
  }
  void dropLost();
  void dropUnwanted(const std::vector<std::pair<OccurrenceId, std::string>>& wanted);
  void place(const AxisLine& axis, std::int64_t count, double spacing);
  void run();
};

// Instances deleted by hand leave their place out for every source; those of
// sources that went are removed.
void PatternPass::dropLost() {
  // Gone sources are dropped first, so the loop below treats their instances as orphans.
  std::erase_if(pattern().sources, [&](OccurrenceId s) { return !d.findOccurrence(s); });
  // Walked from the back so each erase shifts only entries already visited; the instance is copied
  // since erasing invalidates it.
  for (std::size_t k = pattern().made.size(); k-- > 0;) {
    const PatternInstance i = pattern().made[k];
    if (!d.findOccurrence(i.occurrence)) {
      pattern().made.erase(pattern().made.begin() + static_cast<std::ptrdiff_t>(k));
      if (isSourceOf(pattern(), i.source) && !hasKey(pattern().skipped, i.key)) pattern().skipped.push_back(i.key);
    } else if (!isSourceOf(pattern(), i.source)) {
      // An instance whose source has gone is removed from the design too.
      pattern().made.erase(pattern().made.begin() + static_cast<std::ptrdiff_t>(k));
      remove(i.occurrence);
    }
  }
}

void PatternPass::dropUnwanted(const std::vector<std::pair<OccurrenceId, std::string>>& wanted) {
  // Lowering the count from 5 to 3 removes the instances keyed 3 and 4 of every source.
  for (std::size_t k = pattern().made.size(); k-- > 0;) {
    const PatternInstance i = pattern().made[k];
    if (std::find(wanted.begin(), wanted.end(), std::pair{i.source, i.key}) != wanted.end()) continue;
    pattern().made.erase(pattern().made.begin() + static_cast<std::ptrdiff_t>(k));
    remove(i.occurrence);
  }
}

void PatternPass::place(const AxisLine& axis, std::int64_t count, double spacing) {
  std::vector<std::pair<OccurrenceId, std::string>> wanted;
  std::vector<std::int64_t> places;
  // wanted and places run in parallel, source by source, leaving out skipped keys.
  for (OccurrenceId s : pattern().sources)
    for (std::int64_t i = 1; i < count; ++i)
      if (std::string key = std::to_string(i); !hasKey(pattern().skipped, key)) {
        wanted.emplace_back(s, std::move(key));
        places.push_back(i);
      }
  dropUnwanted(wanted);
  for (std::size_t w = 0; w < wanted.size(); ++w) {
    const auto& [source, key] = wanted[w];
    const Occurrence* s = d.findOccurrence(source);
    if (!s) continue;  // removed with an instance's component earlier in this pass
    // The place's motion is applied after the source's own transform, so both are taken in the
    // pattern's component.
    const math::Matrix4 target = placeTransform(pattern(), axis, count, spacing, places[w]) * s->transform;
    const ComponentId sourceComponent = s->component;
    auto& made = pattern().made;
    auto at = std::find_if(made.begin(), made.end(),
                           [&](const PatternInstance& i) { return i.source == source && i.key == key; });
    if (at != made.end()) {
      const OccurrenceId o = at->occurrence;
      const Occurrence* instance = d.findOccurrence(o);
      // Moved only when out of place, so the report lists only real moves.
      if (instance && standsApart(instance->transform, target) && !core::isError(d.setOccurrenceTransform(o, target)))
        report.push_back(o);
      continue;
    }
    // A new occurrence of the source's component, placed in the pattern's component at the target.
    auto placed = d.placeComponent(pattern().component, sourceComponent, target);
    if (core::isError(placed)) {
      noteProblem(problem, core::quoted(pattern().name) + " cannot place instance " + key + ": " +
                               core::errorOf(placed).message);
      continue;
    }
    pattern().made.push_back(PatternInstance{source, key, core::valueOf(placed)});
    report.push_back(core::valueOf(placed));
  }
  sortInstances(pattern());
}

void PatternPass::run() {
  dropLost();
  // A pattern left with no sources stays in the design with nothing placed.
  if (pattern().sources.empty()) return;
  const std::string cannot = core::quoted(pattern().name) + " cannot be placed: ";
  auto axis = d.axisOf(pattern().axis);
  if (core::isError(axis)) return noteProblem(problem, cannot + "its axis has gone");
  const params::Parameter* count = d.parameters.findById(pattern().count);
  const params::Parameter* spacing = d.parameters.findById(pattern().spacing);
  if (!count || !spacing || count->error || spacing->error)
    return noteProblem(problem, cannot + "its count or spacing is in error");
  // Halves away from zero; NaN fails the range test.
  const double n = std::round(count->value.value);
  // A count value of 2.5 rounds to 3 and passes; 1.4 rounds to 1 and is reported.
  if (!(n >= 2 && n <= static_cast<double>(kMostPlaces))) return noteProblem(problem, cannot + mostPlacesText());
  // The spacing is not checked against kLeastSpacing here, only when the pattern is added.
  place(core::valueOf(axis), static_cast<std::int64_t>(n), spacing->value.value);
}

}  // namespace

core::Result<std::uint64_t> Design::addComponentPattern(ComponentId component, std::int32_t ring,
                                                        std::vector<OccurrenceId> sources, std::uint64_t axis,
                                                        std::string_view count, std::string_view spacing,
                                                        std::string_view name) {
  const Component* c = findComponent(component);
  if (!c) return refused("Component pattern: no such component");
  if (sources.empty()) return refused("Component pattern: there is nothing to repeat");
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (auto problem = sourceProblem(*this, component, sources, i)) return refused(*problem);
  // The axis must belong to the component and resolve through axisOf.
  if (componentOf(axis) != component || core::isError(axisOf(axis)))
    return refused("Component pattern: the axis must be an origin axis or a work axis of " + core::quoted(c->name));

  ComponentPattern p;
  p.name = name.empty() ? freePatternName(*this) : std::string(name);
  p.ring = ring;
  auto madeCount = parameters.add(params::Parameter::model, "", params::kNumber, count, p.name + " count");
  if (core::isError(madeCount))
    return refused("Component pattern: the count: " + dropQuotedName(core::errorOf(madeCount).message));
  p.count = core::valueOf(madeCount);
  // Only a ring gets a default spacing; a row passes empty text to the table.
  const std::string_view spacingText = spacing.empty() && ring ? "360 deg" : spacing;
  auto madeSpacing = parameters.add(params::Parameter::model, "", ring ? params::kAngle : params::kLength, spacingText,
                                    p.name + (ring ? " angle" : " distance"));
  if (core::isError(madeSpacing)) {
    // Takes the count back out when the spacing is refused.
    design_detail::removeOwnParameters(*this, {p.count});
    return refused(std::string("Component pattern: the ") + (ring ? "angle: " : "distance: ") +
                   dropQuotedName(core::errorOf(madeSpacing).message));
  }
  p.spacing = core::valueOf(madeSpacing);
  const double n = parameterValue(*this, p.count), s = parameterValue(*this, p.spacing);
  std::string wrong;
  // Unlike a placing pass, which rounds, adding needs a whole count: "2.5" is refused here.
  if (!(std::floor(n) == n && n >= 2 && n <= static_cast<double>(kMostPlaces)))
    wrong = mostPlacesText();
  else if (!(std::fabs(s) >= kLeastSpacing))
    wrong = ring ? "an angle of nothing puts every instance on its source"
                 : "a distance of nothing puts every instance on its source";
  if (!wrong.empty()) {
    design_detail::removeOwnParameters(*this, {p.count, p.spacing});
    return refused("Component pattern: " + wrong);
  }
  p.id = allocateId(ObjectKind::assemblyRelation);
  p.component = component;
  p.sources = std::move(sources);
  p.axis = axis;
  const std::uint64_t id = p.id;
  componentPatterns.push_back(std::move(p));
  (void)placePatternInstances();
  return id;
}

std::vector<OccurrenceId> Design::placePatternInstances(std::string* problem) {
  std::vector<OccurrenceId> report;
  std::vector<std::uint64_t> ids;
  // Ids are taken first and each is looked up again before its pass, so a pattern gone by then is
  // skipped.
  for (const ComponentPattern& p : componentPatterns) ids.push_back(p.id);
  for (std::uint64_t id : ids)
    if (patternWithId(componentPatterns, id)) PatternPass{*this, id, report, problem}.run();
  return report;
}

core::Result<bool> Design::skipPatternInstance(std::uint64_t id, std::string_view key, bool skipped) {
  ComponentPattern* p = patternWithId(componentPatterns, id);
  if (!p) return refused("no such component pattern");
  const auto place = core::parseInteger(key);
  // Keys from 1 to below the count value are accepted: a count of 4 allows "1" to "3"; "0" is
  // refused with a reason of its own.
  if (!place || *place < 1 || !(static_cast<double>(*place) < parameterValue(*this, p->count)))
    return refused(core::quoted(p->name) + " has no instance " + std::string(key) +
                   (key == "0" ? " to leave out: 0 is what it repeats" : ""));
  const std::string text(key);
  // Skipping twice keeps one key, and the list stays in number order.
  if (skipped && !hasKey(p->skipped, text)) p->skipped.push_back(text);
  if (!skipped) std::erase(p->skipped, text);
  sortKeys(p->skipped);
  (void)placePatternInstances();
  return true;
}

core::Result<bool> Design::deleteComponentPattern(std::uint64_t id) {
  auto at = std::find_if(componentPatterns.begin(), componentPatterns.end(),
                         [&](const ComponentPattern& p) { return p.id == id; });
  if (at == componentPatterns.end()) return refused("no such component pattern");
  // Moved out before erasing so its made list and parameters remain at hand; instances are removed
  // only when still present.
  const ComponentPattern gone = std::move(*at);
  componentPatterns.erase(at);
  for (const PatternInstance& i : gone.made)
    if (findOccurrence(i.occurrence)) (void)removeOccurrence(i.occurrence);
  design_detail::removeOwnParameters(*this, {gone.count, gone.spacing});
  forgetId(id);
  return true;
}

}  // namespace torv::kest::model
