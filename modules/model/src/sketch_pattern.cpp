/*
 * Keeps the copies made by sketch patterns in step with their parameters. For each pattern,
 * readCounts turns parameter ids into a PatternLayout. refreshOne then trims surplus instances,
 * moves the ones that exist and inserts the missing ones, so repeated refreshes reuse entity ids
 * rather than recreating them. Each pattern's made list is the state carried between refreshes:
 * slot k-1 holds the ids of instance k, one per source, and the sources themselves count as
 * instance 0. refreshPatterns walks the patterns in order and stops at the first refusal.
 */
#include "torv/model/sketch_pattern.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <variant>

#include "torv/sketch/geometry_check.hpp"
#include "torv/sketch/similarity.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// Counted over the whole grid with the sources included: count times rows may not exceed it.
constexpr std::int64_t kMostInstances = 1000;
// A count this close to a whole number is that number: expressions such as
// 360 / 30 land a rounding step away from it.
constexpr double kWholeTolerance = 1e-9;
// In radians: how close the absolute angle must be to 2π for the pattern to count as a whole turn.
constexpr double kTurnTolerance = 1e-9;

// Reads a parameter's current value; slot names the pattern field so the not-found message says
// which one is gone.
core::Result<double> valueOf(const params::ParameterTable& table, std::uint64_t id, const char* slot) {
  const params::Parameter* p = table.findById(id);
  if (!p) return core::notFound(std::string("Pattern: ") + slot + ": its parameter is no longer in the design");
  return p->value.value;
}

core::Result<std::int64_t> wholeOf(const params::ParameterTable& table, std::uint64_t id, const char* slot) {
  auto value = valueOf(table, id, slot);
  if (core::isError(value)) return core::errorOf(value);
  const double x = core::valueOf(value);
  // Rounding and then comparing accepts 11.999999999 as 12. NaN and infinities fail isfinite, and
  // 0 or negative counts fail n < 1.
  const double n = std::round(x);
  if (!std::isfinite(x) || std::abs(x - n) > kWholeTolerance || n < 1)
    return refused(std::string("Pattern: ") + slot + " (" + table.findById(id)->name +
                   ") must be a whole number, 1 or more");
  // Far past any count a pattern may have; the caller refuses it.
  if (n > 1e15) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(n);
}

// What each instance is made from: the pattern's numbers read once.
struct PatternLayout {
  // The number of columns in a linear pattern, or of instances round the centre in a circular one.
  std::int64_t count = 1;
  // Stays 1 unless a linear pattern has a second count, so circular patterns always have one row.
  std::int64_t rows = 1;
  double spacing = 0;
  double rowSpacing = 0;
  double step = 0;  // circular: the turn from one instance to the next
  math::Vector2 centre;
};

// Linear patterns (kind 0) read a spacing and, when count2 is set, a second count and spacing.
// Every other kind is circular and reads an angle. The first missing or invalid parameter returns
// its error.
core::Result<PatternLayout> readCounts(const SketchPattern& p, const params::ParameterTable& table) {
  PatternLayout layout;
  auto count = wholeOf(table, p.count, "Count");
  if (core::isError(count)) return core::errorOf(count);
  layout.count = core::valueOf(count);
  if (p.kind == 0) {
    auto spacing = valueOf(table, p.spacing, "Spacing");
    if (core::isError(spacing)) return core::errorOf(spacing);
    layout.spacing = core::valueOf(spacing);
    if (p.count2 != 0) {
      auto rows = wholeOf(table, p.count2, "Second count");
      if (core::isError(rows)) return core::errorOf(rows);
      layout.rows = core::valueOf(rows);
      auto rowSpacing = valueOf(table, p.spacing2, "Second spacing");
      if (core::isError(rowSpacing)) return core::errorOf(rowSpacing);
      layout.rowSpacing = core::valueOf(rowSpacing);
    }
    return layout;
  }
  auto angle = valueOf(table, p.angle, "Angle");
  if (core::isError(angle)) return core::errorOf(angle);
  const double a = core::valueOf(angle);
  // Over a whole turn the last instance would land on the sources.
  const bool wholeTurn = std::abs(std::abs(a) - 2 * std::numbers::pi) < kTurnTolerance;
  // With angle 2π and count 6 the step is π/3, which places instances at 0 through 5π/3. With
  // angle π/2 and count 4 the step is π/6, so the last instance lands on π/2. A count of 1 keeps
  // the step at 0.
  if (layout.count >= 2) layout.step = a / static_cast<double>(wholeTurn ? layout.count : layout.count - 1);
  return layout;
}

// Compares exactly, with no tolerance. The index check comes first, so std::get on b always
// matches the alternative being visited.
bool sameGeometry(const sketch::Entity& a, const sketch::Entity& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& g) {
        using G = std::decay_t<decltype(g)>;
        const G& h = std::get<G>(b);
        if constexpr (std::is_same_v<G, sketch::Point>) return g.at == h.at;
        if constexpr (std::is_same_v<G, sketch::Line>) return g.start == h.start && g.end == h.end;
        if constexpr (std::is_same_v<G, sketch::Circle>) return g.center == h.center && g.radius == h.radius;
        if constexpr (std::is_same_v<G, sketch::Arc>)
          return g.center == h.center && g.radius == h.radius && g.start == h.start && g.end == h.end;
        if constexpr (std::is_same_v<G, sketch::Ellipse>)
          return g.center == h.center && g.radius_x == h.radius_x && g.radius_y == h.radius_y &&
                 g.rotation == h.rotation;
        if constexpr (std::is_same_v<G, sketch::EllipticalArc>)
          return g.center == h.center && g.radius_x == h.radius_x && g.radius_y == h.radius_y &&
                 g.rotation == h.rotation && g.start == h.start && g.end == h.end;
        if constexpr (std::is_same_v<G, sketch::Spline>)
          return g.points == h.points && g.fit == h.fit && g.parameters == h.parameters;
      },
      a);
}

