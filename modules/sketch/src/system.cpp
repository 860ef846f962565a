/*
 * Flattens a sketch's geometry into one vector of numbers and records where each entity's numbers
 * sit, which of them are held, and the decisions taken once from the starting shape. The
 * constructor works in a fixed order. It lays out the slots first, then checks that every
 * constraint names real entities and points, then holds fixes and reference entities and copies
 * the starting values. Only for a sound sketch does it go on to read smooth scales, fix targets,
 * dimension signs and tangent cases from those values. Lookups go from id to position (a table or
 * a hash map), then to slot and record; `variableOf` turns a slot index into a dual number.
 */
#include "system.hpp"

#include "constraint_refs.hpp"

#include <algorithm>
#include <cassert>
#include <type_traits>

namespace torv::kest::sketch {

namespace {

using numeric::Dual;

// One visitor built from several lambdas; `std::visit` calls the one whose parameter matches the
// held alternative.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The per-kind order written here is the variable numbering used everywhere else. For example, a
// line gives start.x, start.y, end.x, end.y, so its end point is at offset 2. The number appended
// must equal `variableCount`.
void appendNumbers(const Entity& geometry, std::vector<double>& out) {
  std::visit(Overloaded{
                 [&](const Point& g) { out.insert(out.end(), {g.at.x, g.at.y}); },
                 [&](const Line& g) { out.insert(out.end(), {g.start.x, g.start.y, g.end.x, g.end.y}); },
                 [&](const Circle& g) { out.insert(out.end(), {g.center.x, g.center.y, g.radius}); },
                 [&](const Arc& g) {
                   out.insert(out.end(), {g.center.x, g.center.y, g.radius, g.start, g.end});
                 },
                 [&](const Ellipse& g) {
                   out.insert(out.end(), {g.center.x, g.center.y, g.radius_x, g.radius_y, g.rotation});
                 },
                 [&](const EllipticalArc& g) {
                   out.insert(out.end(), {g.center.x, g.center.y, g.radius_x, g.radius_y, g.rotation,
                                          g.start, g.end});
                 },
                 [&](const Spline& g) {
                   // Control point j lands at offsets 2j and 2j + 1.
                   for (const auto& p : g.points) out.insert(out.end(), {p.x, p.y});
                 },
             },
             geometry);
}

}  // namespace

std::int32_t variableCount(const Entity& geometry) noexcept {
  // Indexed by the variant's alternative index, so the table must stay in step with Entity's
  // alternative order and with `appendNumbers`. Splines are answered before the table is read
  // because their count grows with their points: 3 points give 6.
  static constexpr std::int32_t counts[] = {2, 4, 3, 5, 5, 7};
  if (const auto* s = std::get_if<Spline>(&geometry)) return 2 * static_cast<std::int32_t>(s->points.size());
  return counts[geometry.index()];
}

// A point's own pair, or a circle's centre, starts at 0. A line's end starts at 2 and its other
// points at 0. Arcs and ellipses store only their centre as a pair, so every other point of theirs
// is computed and yields none.
std::optional<std::int32_t> pointOffset(const Entity& geometry, const PointRef& ref) noexcept {
  switch (sketch::kindOf(geometry)) {
    case EntityKind::point:
    case EntityKind::circle: return 0;
    case EntityKind::line: return ref.role == PointRole::end ? 2 : 0;
    case EntityKind::arc:
    case EntityKind::ellipse:
    case EntityKind::ellipticalArc:
      if (ref.role == PointRole::center) return 0;
      return std::nullopt;
    // Splines leave the switch for the index arithmetic below. For 4 points the end is at 2 × 3 =
    // 6, and node i is at 2i.
    case EntityKind::spline: break;
  }
  const auto n = static_cast<std::int32_t>(std::get<Spline>(geometry).points.size());
  if (ref.role == PointRole::start) return 0;
  if (ref.role == PointRole::end) return 2 * (n - 1);
  return 2 * ref.index;
}

// The decisions of the later steps read the variables, so the order of the
// steps matters: the layout and what is held (fixes and references) first,
// then everything measured from the starting geometry.
System::System(const Sketch& s, bool fixesAsEquations) : sketch(&s) {
  // Everything after this indexes `slots_` and `values`, so the layout must exist first.
  layOutVariables();
  // `holdFixes` dereferences slots without checking them, so it runs only when every reference has
  // been found.
  fault = missingReference();
  if (fault.empty()) holdFixes(fixesAsEquations);
  // A reference entity has every variable held. This replaces any partial vector that a fix on it
  // has already set up.
  for (const auto& slot : slots_) {
    if (!slot.record->reference) continue;
    held[slot.record->id].assign(static_cast<std::size_t>(slot.count), true);
    std::fill_n(heldVariables_.begin() + slot.first, slot.count, char{1});
  }
  startValues = values;
  // Every step below reads what the constraints name.
  if (!fault.empty()) return;
  for (const auto& c : s.constraints) {
    if (c.kind == ConstraintKind::smooth) {
      // The first point's entity length, floored at 0.001 so the scale is never zero or negative.
      smoothScales[c.id] = std::max(s.length(c.points.at(0).entity), 0.001);
    }
  }
  // Equation fixes target the starting value of their variable, found at the entity's first index
  // plus the fix's offset.
  for (auto& f : fixVariables) f.target = values[static_cast<std::size_t>(firstVariable.at(f.entity) + f.variable)];
  // Signs and tangent cases are measured from the starting values, before any solve moves them.
  decideSigns();
  for (const auto& c : s.constraints) {
    if (c.kind == ConstraintKind::tangent && c.entities.size() == 2) decideTangent(c);
  }
}

// The edits check every constraint against the sketch, but the lists are
// public: a constraint naming something the sketch does not hold would make
// the equations read outside the variables. Found here with the System's own
// slots (no sketch lookup), and told in the constraint check's words.
std::string System::missingReference() const {
  for (const auto& c : sketch->constraints) {
    const std::string label(constraintLabel(c.kind));
    for (const auto& p : c.points) {
      const Slot* at = slot(p.entity);
      // Looked up through the System's own slots, so the equations later index only entities that
      // have variables.
      if (!at) return label + ": the sketch has no such entity";
      if (!detail::pointOn(at->record->geometry, p.role, p.index)) {
        return label + ": " + core::errorOf(sketch->pointPosition(p)).message;
      }
    }
    for (const auto e : c.entities) {
      if (!slot(e)) return label + ": the sketch has no such entity";
    }
  }
  return {};
}

// The `hold` helper creates an entity's held vector lazily, sized to the slot's count and all
// false, then marks one variable. It also sets the flat per-variable flag that `variableOf` reads.
void System::holdFixes(bool fixesAsEquations) {
  auto hold = [this](std::uint64_t id, std::int32_t k) {
    const Slot& at = *slot(id);
    auto& h = held[id];
    if (h.empty()) h.assign(static_cast<std::size_t>(at.count), false);
    h[static_cast<std::size_t>(k)] = true;
    heldVariables_[static_cast<std::size_t>(at.first + k)] = 1;
  };
  for (const auto& c : sketch->constraints) {
    if (c.kind != ConstraintKind::fix) continue;
    // A fix with no entities fixes a single point, the first of `points`.
    if (c.entities.empty()) {
      const PointRef& ref = c.points.at(0);
      const auto offset = pointOffset(entity(ref.entity)->geometry, ref);
      // A computed point, such as an arc end, has no variable pair to hold. It is kept with its
      // current position for its own residuals.
      if (!offset) {
        const auto at = core::valueOf(sketch->pointPosition(ref));
        fixPoints.push_back({c.id, ref, at.x, at.y});
      } else if (fixesAsEquations) {
        // The targets stay 0 here and are filled from the starting values in the constructor.
        fixVariables.push_back({c.id, ref.entity, *offset, 0.0});
        fixVariables.push_back({c.id, ref.entity, *offset + 1, 0.0});
      } else {
        hold(ref.entity, *offset);
        hold(ref.entity, *offset + 1);
      }
      continue;
    }
    // A whole-entity fix covers every variable of its first entity.
    const std::uint64_t id = c.entities.front();
    const std::int32_t count = variableCount(entity(id)->geometry);
    for (std::int32_t k = 0; k < count; ++k) {
      if (fixesAsEquations) {
        fixVariables.push_back({c.id, id, k, 0.0});
      } else {
        hold(id, k);
      }
    }
  }
}

// Ids up to this many per entity (plus a margin) are looked up in a table.
constexpr std::uint64_t kTableIdsPerEntity = 8;
constexpr std::uint64_t kTableMargin = 1024;

// An entity id that occurs twice keeps its first slot, as a map would.
void System::layOutVariables() {
  const auto& records = sketch->entities;
  slots_.reserve(records.size());
  firstVariable.reserve(records.size());
  std::uint64_t largest = 0;
  for (const auto& e : records) {
    // `emplace` leaves an existing key alone, so a repeated id keeps its first index.
    firstVariable.emplace(e.id, static_cast<std::int32_t>(values.size()));
    // The slot points into the sketch's entity list, which is why the sketch must stay unchanged.
    slots_.push_back({&e, static_cast<std::int32_t>(values.size()), variableCount(e.geometry)});
    appendNumbers(e.geometry, values);
    if (const auto* spline = std::get_if<Spline>(&e.geometry)) splineBases.emplace(e.id, splineBasis(*spline));
    largest = std::max(largest, e.id);
  }
  heldVariables_.assign(values.size(), 0);
  // For example, 100 entities give a table for any largest id up to 1823, with 1824 entries; a
  // largest id of 5000 uses the map instead.
  const bool table = largest < kTableIdsPerEntity * records.size() + kTableMargin;
  if (table) slotById_.assign(static_cast<std::size_t>(largest) + 1, -1);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto position = static_cast<std::int32_t>(i);
    if (!table) {
      slotByLargeId_.emplace(records[i].id, position);
    } else if (slotById_[records[i].id] < 0) {
      slotById_[records[i].id] = position;
    }
  }
}

