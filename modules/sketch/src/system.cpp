#include "system.hpp"

#include <algorithm>
#include <cassert>
#include <type_traits>

namespace torv::kest::sketch {

namespace {

using numeric::Dual;

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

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
                   for (const auto& p : g.points) out.insert(out.end(), {p.x, p.y});
                 },
             },
             geometry);
}

}  // namespace

std::int32_t variableCount(const Entity& geometry) noexcept {
  static constexpr std::int32_t counts[] = {2, 4, 3, 5, 5, 7};
  if (const auto* s = std::get_if<Spline>(&geometry)) return 2 * static_cast<std::int32_t>(s->points.size());
  return counts[geometry.index()];
}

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
    case EntityKind::spline: break;
  }
  const auto n = static_cast<std::int32_t>(std::get<Spline>(geometry).points.size());
  if (ref.role == PointRole::start) return 0;
  if (ref.role == PointRole::end) return 2 * (n - 1);
  return 2 * ref.index;
}

// The decisions of the later steps read the variables, so the order of the
// steps matters: fixes and references first (they decide what is held), then
// the layout, then everything measured from the starting geometry.
System::System(const Sketch& s, bool fixesAsEquations) : sketch(&s) {
  entities.reserve(s.entities.size());
  for (const auto& e : s.entities) entities.emplace(e.id, &e);
  holdFixes(fixesAsEquations);
  for (const auto& e : s.entities) {
    if (e.reference) held[e.id].assign(static_cast<std::size_t>(variableCount(e.geometry)), true);
  }
  layOutVariables();
  startValues = values;
  for (const auto& c : s.constraints) {
    if (c.kind == ConstraintKind::smooth) {
      smoothScales[c.id] = std::max(s.length(c.points.at(0).entity), 0.001);
    }
  }
  for (auto& f : fixVariables) f.target = values[static_cast<std::size_t>(firstVariable.at(f.entity) + f.variable)];
  decideSigns();
  for (const auto& c : s.constraints) {
    if (c.kind == ConstraintKind::tangent && c.entities.size() == 2) decideTangent(c);
  }
}

void System::holdFixes(bool fixesAsEquations) {
  auto hold = [this](std::uint64_t id, std::int32_t k) {
    auto& h = held[id];
    if (h.empty()) h.assign(static_cast<std::size_t>(variableCount(entity(id)->geometry)), false);
    h[static_cast<std::size_t>(k)] = true;
  };
  for (const auto& c : sketch->constraints) {
    if (c.kind != ConstraintKind::fix) continue;
    if (c.entities.empty()) {
      const PointRef& ref = c.points.at(0);
      const auto offset = pointOffset(entity(ref.entity)->geometry, ref);
      if (!offset) {
        const auto at = core::valueOf(sketch->pointPosition(ref));
        fixPoints.push_back({c.id, ref, at.x, at.y});
      } else if (fixesAsEquations) {
        fixVariables.push_back({c.id, ref.entity, *offset, 0.0});
        fixVariables.push_back({c.id, ref.entity, *offset + 1, 0.0});
      } else {
        hold(ref.entity, *offset);
        hold(ref.entity, *offset + 1);
      }
      continue;
    }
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

void System::layOutVariables() {
  firstVariable.reserve(sketch->entities.size());
  for (const auto& e : sketch->entities) {
    firstVariable.emplace(e.id, static_cast<std::int32_t>(values.size()));
    appendNumbers(e.geometry, values);
    if (const auto* spline = std::get_if<Spline>(&e.geometry)) splineBases.emplace(e.id, splineBasis(*spline));
  }
}

void System::decideSigns() {
  for (const auto& c : sketch->constraints) {
    if (isDimension(c.kind)) branches[c.id] = measure(c).value < 0 ? -1 : 1;
  }
}

const EntityRecord* System::entity(std::uint64_t id) const {
  const auto it = entities.find(id);
  return it == entities.end() ? nullptr : it->second;
}

bool System::isHeld(std::uint64_t id, std::int32_t k) const {
  const auto it = held.find(id);
  if (it == held.end() || k < 0) return false;
  const auto& h = it->second;
  return static_cast<std::size_t>(k) < h.size() && h[static_cast<std::size_t>(k)];
}

Dual System::variable(std::uint64_t id, std::int32_t k) const {
  // Constraints are validated against the sketch when they are added, so an
  // unknown entity here is a broken invariant of the caller.
  const auto it = firstVariable.find(id);
  assert(it != firstVariable.end());
  const std::int32_t index = it->second + k;
  const double value = values[static_cast<std::size_t>(index)];
  if (isHeld(id, k)) return Dual(value);
  return Dual::variable(value, index);
}

numeric::DualPoint System::centre(std::uint64_t id) const { return {variable(id, 0), variable(id, 1)}; }

EntityKind System::kindOf(std::uint64_t id) const { return sketch::kindOf(entity(id)->geometry); }

std::int32_t System::branch(std::uint64_t constraint) const {
  const auto it = branches.find(constraint);
  return it == branches.end() ? 1 : it->second;
}

}  // namespace torv::kest::sketch