// The geometry in the form the sketch stores it (arcs' angles reduced), so
// that an instance already in place compares equal; as given when the check
// refuses it, for the sketch to refuse in its own words.
sketch::Entity storedForm(sketch::Entity geometry) {
  auto checked = sketch::checkGeometry(geometry);
  return core::isError(checked) ? geometry : std::move(core::valueOf(checked));
}

// Gives an existing instance its new geometry; false when it was already there.
bool moveInstance(sketch::Sketch& sketch, std::uint64_t id, const sketch::Entity& target) {
  // Precondition: id is in the sketch, which refreshOne checks before calling.
  const sketch::EntityRecord* e = sketch.findEntity(id);
  if (sameGeometry(e->geometry, target)) return false;
  const bool sameKind = e->geometry.index() == target.index();
  // Reshaping keeps the entity's kind. When the kind differs or reshaping is refused, setGeometry
  // replaces the geometry and its result is ignored, so a change is reported either way.
  if (!sameKind || core::isError(sketch.reshapeEntity(id, target))) (void)sketch.setGeometry(id, target);
  return true;
}

// Removes whole instances from the back until at most keep remain. Ids whose entity is already
// gone are skipped, and the list entry is popped regardless.
void dropInstancesPast(sketch::Sketch& sketch, SketchPattern& p, std::size_t keep, bool& changed) {
  while (p.made.size() > keep) {
    for (std::uint64_t id : p.made.back())
      if (sketch.findEntity(id)) (void)sketch.removeEntity(id);
    p.made.pop_back();
    changed = true;
  }
}

core::Result<bool> refreshOne(sketch::Sketch& sketch, SketchPattern& p, const params::ParameterTable& table,
                              const std::function<std::uint64_t()>& nextId) {
  auto read = readCounts(p, table);
  if (core::isError(read)) return core::errorOf(read);
  PatternLayout layout = core::valueOf(read);
  // Each factor is checked first, so the product stays small.
  if (layout.count > kMostInstances || layout.rows > kMostInstances || layout.count * layout.rows > kMostInstances)
    return refused("Pattern: a pattern has at most 1000 instances");
  const std::int64_t total = layout.count * layout.rows;
  for (std::uint64_t source : p.sources)
    if (!sketch.findEntity(source)) return false;
  if (p.kind != 0) {
    auto centre = sketch.pointPosition(p.about);
    if (core::isError(centre)) return core::notFound("Pattern: the point it goes round is no longer in the sketch");
    layout.centre = core::valueOf(centre);
  }

  bool changed = false;
  // The limit is total - 1 because the sources are instance 0. Shrinking first removes trailing
  // instances before the loop refills the rest.
  dropInstancesPast(sketch, p, static_cast<std::size_t>(total - 1), changed);
  for (std::int64_t k = 1; k < total; ++k) {
    if (p.made.size() < static_cast<std::size_t>(k)) p.made.emplace_back();
    std::vector<std::uint64_t>& instance = p.made[static_cast<std::size_t>(k - 1)];
    // Zero marks a slot whose copy was never made; a grown sources list adds such slots.
    instance.resize(p.sources.size(), 0);
    // With count 3 and rows 2, k = 4 gives column 1, row 1. Circular layouts have one row, and
    // only step × k is used for them.
    const double column = static_cast<double>(k % layout.count);
    const double row = static_cast<double>(k / layout.count);
    const math::Vector2 offset = column * layout.spacing * p.direction + row * layout.rowSpacing * p.direction2;
    for (std::size_t j = 0; j < p.sources.size(); ++j) {
      const sketch::EntityRecord& source = *sketch.findEntity(p.sources[j]);
      // Each copy keeps its source's construction flag.
      const bool construction = source.construction;
      const sketch::Entity target =
          storedForm(p.kind == 0 ? sketch::translated(source.geometry, offset)
                                 : sketch::rotated(source.geometry, layout.centre, layout.step * static_cast<double>(k)));
      // If an id's entity was deleted elsewhere, the code falls through and the slot gets a fresh
      // entity.
      if (instance[j] != 0 && sketch.findEntity(instance[j])) {
        changed = moveInstance(sketch, instance[j], target) || changed;
        continue;
      }
      const std::uint64_t id = nextId();
      auto inserted = sketch.insertEntity(sketch::EntityRecord{id, target, construction, true});
      // Returns at once; entities already moved or inserted in this pass stay in the sketch.
      if (core::isError(inserted)) return refused("Pattern: " + core::errorOf(inserted).message);
      instance[j] = id;
      changed = true;
    }
  }
  return changed;
}

}  // namespace

std::vector<std::uint64_t> SketchPattern::parameterIds() const {
  std::vector<std::uint64_t> ids;
  // A zero id marks a slot the pattern does not use, such as a linear pattern's angle.
  for (std::uint64_t id : {count, spacing, count2, spacing2, angle})
    if (id != 0) ids.push_back(id);
  return ids;
}

// True when any pattern changed the sketch. The first error is returned as is, and patterns
// refreshed before it keep their changes.
core::Result<bool> refreshPatterns(sketch::Sketch& sketch, std::vector<SketchPattern>& patterns,
                                   const params::ParameterTable& parameters,
                                   const std::function<std::uint64_t()>& nextId) {
  bool changed = false;
  for (SketchPattern& p : patterns) {
    auto refreshed = refreshOne(sketch, p, parameters, nextId);
    if (core::isError(refreshed)) return refreshed;
    changed = core::valueOf(refreshed) || changed;
  }
  return changed;
}

}  // namespace torv::kest::model