void System::decideSigns() {
  for (const auto& c : sketch->constraints) {
    // A starting measurement below zero gives -1; zero or above gives 1.
    if (isDimension(c.kind)) branches[c.id] = measure(c).value < 0 ? -1 : 1;
  }
}

std::int32_t System::position(std::uint64_t id) const {
  // A non-empty table means table mode; an id past its end is unknown.
  if (!slotById_.empty()) return id < slotById_.size() ? slotById_[id] : -1;
  const auto it = slotByLargeId_.find(id);
  return it == slotByLargeId_.end() ? -1 : it->second;
}

const System::Slot* System::slot(std::uint64_t id) const {
  const std::int32_t at = position(id);
  return at < 0 ? nullptr : &slots_[static_cast<std::size_t>(at)];
}

const EntityRecord* System::entity(std::uint64_t id) const {
  const Slot* at = slot(id);
  return at ? at->record : nullptr;
}

bool System::isHeld(std::uint64_t id, std::int32_t k) const {
  const Slot* at = slot(id);
  // An unknown id or an out-of-range k answers false rather than reading another entity's flag.
  if (!at || k < 0 || k >= at->count) return false;
  return heldVariables_[static_cast<std::size_t>(at->first + k)] != 0;
}

Dual System::variableOf(const Slot& at, std::int32_t k) const {
  const std::int32_t index = at.first + k;
  const double value = values[static_cast<std::size_t>(index)];
  // A held variable becomes a constant with no partials. Otherwise its partial is keyed by its
  // index in `values`, so derivatives from different entities never collide.
  if (k >= 0 && k < at.count && heldVariables_[static_cast<std::size_t>(index)] != 0) return Dual(value);
  return Dual::variable(value, index);
}

Dual System::variable(std::uint64_t id, std::int32_t k) const {
  // Constraints are validated against the sketch when they are added, so an
  // unknown entity here is a broken invariant of the caller.
  const Slot* at = slot(id);
  assert(at != nullptr);
  return variableOf(*at, k);
}

numeric::DualPoint System::centre(std::uint64_t id) const { return {variable(id, 0), variable(id, 1)}; }

EntityKind System::kindOf(std::uint64_t id) const { return sketch::kindOf(entity(id)->geometry); }

std::int32_t System::branch(std::uint64_t constraint) const {
  const auto it = branches.find(constraint);
  // Constraints without a recorded decision, including every one of a faulted System, read as 1.
  return it == branches.end() ? 1 : it->second;
}

}  // namespace torv::kest::sketch
