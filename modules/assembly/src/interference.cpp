/*
 * Finds overlapping bodies among the visible placed occurrences. A bounding-box test filters the
 * pairs, then a boolean intersection measures the shared volume. `interferenceCandidates` places
 * each body once. `interference` tests each unordered pair and counts any geometry failures.
 * `contactSetTouches` reuses it to ask whether different contact-set members overlap, and
 * `makeInterferenceBodies` stores kept overlap shapes as bodies of a new component under the root.
 */
#include "torv/assembly/interference.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "torv/core/error.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::assembly {
namespace {

// Within 1e-9 counts as touching, so touching boxes still get the boolean.
bool apart(const math::Bounds3& a, const math::Bounds3& b) {
  // A pair is apart only when it is separated by more than 1e-9 along some axis.
  constexpr double gap = 1e-9;
  return a.min.x > b.max.x + gap || b.min.x > a.max.x + gap || a.min.y > b.max.y + gap ||
         b.min.y > a.max.y + gap || a.min.z > b.max.z + gap || b.min.z > a.max.z + gap;
}

// Collects each body that carries a cosmetic mark of kind 0. These bodies are flagged `threaded`
// on their candidates.
std::set<model::BodyId> threadedBodies(const model::Design& design) {
  std::set<model::BodyId> threaded;
  for (const model::Cosmetic& mark : design.allCosmetics()) {
    if (mark.kind == 0) threaded.insert(mark.body);
  }
  return threaded;
}

// The first recorded path equal to `path` gives its contact member; 0 for none.
model::OccurrenceId memberOf(const std::vector<OccurrencePath>& paths,
                             const std::vector<model::OccurrenceId>& members, const OccurrencePath& path) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] == path) return members[i];
  }
  return {};
}

}  // namespace

std::vector<InterferenceCandidate> interferenceCandidates(const model::Design& design,
                                                          const std::vector<OccurrencePath>& filter) {
  const std::set<model::BodyId> threaded = threadedBodies(design);
  std::vector<InterferenceCandidate> candidates;
  for (const model::PlacedOccurrence& placed : design.placedOccurrences()) {
    if (!placed.visible) continue;
    // An empty filter takes every visible placed occurrence; otherwise a path must match a filter
    // entry exactly.
    if (!filter.empty() && std::find(filter.begin(), filter.end(), placed.path) == filter.end()) continue;
    std::string suffix;
    if (!placed.path.empty()) {
      const model::Occurrence* last = design.findOccurrence(placed.path.back());
      // The label gets the name of the innermost occurrence, or empty parentheses if that
      // occurrence is not found. A body at the top level, with an empty path, gets no suffix.
      suffix = " (" + (last ? last->name : std::string()) + ")";
    }
    for (const model::BodyId id : design.bodiesAt(placed)) {
      const model::DesignBody* body = design.findBody(id);
      if (!body || body->shape.isEmpty() || !body->visible) continue;
      auto moved = body->shape.transformed(placed.transform);
      // A body whose transform fails is left out without any count.
      if (core::isError(moved)) continue;
      InterferenceCandidate candidate;
      candidate.path = placed.path;
      candidate.body = id;
      candidate.placed = core::valueOf(std::move(moved));
      candidate.bounds = candidate.placed.bounds();
      candidate.threaded = threaded.count(id) > 0;
      candidate.label = body->name + suffix;
      candidates.push_back(std::move(candidate));
    }
  }
  return candidates;
}

std::vector<Clash> interference(const model::Design& design, const InterferenceOptions& options,
                                std::size_t* unmeasured) {
  const std::vector<InterferenceCandidate> candidates = interferenceCandidates(design, options.occurrences);
  std::vector<Clash> clashes;
  std::size_t failed = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // Starting at i + 1 tests each unordered pair once and never a body against itself.
    for (std::size_t j = i + 1; j < candidates.size(); ++j) {
      const InterferenceCandidate& a = candidates[i];
      const InterferenceCandidate& b = candidates[j];
      // The cheap box test keeps the booleans to the pairs that may overlap.
      if (apart(a.bounds, b.bounds)) continue;
      // Pairs are skipped only when both bodies are threaded; one threaded body is still tested.
      if (options.skipThreads && a.threaded && b.threaded) continue;
      auto common = geom::intersect({a.placed, b.placed}, {});
      if (core::isError(common)) {
        ++failed;
        continue;
      }
      geom::Body shared = std::move(core::valueOf(common).body);
      if (shared.isEmpty()) continue;
      const auto mass = geom::massProperties(shared);
      // A failed volume is counted as unmeasured and then taken as 0. It is therefore dropped
      // unless `minVolume` is 0 or below.
      if (core::isError(mass)) ++failed;
      const double volume = core::isError(mass) ? 0.0 : core::valueOf(mass).volume;
      if (volume < options.minVolume) continue;
      Clash clash{a.path, b.path, a.body, b.body, volume, {}, a.label + " and " + b.label};
      if (options.keepBodies) clash.body = std::move(shared);
      clashes.push_back(std::move(clash));
    }
  }
  // The pointer is optional; null skips the count.
  if (unmeasured) *unmeasured = failed;
  return clashes;
}

bool contactSetTouches(const model::Design& design) {
  if (design.contactSet.size() < 2) return false;
  std::vector<OccurrencePath> paths;
  std::vector<model::OccurrenceId> members;
  for (const model::PlacedOccurrence& placed : design.placedOccurrences()) {
    // Each placed occurrence is tied to the first member found along its path, starting from the
    // outermost. For example, with member A, paths A/C and A/D both map to A.
    for (const model::OccurrenceId id : placed.path) {
      if (std::find(design.contactSet.begin(), design.contactSet.end(), id) == design.contactSet.end()) continue;
      paths.push_back(placed.path);
      members.push_back(id);
      break;
    }
  }
  if (paths.empty()) return false;
  InterferenceOptions options;
  options.skipThreads = true;
  options.occurrences = paths;
  // Overlaps smaller than 1e-6 are ignored, and so are pairs of threaded bodies.
  options.minVolume = 1e-6;
  options.keepBodies = false;
  for (const Clash& clash : interference(design, options)) {
    if (memberOf(paths, members, clash.a_occurrence) != memberOf(paths, members, clash.b_occurrence)) return true;
  }
  // Clashes inside one member (two parts of one sub-assembly) do not count.
  return false;
}

core::Result<model::OccurrenceId> makeInterferenceBodies(model::Design& design, const std::vector<Clash>& clashes) {
  if (clashes.empty()) return core::refused("there is no interference to make bodies of");
  // The new component is added under the root before any body is made. If a later body fails, its
  // error is returned and the component stays in the design.
  const auto added = design.addComponent(design.root, "Interference", {});
  if (core::isError(added)) return core::errorOf(added);
  const model::OccurrenceId occurrence = core::valueOf(added);
  const model::ComponentId component = design.findOccurrence(occurrence)->component;
  for (std::size_t i = 0; i < clashes.size(); ++i) {
    const geom::Body& shape = clashes[i].body;
    if (shape.isEmpty()) continue;
    // Names follow the clash's position in the list, so clashes without a kept body leave gaps in
    // the numbering. If no clash kept a body, the new component has none.
    const auto body = design.addBody(component, shape, "Interference" + core::integerText(std::int64_t(i + 1)));
    if (core::isError(body)) return core::errorOf(body);
  }
  return occurrence;
}

}  // namespace torv::kest::assembly
