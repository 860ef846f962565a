/*
 * Adds and removes repeat patterns in a sketch feature. The two public adders fill a
 * SketchPattern, with kind 0 for rows along two directions and kind 1 for turns about a point.
 * They pass slot and expression pairs to addPattern, which checks the sources, makes one model
 * parameter per slot and stores its id in the field kPatternSlots names. It then appends the
 * pattern and runs an edit that changes nothing, and on failure takes both steps back in reverse.
 * removeSketchPattern refuses while outside parameters read the pattern's own; otherwise it erases
 * the record, deletes the instance entities and then strikes the parameters.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design_internal.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::dropQuotedName;
using design_detail::sketchFeatureOf;
using SlotExpressions = std::vector<std::pair<int, std::string>>;

// Shorter than this, a direction points nowhere.
constexpr double kShortestDirection = 1e-9;

// One number of a pattern: its word in messages, where the pattern keeps
// its parameter, and what that parameter measures. Indexed by slot.
struct PatternSlot {
  const char* word;
  // A pointer to member, so addPattern can write any slot's parameter id with one statement,
  // pattern.*s.field.
  std::uint64_t SketchPattern::*field;
  params::Dimension dimension;
};

// The position in this array is the slot number the adders use: 0 and 1 for the first row, 2 and 3
// for the second, 4 for the angle.
constexpr PatternSlot kPatternSlots[] = {
    {"Count", &SketchPattern::count, params::kNumber},
    {"Spacing", &SketchPattern::spacing, params::kLength},
    {"Second count", &SketchPattern::count2, params::kNumber},
    {"Second spacing", &SketchPattern::spacing2, params::kLength},
    {"Angle", &SketchPattern::angle, params::kAngle},
};

// Linear search of every instance list of every pattern; true as soon as any of them holds the
// entity.
bool isInstance(const std::vector<SketchPattern>& patterns, std::uint64_t entity) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const SketchPattern& p) {
    return std::any_of(p.made.begin(), p.made.end(), [&](const std::vector<std::uint64_t>& instance) {
      return std::find(instance.begin(), instance.end(), entity) != instance.end();
    });
  });
}

// Why the sources cannot be repeated; the first failing test of the first
// failing source decides.
std::optional<std::string> sourcesProblem(const Feature& f, const std::vector<std::uint64_t>& sources) {
  if (sources.empty()) return "nothing was chosen to repeat";
  for (auto it = sources.begin(); it != sources.end(); ++it) {
    if (!f.sketch->findEntity(*it)) return "the sketch has no such entity";
    // Only the part of the list before the current source is searched, so in {5, 7, 5} the refusal
    // comes at the third entry.
    if (std::find(sources.begin(), it, *it) != it) return "an entity was chosen twice";
    if (isInstance(f.patterns, *it)) return "an instance of a pattern cannot itself be repeated (repeat its original)";
  }
  return std::nullopt;
}

// Example: {3, 4} has length 5 and points somewhere, while {1e-10, 0} falls under the 1e-9 limit.
bool pointsSomewhere(const math::Vector2& direction) { return std::hypot(direction.x, direction.y) > kShortestDirection; }

math::Vector2 unitLength(const math::Vector2& direction) {
  // A direction too short to divide by comes back unchanged; circular patterns pass their unset
  // directions through here.
  if (!pointsSomewhere(direction)) return direction;
  const double length = std::hypot(direction.x, direction.y);
  return {direction.x / length, direction.y / length};
}

// Walks the ids in reverse creation order and ignores each removal's result.
void removeNewestFirst(params::ParameterTable& table, const std::vector<std::uint64_t>& ids) {
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) (void)table.remove(*it, {});
}

// The first of the pattern's parameters that an expression outside the
// pattern reads, in words.
std::optional<std::string> readFromOutside(const params::ParameterTable& table, const std::vector<std::uint64_t>& own) {
  // Readers that are themselves among the pattern's own ids are ignored, so the pattern's
  // parameters reading each other never block removal. Example result: "d3 is read by d7, d9".
  for (std::uint64_t id : own) {
    std::string readers;
    for (std::uint64_t reader : table.readersOf(id))
      if (std::find(own.begin(), own.end(), reader) == own.end())
        readers += (readers.empty() ? "" : ", ") + table.findById(reader)->name;
    if (!readers.empty()) return table.findById(id)->name + " is read by " + readers;
  }
  return std::nullopt;
}

}  // namespace

core::Result<std::uint64_t> Design::addRectangularSketchPattern(FeatureId id, const RectangularPatternSpec& spec) {
  // The second row needs both values or neither; exactly one of them is refused.
  if (spec.count2.empty() != spec.spacing2.empty())
    return refused("Pattern: a second row needs both its count and its spacing");
  SketchPattern pattern;
  pattern.kind = 0;
  pattern.sources = spec.sources;
  pattern.direction = spec.direction;
  pattern.direction2 = spec.direction2;
  // Slots 0 and 1 always, 2 and 3 only for a second row; slot 4 is never set here.
  SlotExpressions expressions{{0, spec.count}, {1, spec.spacing}};
  if (!spec.count2.empty()) {
    expressions.emplace_back(2, spec.count2);
    expressions.emplace_back(3, spec.spacing2);
  }
  return addPattern(id, std::move(pattern), expressions);
}

core::Result<std::uint64_t> Design::addCircularSketchPattern(FeatureId id, const CircularPatternSpec& spec) {
  SketchPattern pattern;
  pattern.kind = 1;
  pattern.sources = spec.sources;
  pattern.about = spec.about;
  // Only slots 0 and 4; direction and direction2 keep whatever SketchPattern starts with.
  return addPattern(id, std::move(pattern), {{0, spec.count}, {4, spec.angle}});
}

core::Result<std::uint64_t> Design::addPattern(FeatureId id, SketchPattern pattern, const SlotExpressions& expressions) {
  auto found = sketchFeatureOf(*this, id);
  if (core::isError(found)) return core::errorOf(found);
  const Feature& f = *core::valueOf(found);
  const std::string prefix = core::quoted(f.name) + ": Pattern: ";
  if (auto problem = sourcesProblem(f, pattern.sources)) return refused(prefix + *problem);
  // Checked only for kind 1: the point to turn about must resolve to a position in the sketch.
  if (pattern.kind == 1 && core::isError(f.sketch->pointPosition(pattern.about)))
    return refused(prefix + "the point to go round is not in the sketch");
  // Both directions must have length, even when the spec has no second row.
  if (pattern.kind == 0 && !(pointsSomewhere(pattern.direction) && pointsSomewhere(pattern.direction2)))
    return refused(prefix + "a direction must be one");
  // Example: {0, 2} becomes {0, 1}; for kind 1 a zero direction passes through unchanged.
  pattern.direction = unitLength(pattern.direction);
  pattern.direction2 = unitLength(pattern.direction2);

  std::vector<std::uint64_t> made;
  for (const auto& [slot, text] : expressions) {
    const PatternSlot& s = kPatternSlots[slot];
    // Each expression becomes an unnamed model parameter with the slot's dimension; a parse or
    // evaluation failure removes the parameters made so far and reports the slot's word.
    auto added = parameters.add(params::Parameter::model, "", s.dimension, text, "");
    if (core::isError(added)) {
      removeNewestFirst(parameters, made);
      return refused(prefix + s.word + ": " + dropQuotedName(core::errorOf(added).message));
    }
    pattern.*s.field = core::valueOf(added);
    made.push_back(core::valueOf(added));
  }

  // The refresh inside the edit makes the instances.
  feature(id)->patterns.push_back(std::move(pattern));
  // The callback leaves the sketch as it is and succeeds; only the refresh around it matters.
  auto edited = editSketch(id, [](sketch::Sketch&) -> core::Result<bool> { return true; });
  if (core::isError(edited)) {
    // The pattern comes off first, then the parameters it pointed to, newest first.
    feature(id)->patterns.pop_back();
    removeNewestFirst(parameters, made);
    return core::errorOf(edited);
  }
  return feature(id)->patterns.size() - 1;
}

core::Result<bool> Design::removeSketchPattern(FeatureId id, std::uint64_t index) {
  auto found = sketchFeatureOf(*this, id);
  if (core::isError(found)) return core::errorOf(found);
  const Feature& f = *core::valueOf(found);
  if (index >= f.patterns.size()) return refused(core::quoted(f.name) + " has no such pattern");
  // A copy, because the erase below would invalidate a reference; it supplies the instance
  // entities to delete and the record to put back on failure.
  const SketchPattern removed = f.patterns[index];
  const std::vector<std::uint64_t> own = removed.parameterIds();
  // Checked before anything changes, so a refusal leaves the design untouched.
  if (auto readers = readFromOutside(parameters, own))
    return refused(core::quoted(f.name) + ": the pattern's " + *readers + " and cannot be deleted");

  const auto at = static_cast<std::ptrdiff_t>(index);
  feature(id)->patterns.erase(feature(id)->patterns.begin() + at);
  // Entities that are already gone are skipped, and removal results are ignored.
  auto edited = editSketch(id, [&](sketch::Sketch& s) -> core::Result<bool> {
    for (const auto& instance : removed.made)
      for (std::uint64_t entity : instance)
        if (s.findEntity(entity)) (void)s.removeEntity(entity);
    return true;
  });
  if (core::isError(edited)) {
    // Put back at its old index; the parameters are still in place because they are only removed
    // after the edit succeeds.
    feature(id)->patterns.insert(feature(id)->patterns.begin() + at, removed);
    return edited;
  }
  // A parameter that another of the pattern's own reads goes in a later pass.
  for (bool struck = true; struck;) {
    // Each pass removes what it can; the loop stops after a pass that removes nothing, and the
    // method returns true either way.
    struck = false;
    for (std::uint64_t parameter : own)
      if (parameters.findById(parameter) && !core::isError(parameters.remove(parameter, {}))) struck = true;
  }
  return true;
}

}  // namespace torv::kest::model
