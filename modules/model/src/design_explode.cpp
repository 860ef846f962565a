/*
 * Exploded views are lists of steps, each moving one occurrence and optionally drawing a trail;
 * addExplodeStep accepts a step only for an occurrence inside the view's component and a finite,
 * non-zero move. explodedPlacements rebuilds every placed occurrence's transform along its path,
 * adding the summed moves of each occurrence on the way, and explosionTrails pairs those with the
 * normal placements by index to draw a segment for each trailed occurrence. Positions keep joint
 * values as text once each value names a free value of a joint of the component and parses as a
 * length or an angle. Views and positions take ids of the assemblyRelation kind, and deleting
 * either releases its id.
 */
#include <algorithm>
#include <array>

#include "torv/model/design.hpp"
#include "torv/params/literal.hpp"

// Exploded views and stored positions. A view only computes shown
// placements; a position only keeps values as typed. Neither changes where
// anything stands.
namespace torv::kest::model {
namespace {

using core::refused;

// Moves shorter than this are refused as doing nothing.
constexpr double kLeastMove = 1e-12;
// Trails shorter than this are left out of explosionTrails.
constexpr double kLeastTrail = 1e-9;

ExplodedView* viewWithId(std::vector<ExplodedView>& views, std::uint64_t id) {
  for (ExplodedView& v : views)
    if (v.id == id) return &v;
  return nullptr;
}

// Tries stem1, stem2, ... and returns the first name no record has; with Explosion1 and Explosion2
// taken it returns Explosion3. Names are compared over all records, whatever their component.
template <class Record>
std::string freeNameAmong(const std::vector<Record>& records, std::string_view stem) {
  for (int n = 1;; ++n) {
    std::string candidate = std::string(stem) + std::to_string(n);
    if (std::none_of(records.begin(), records.end(), [&](const Record& r) { return r.name == candidate; }))
      return candidate;
  }
}

// Up from the component the occurrence is placed in, through the first
// occurrence of each component, until the view's component or the root. A
// component never contains itself, so the walk is bounded by the number of
// components; the bound also ends it on a damaged assembly.
bool liesInside(const Design& d, const Occurrence& o, ComponentId outer) {
  // Starts at the parent, so an occurrence placed directly in the view's component counts as
  // inside it.
  ComponentId at = o.parent;
  for (std::size_t steps = 0; steps <= d.components.size(); ++steps) {
    if (at == outer) return true;
    // Reaching the root without meeting outer means the occurrence is not inside it; outer being
    // the root itself is caught by the test above first.
    if (!d.findComponent(at) || at == d.root) return false;
    // Only the first occurrence of each component is followed, so for a component placed more than
    // once the walk goes up through that first placement alone.
    auto first = std::find_if(d.occurrences.begin(), d.occurrences.end(),
                              [&](const Occurrence& q) { return q.component == at; });
    if (first == d.occurrences.end()) return false;
    at = first->parent;
  }
  return false;
}

// "1" for index 0; the text stays right for the largest index too.
std::string stepNumber(std::size_t index) {
  // Adds one to the decimal text instead of to the number, so the largest index cannot overflow;
  // 199 becomes "200".
  std::string text = std::to_string(index);
  for (std::size_t k = text.size(); k-- > 0;) {
    if (text[k] != '9') {
      ++text[k];
      return text;
    }
    text[k] = '0';
  }
  // Reached only when every digit was 9: 999 has become "000" and returns "1000".
  return "1" + text;
}

// Sums every step of the occurrence, so steps of (10, 0, 0) and (0, 5, 0) give (10, 5, 0) whatever
// their order.
math::Vector3 movesOf(const ExplodedView& v, OccurrenceId o) {
  math::Vector3 sum;
  for (const ExplodeStep& s : v.steps)
    if (s.occurrence == o) sum = sum + s.move;
  return sum;
}

// An empty head matches every path.
bool startsWith(const std::vector<OccurrenceId>& path, const std::vector<OccurrenceId>& head) {
  return path.size() >= head.size() && std::equal(head.begin(), head.end(), path.begin());
}

// The box of the bodies at `c` and everything placed inside it, in c's own
// coordinates.
math::Bounds3 boxInside(const Design& d, const std::vector<PlacedOccurrence>& placed, const PlacedOccurrence& c) {
  math::Bounds3 box;
  // The inverse maps design coordinates into c's, so intoC * i.transform below maps each
  // occurrence's own coordinates into c's.
  const math::Matrix4 intoC = math::inverse(c.transform);
  for (const PlacedOccurrence& i : placed) {
    // The prefix test takes c itself and every occurrence below it.
    if (!startsWith(i.path, c.path)) continue;
    const Component* component = d.findComponent(i.component);
    if (!component) continue;
    const math::Matrix4 toC = intoC * i.transform;
    for (BodyId b : component->bodies) {
      const DesignBody* body = d.findBody(b);
      if (!body || body->shape.isEmpty()) continue;
      const math::Bounds3 own = body->shape.bounds();
      if (own.isEmpty()) continue;
      // Each of the 8 corners of a body's box is mapped into c's coordinates; bit 1 picks max x,
      // bit 2 max y and bit 4 max z, so corner 5 is (max.x, min.y, max.z). The result is a box in
      // c's axes around the turned boxes, not a tight one.
      for (int corner = 0; corner < 8; ++corner)
        box.add(toC.transformPoint({corner & 1 ? own.max.x : own.min.x, corner & 2 ? own.max.y : own.min.y,
                                    corner & 4 ? own.max.z : own.min.z}));
    }
  }
  return box;
}

}  // namespace

core::Result<std::uint64_t> Design::addExplodedView(ComponentId component, std::string_view name) {
  if (!findComponent(component)) return refused("Exploded view: no such component");
  ExplodedView v;
  // An empty name becomes the first free "ExplosionN"; a given name is kept even if another view
  // has it.
  v.name = name.empty() ? freeNameAmong(explodedViews, "Explosion") : std::string(name);
  v.id = allocateId(ObjectKind::assemblyRelation);
  v.component = component;
  explodedViews.push_back(std::move(v));
  return explodedViews.back().id;
}

core::Result<bool> Design::addExplodeStep(std::uint64_t view, OccurrenceId occurrence, math::Vector3 move, bool trail) {
  ExplodedView* v = viewWithId(explodedViews, view);
  if (!v) return refused("no such exploded view");
  const std::string named = core::quoted(v->name);
  const Occurrence* o = findOccurrence(occurrence);
  if (!o) return refused(named + ": no such occurrence");
  if (!liesInside(*this, *o, v->component)) {
    const Component* c = findComponent(v->component);
    // If the view's component is gone its name is quoted as empty.
    return refused(named + ": " + core::quoted(o->name) + " is not in " + core::quoted(c ? c->name : std::string()));
  }
  if (!math::isFinite(move)) return refused(named + ": a move must be numbers");
  if (move.length() < kLeastMove) return refused(named + ": a move of nothing explodes nothing");
  v->steps.push_back(ExplodeStep{occurrence, move, trail});
  return true;
}

core::Result<bool> Design::removeExplodeStep(std::uint64_t view, std::size_t index) {
  ExplodedView* v = viewWithId(explodedViews, view);
  if (!v) return refused("no such exploded view");
  // The message counts steps from one, so index 2 is reported as step 3.
  if (index >= v->steps.size()) return refused(core::quoted(v->name) + " has no step " + stepNumber(index));
  v->steps.erase(v->steps.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

core::Result<bool> Design::deleteExplodedView(std::uint64_t view) {
  auto at =
      std::find_if(explodedViews.begin(), explodedViews.end(), [&](const ExplodedView& v) { return v.id == view; });
  if (at == explodedViews.end()) return refused("no such exploded view");
  explodedViews.erase(at);
  forgetId(view);
  return true;
}

const ExplodedView* Design::explodedView(std::uint64_t view) const {
  for (const ExplodedView& v : explodedViews)
    if (v.id == view) return &v;
  return nullptr;
}

// Each move applies in the coordinates of the component its occurrence is
// placed in, so it carries everything inside that occurrence along.
std::vector<PlacedOccurrence> Design::explodedPlacements(std::uint64_t view) const {
  // Without the view or with no steps the unmoved placements come back, in the same order
  // placedOccurrences gives.
  std::vector<PlacedOccurrence> placed = placedOccurrences();
  const ExplodedView* v = explodedView(view);
  if (!v || v->steps.empty()) return placed;
  for (PlacedOccurrence& entry : placed) {
    math::Matrix4 world;
    OccurrenceId holder;
    for (OccurrenceId o : entry.path) {
      // Along the path from the top, each occurrence's summed moves are applied in its holder's
      // coordinates before its own placement in that holder, so everything below a moved
      // occurrence goes with it. For path [A, B] with A moved by (10, 0, 0), both A and B come out
      // 10 further along A's holder's x axis. holder starts empty for the first occurrence.
      world = world * math::Matrix4::translation(movesOf(*v, o)) * placementOf(holder, o);
      holder = o;
    }
    entry.transform = world;
  }
  return placed;
}

std::vector<ExplosionTrail> Design::explosionTrails(std::uint64_t view) const {
  std::vector<ExplosionTrail> trails;
  const ExplodedView* v = explodedView(view);
  if (!v) return trails;
  const std::vector<PlacedOccurrence> normal = placedOccurrences();
  const std::vector<PlacedOccurrence> shown = explodedPlacements(view);
  auto trailed = [&](OccurrenceId o) {
    return std::any_of(v->steps.begin(), v->steps.end(),
                       [&](const ExplodeStep& s) { return s.trail && s.occurrence == o; });
  };
  // Entries are paired by index, since both lists come from placedOccurrences in the same order.
  for (std::size_t k = 0; k < normal.size() && k < shown.size(); ++k) {
    const PlacedOccurrence& c = normal[k];
    // Only entries whose last occurrence has a step with a trail count; an entry with an empty
    // path is skipped.
    if (c.path.empty() || !trailed(c.path.back())) continue;
    const math::Bounds3 box = boxInside(*this, normal, c);
    // With no bodies inside, the trail starts from the origin of the occurrence's own coordinates.
    const math::Vector3 centre = box.isEmpty() ? math::Vector3{} : box.centre();
    // The same point in the occurrence's coordinates, mapped by the normal and the exploded
    // transforms, gives the two ends of the trail.
    const ExplosionTrail trail{c.transform.transformPoint(centre), shown[k].transform.transformPoint(centre)};
    if ((trail.to - trail.from).length() > kLeastTrail) trails.push_back(trail);
  }
  return trails;
}

core::Result<std::uint64_t> Design::addPosition(ComponentId component, std::string_view name,
                                                std::vector<PositionValue> values) {
  const Component* c = findComponent(component);
  if (!c) return refused("Position: no such component");
  // An empty name becomes the first "PositionN" unused by any position; the duplicate test below
  // only looks at positions of the same component.
  const std::string chosen = name.empty() ? freeNameAmong(positions, "Position") : std::string(name);
  for (const Position& p : positions)
    if (p.component == component && p.name == chosen)
      return refused("Position: " + core::quoted(c->name) + " has a position called " + core::quoted(chosen) +
                     " already");
  const std::string named = "Position " + core::quoted(chosen) + ": ";
  for (const PositionValue& value : values) {
    const Joint* j = joint(value.joint);
    // Every value must belong to an existing joint of this very component.
    if (!j || j->component != component) return refused(named + "its values are of joints of " + core::quoted(c->name));
    const auto keys = jointValueNames(j->type);
    // The key must be one of the values the joint's type leaves free.
    if (std::find(keys.begin(), keys.end(), value.key) == keys.end())
      return refused(named + core::quoted(j->name) + " (" + std::string(jointTypeLabel(j->type)) + ") leaves no " +
                     value.key + " free");
    // The key "angle" is parsed as an angle and any other key as a length, in the design's units;
    // the parsed value is only checked, and the text is what is stored.
    const bool angle = value.key == "angle";
    auto read = params::parseQuantity(value.value, angle ? params::kAngle : params::kLength, parameters.units());
    if (core::isError(read))
      return refused(named + core::quoted(value.value) + " is not " + (angle ? "an angle" : "a length") + " for " +
                     j->name + "'s " + value.key);
  }
  Position p;
  // The id is taken only after all checks, so a refused call uses none.
  p.id = allocateId(ObjectKind::assemblyRelation);
  p.name = chosen;
  p.component = component;
  p.values = std::move(values);
  positions.push_back(std::move(p));
  return positions.back().id;
}

const Position* Design::findPosition(std::uint64_t id) const {
  for (const Position& p : positions)
    if (p.id == id) return &p;
  return nullptr;
}

core::Result<bool> Design::deletePosition(std::uint64_t id) {
  auto at = std::find_if(positions.begin(), positions.end(), [&](const Position& p) { return p.id == id; });
  if (at == positions.end()) return refused("no such position");
  positions.erase(at);
  forgetId(id);
  return true;
}

}  // namespace torv::kest::model
