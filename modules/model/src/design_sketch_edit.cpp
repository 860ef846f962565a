/*
 * Applies edits to a stored sketch as one transaction. editSketch runs the caller's edit on a
 * copy, lending the design's id counter through CounterLease. It then drops patterns whose sources
 * are gone, pushes changed parameter values into driving dimensions, and finds the parameters the
 * edit orphans, refusing if anything outside them reads one. Patterns are refreshed and the sketch
 * solved until they settle, and new ids are checked against the design. Only when every step
 * succeeds is the copy stored, the feature marked not computed, projections trimmed and the
 * orphaned parameters deleted.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "design_internal.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::sketchSolveSettings;

using ParameterIds = std::vector<std::uint64_t>;

// Tolerance handed to profile building for the queries below.
constexpr double kEditProfileTolerance = 1e-6;
// Upper bound on the refresh-and-solve rounds after the first solve.
constexpr int kSettleRounds = 3;

// Points the sketch at the design's counter for as long as it lives, and
// clears the pointer however the scope is left: a sketch that is stored
// keeps no pointer to a counter it might outlive.
class CounterLease {
 public:
  CounterLease(sketch::Sketch& sketch, params::IdSource& ids) : sketch_(sketch) { sketch_.ids = &ids; }
  CounterLease(const CounterLease&) = delete;
  CounterLease& operator=(const CounterLease&) = delete;
  ~CounterLease() { sketch_.ids = nullptr; }

 private:
  sketch::Sketch& sketch_;
};

bool contains(const ParameterIds& ids, std::uint64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Keeps the list free of duplicates in first-seen order.
void noteOnce(ParameterIds& ids, std::uint64_t id) {
  if (!contains(ids, id)) ids.push_back(id);
}

// A driving dimension whose parameter now has another value.
struct StaleDimension {
  std::uint64_t constraint = 0;
  // Points into the parameter table, so it stays valid only while the table is unchanged.
  const params::Parameter* parameter = nullptr;
};

std::vector<StaleDimension> staleDimensions(const sketch::Sketch& sketch, const params::ParameterTable& table) {
  std::vector<StaleDimension> stale;
  for (const sketch::Constraint& c : sketch.constraints) {
    if (c.driven || c.parameter == 0) continue;
    const params::Parameter* p = table.findById(c.parameter);
    // NaN on either side counts as a change.
    if (p && !(c.value == p->value.value)) stale.push_back({c.id, p});
  }
  return stale;
}

// Drops the patterns whose sources are gone, with their instances; notes
// their parameters.
void dropOrphanPatterns(sketch::Sketch& sketch, std::vector<SketchPattern>& patterns, ParameterIds& orphaned) {
  for (auto it = patterns.begin(); it != patterns.end();) {
    // A pattern with no sources counts as whole, since all_of over an empty range is true.
    const bool whole = std::all_of(it->sources.begin(), it->sources.end(),
                                   [&](std::uint64_t id) { return sketch.findEntity(id) != nullptr; });
    if (whole) {
      ++it;
      continue;
    }
    // Instance entities already gone are skipped; the rest are removed from the sketch.
    for (const auto& instance : it->made)
      for (std::uint64_t id : instance)
        if (sketch.findEntity(id)) (void)sketch.removeEntity(id);
    for (std::uint64_t id : it->parameterIds()) noteOnce(orphaned, id);
    it = patterns.erase(it);
  }
}

bool refersTo(const sketch::Sketch& sketch, std::uint64_t parameter) {
  return std::any_of(sketch.constraints.begin(), sketch.constraints.end(),
                     [&](const sketch::Constraint& c) { return c.parameter == parameter; });
}

// The parameters of deleted dimensions, then those of dropped patterns.
ParameterIds parametersToDelete(const sketch::Sketch& before, const sketch::Sketch& after,
                                const ParameterIds& orphaned, const params::ParameterTable& table) {
  ParameterIds doomed;
  for (const sketch::Constraint& c : before.constraints)
    if (c.parameter != 0 && table.findById(c.parameter) && !refersTo(after, c.parameter)) noteOnce(doomed, c.parameter);
  for (std::uint64_t id : orphaned)
    if (table.findById(id)) noteOnce(doomed, id);
  return doomed;
}

std::optional<std::string> readOutside(const ParameterIds& doomed, const params::ParameterTable& table) {
  for (std::uint64_t id : doomed) {
    std::vector<std::string> readers;
    for (std::uint64_t reader : table.readersOf(id))
      if (!contains(doomed, reader)) readers.push_back(table.findById(reader)->name);
    if (readers.empty()) continue;
    std::string joined;
    for (const std::string& r : readers) joined += (joined.empty() ? "" : ", ") + r;
    // Only the first doomed parameter with outside readers is reported.
    return "the dimension " + table.findById(id)->name + " is read by " + joined + " and cannot be deleted";
  }
  return std::nullopt;
}

// Deletes in passes, so that a parameter read only by others that go goes
// after them; one that still cannot go stays.
void deleteParameters(ParameterIds doomed, params::ParameterTable& table) {
  // Stops after a pass removes nothing. Example: doomed [d1, d2] with d2 reading d1; pass one
  // fails on d1 and removes d2, pass two removes d1, and pass three finds the list empty.
  bool struck = true;
  while (struck) {
    struck = false;
    for (auto it = doomed.begin(); it != doomed.end();) {
      if (!table.findById(*it) || !core::isError(table.remove(*it, {}))) {
        it = doomed.erase(it);
        struck = true;
      } else {
        ++it;
      }
    }
  }
}

void keepMadeEntities(std::vector<SketchProjection>& projections, const sketch::Sketch& sketch) {
  for (SketchProjection& p : projections)
    std::erase_if(p.made, [&](std::uint64_t id) { return !sketch.findEntity(id); });
  // A projection left without any entity is dropped entirely.
  std::erase_if(projections, [](const SketchProjection& p) { return p.made.empty(); });
}

// The first entity or constraint new to the sketch whose id the design uses
// for something else.
std::optional<std::uint64_t> idInUse(const Design& design, const sketch::Sketch& before, const sketch::Sketch& after) {
  // ObjectKind::none marks an id the design does not use.
  for (const sketch::EntityRecord& e : after.entities)
    if (!before.findEntity(e.id) && design.kindOf(e.id) != ObjectKind::none) return e.id;
  for (const sketch::Constraint& c : after.constraints)
    if (!before.findConstraint(c.id) && design.kindOf(c.id) != ObjectKind::none) return c.id;
  return std::nullopt;
}

}  // namespace

core::Result<bool> Design::editSketch(FeatureId id, const SketchEdit& edit) {
  const Feature* f = feature(id);
  if (!f) return refused("no such feature");
  if (!f->sketch) return refused(core::quoted(f->name) + " is not a sketch");
  const std::string name = core::quoted(f->name);
  // Holds the original alive so it can be compared with the edited copy after the edit.
  const std::shared_ptr<const sketch::Sketch> stored = f->sketch;
  std::vector<SketchPattern> patterns = f->patterns;

  sketch::Sketch edited = *stored;
  // The lease ends when the lambda returns, so the counter pointer is cleared before any check
  // below, even when the edit fails.
  core::Result<bool> ran = [&] {
    CounterLease lease(edited, ids);
    return edit(edited);
  }();
  if (core::isError(ran)) return refused(name + ": " + core::errorOf(ran).message);

  ParameterIds orphaned;
  dropOrphanPatterns(edited, patterns, orphaned);
  // Dimensions the edit kept take their parameter's current value; a value the sketch rejects
  // refuses the whole edit.
  for (const StaleDimension& d : staleDimensions(edited, parameters)) {
    auto set = edited.setDimensionValue(d.constraint, d.parameter->value.value);
    if (core::isError(set)) return refused(name + ": " + d.parameter->name + ": " + core::errorOf(set).message);
  }
  // Compares the stored sketch with the edited one after orphan patterns were dropped.
  const ParameterIds doomed = parametersToDelete(*stored, edited, orphaned, parameters);
  if (auto objection = readOutside(doomed, parameters)) return refused(name + ": " + *objection);

  // Instances take the design's next ids; they are not entered as kinds.
  const std::function<std::uint64_t()> nextId = [this] { return ids.nextId(); };
  auto refresh = [&]() -> core::Result<bool> {
    // With no patterns, refresh returns false, which also ends the settle loop.
    if (patterns.empty()) return false;
    auto changed = refreshPatterns(edited, patterns, parameters, nextId);
    if (core::isError(changed)) return refused(name + ": " + core::errorOf(changed).message);
    return changed;
  };
  auto solve = [&]() -> std::optional<core::Error> {
    sketch::SolveReport report = sketch::solve(edited, sketchSolveSettings());
    if (!report.solved) return refused(name + ": " + report.message);
    return std::nullopt;
  };
  if (auto first = refresh(); core::isError(first)) return core::errorOf(first);
  if (!edited.constraints.empty())
    if (auto failure = solve()) return *failure;
  // Further rounds run only while a refresh reports a change. After the last round the solve still
  // runs, with no further refresh.
  for (int round = 0; round < kSettleRounds; ++round) {
    auto changed = refresh();
    if (core::isError(changed)) return core::errorOf(changed);
    if (!core::valueOf(changed) || edited.constraints.empty()) break;
    if (auto failure = solve()) return *failure;
  }
  // Checked on the final sketch, after pattern refreshes have added their instances.
  if (auto used = idInUse(*this, *stored, edited)) return refused(name + ": id " + std::to_string(*used) + " is in use");

  // The feature is looked up again before writing; if it is missing, the edit is refused.
  Feature* target = feature(id);
  if (!target) return refused("no such feature");
  target->sketch = std::make_shared<const sketch::Sketch>(std::move(edited));
  target->health = FeatureHealth::notComputed;
  target->message.clear();
  target->patterns = std::move(patterns);
  keepMadeEntities(target->projections, *target->sketch);
  // Deleted last, after the new sketch is stored; parameters that still cannot go stay in the
  // table.
  deleteParameters(doomed, parameters);
  return true;
}

core::Result<sketch::Freedom> Design::sketchFreedom(FeatureId id) const {
  const Feature* f = feature(id);
  if (!f) return refused("no such feature");
  if (!f->sketch) return refused(core::quoted(f->name) + " is not a sketch");
  return sketch::analyseFreedom(*f->sketch);
}

core::Result<sketch::Profiles> Design::sketchProfiles(FeatureId id) const {
  const Feature* f = feature(id);
  if (!f) return refused("no such feature");
  if (!f->sketch) return refused(core::quoted(f->name) + " is not a sketch");
  return sketch::buildProfiles(*f->sketch, kEditProfileTolerance);
}

core::Result<ProfileRef> Design::profileRefOf(FeatureId id, std::size_t number) const {
  auto profiles = sketchProfiles(id);
  if (core::isError(profiles)) return core::errorOf(profiles);
  const std::vector<sketch::Region>& regions = core::valueOf(profiles).regions;
  // number counts from zero, while the message counts from one. Example: two regions and number 2
  // give "has 2 profiles: there is no number 3".
  if (number >= regions.size())
    return refused(core::quoted(feature(id)->name) + " has " + std::to_string(regions.size()) +
                   " profiles: there is no number " + std::to_string(number + 1));
  return ProfileRef{id, regions[number].key()};
}

core::Result<sketch::SolveReport> Design::sketchSolveReport(FeatureId id) const {
  const Feature* f = feature(id);
  if (!f) return refused("no such feature");
  if (!f->sketch) return refused(core::quoted(f->name) + " is not a sketch");
  sketch::Sketch copy = *f->sketch;
  // Current parameter values are applied to a copy first. A value the sketch rejects yields a
  // failing report naming that constraint instead of a solve.
  for (const StaleDimension& d : staleDimensions(copy, parameters)) {
    if (!core::isError(copy.setDimensionValue(d.constraint, d.parameter->value.value))) continue;
    sketch::SolveReport failed;
    failed.message = "The constraints cannot all be met at once.";
    failed.unsolved = {d.constraint};
    return failed;
  }
  return sketch::solve(copy, sketchSolveSettings());
}

}  // namespace torv::kest::model
