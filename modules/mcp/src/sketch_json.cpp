/*
 * Turns a sketch feature into JSON in the design's units. The output holds its frame in space,
 * each entity's geometry, each constraint with its dimension value and driving parameter, the
 * closed profiles and the open ends left over. Lengths are divided by the factor in SketchUnits,
 * and angles go through the design's angle unit. One freedom analysis is shared by every entity
 * and by the totals at the top.
 */
#include <algorithm>

#include <nlohmann/json.hpp>
#include <cmath>

#include "torv/mcp/design_listings.hpp"
#include "torv/model/design.hpp"
#include "torv/params/literal.hpp"
#include "torv/sketch/freedom.hpp"

// Coordinates and frame vectors are snapped (they sit on a 1e-12 grid of
// noise); radii, angles, areas, gaps and dimension values are rounded.
namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

// The design's units as the sketch reads them.
struct SketchUnits {
  // This is a reference, so a SketchUnits must not outlive the design settings it was made from.
  const params::DesignUnits& units;
  double factor = 1;  // millimetres per length unit

  // With a factor of 25.4, a length of 50.8 gives 2.
  [[nodiscard]] double length(double mm) const { return params::roundTo15Digits(mm / factor); }
  // With no angle unit, the value stays as given.
  [[nodiscard]] double angle(double radians) const {
    return params::roundTo15Digits(units.angle ? units.angle->fromBase(radians) : radians);
  }
  [[nodiscard]] Json point(const math::Vector2& p) const { return point2Json(factor, p); }
};

std::string sketchUnitSymbol(const params::Unit* unit) { return unit ? std::string(unit->symbol) : std::string(); }

// std::visit calls the overload for the entity's alternative, and each overload adds its own keys
// to item. A new entity kind needs an overload here, or the visit does not compile.
void addGeometry(Json& item, const sketch::Entity& geometry, const SketchUnits& u) {
  struct Visit {
    Json& item;
    const SketchUnits& u;
    void operator()(const sketch::Point& p) const { item["at"] = u.point(p.at); }
    void operator()(const sketch::Line& l) const {
      item["start"] = u.point(l.start);
      item["end"] = u.point(l.end);
    }
    void operator()(const sketch::Circle& c) const {
      item["center"] = u.point(c.center);
      item["radius"] = u.length(c.radius);
    }
    // Besides centre, radius and angles, the end points are worked out from the angles on a full
    // circle of the same centre and radius, so a client needs no trigonometry.
    void operator()(const sketch::Arc& a) const {
      const sketch::Circle circle{a.center, a.radius};
      item["center"] = u.point(a.center);
      item["radius"] = u.length(a.radius);
      item["start_angle"] = u.angle(a.start);
      item["end_angle"] = u.angle(a.end);
      item["start"] = u.point(circle.pointAt(a.start));
      item["end"] = u.point(circle.pointAt(a.end));
    }
    void operator()(const sketch::Ellipse& e) const {
      item["center"] = u.point(e.center);
      item["radius_x"] = u.length(e.radius_x);
      item["radius_y"] = u.length(e.radius_y);
      item["rotation"] = u.angle(e.rotation);
    }
    // Reuses the ellipse overload for the shared keys, then adds the angles and the end points
    // taken on that ellipse.
    void operator()(const sketch::EllipticalArc& a) const {
      const sketch::Ellipse ellipse{a.center, a.radius_x, a.radius_y, a.rotation};
      (*this)(ellipse);
      item["start_angle"] = u.angle(a.start);
      item["end_angle"] = u.angle(a.end);
      item["start"] = u.point(ellipse.pointAt(a.start));
      item["end"] = u.point(ellipse.pointAt(a.end));
    }
    void operator()(const sketch::Spline& s) const {
      // The fit flag is passed through as it is, and every point is snapped like any other
      // coordinate.
      item["fit"] = s.fit;
      Json points = Json::array();
      for (const math::Vector2& p : s.points) points.push_back(u.point(p));
      item["points"] = std::move(points);
    }
  };
  std::visit(Visit{item, u}, geometry);
}

Json entityJson(const sketch::EntityRecord& e, const sketch::Freedom& freedom, const SketchUnits& u) {
  Json item{{"id", e.id},
            {"type", sketch::entityKey(sketch::kindOf(e.geometry))},
            {"fully_constrained", !freedom.isFree(e.id)}};
  addGeometry(item, e.geometry, u);
  item["construction"] = e.construction;
  // construction is always written, while reference appears only when it is set.
  if (e.reference) item["reference"] = true;
  return item;
}

void addDimension(Json& item, const model::Design& design, const sketch::Constraint& c, const SketchUnits& u) {
  // The kind decides whether the value is an angle or a length. The value is given both as a
  // number in the design's unit and as text formatted with its unit.
  const params::Quantity q{c.value, sketch::isAngle(c.kind) ? params::kAngle : params::kLength};
  item["value"] = params::roundTo15Digits(q.valueIn(u.units, nullptr));
  item["shown"] = params::formatQuantity(q, u.units, params::FormatOptions{.withUnit = true});
  if (c.driven) item["driven"] = true;
  // option is written only when it is not 0.
  if (c.option != 0) item["option"] = c.option;
  // A driving parameter, when the constraint's id finds one, is shown with its text as written,
  // preferring unreadText.
  if (const params::Parameter* p = design.parameters.findById(c.parameter)) {
    const std::string& text = p->unreadText.empty() ? p->expression.text() : p->unreadText;
    item["parameter"] = Json{{"name", p->name}, {"expression", text}};
  }
}

Json constraintJson(const model::Design& design, const sketch::Constraint& c, const SketchUnits& u) {
  Json item{{"id", c.id}, {"type", sketch::constraintKey(c.kind)}};
  if (!c.points.empty()) {
    Json points = Json::array();
    for (const sketch::PointRef& p : c.points) {
      Json ref{{"entity", p.entity}, {"point", sketch::pointRoleKey(p.role)}};
      // index appears only for node points, where it says which node is meant.
      if (p.role == sketch::PointRole::node) ref["index"] = p.index;
      points.push_back(std::move(ref));
    }
    item["points"] = std::move(points);
  }
  if (!c.entities.empty()) item["entities"] = c.entities;
  if (sketch::isDimension(c.kind)) addDimension(item, design, c, u);
  return item;
}

Json profileJson(const sketch::Region& region, const SketchUnits& u) {
  Json holes = Json::array();
  for (const sketch::Loop& hole : region.holes) holes.push_back(distinctIds(hole.pieces));
  // Area is divided by the square of the factor, so with a factor of 10 an area of 500 becomes 5.
  return Json{{"area", params::roundTo15Digits(region.area / (u.factor * u.factor))},
              {"entities", distinctIds(region.outer.pieces)},
              {"holes", std::move(holes)},
              {"inside", u.point(region.inside)}};
}

Json openEndJson(const sketch::OpenEnd& end, const SketchUnits& u) {
  // A role of 1 is the start, and any other value is read as the end.
  const sketch::PointRole role = end.role == 1 ? sketch::PointRole::start : sketch::PointRole::end;
  Json item{{"entity", end.entity}, {"point", sketch::pointRoleKey(role)}, {"at", u.point(end.point)}};
  // A negative gap leaves the key out.
  if (end.gap >= 0) item["gap"] = u.length(end.gap);
  return item;
}

template <class List, class Make>
Json arrayOf(const List& list, Make make) {
  Json array = Json::array();
  for (const auto& item : list) array.push_back(make(item));
  return array;
}

}  // namespace

nlohmann::ordered_json point2Json(double factor, const math::Vector2& point) {
  // Coordinates are snapped rather than rounded, and each is divided by the factor first.
  return Json::array({params::snapTo15Digits(point.x / factor), params::snapTo15Digits(point.y / factor)});
}

// The frame's axes pass a divisor of 1; only the origin is divided by the length factor.
nlohmann::ordered_json vectorJson(double x, double y, double z, double divisor) {
  return Json::array(
      {params::snapTo15Digits(x / divisor), params::snapTo15Digits(y / divisor), params::snapTo15Digits(z / divisor)});
}

// Keeps first-seen order and lists an entity once even when it makes several pieces: pieces 4, 7,
// 4 give [4, 7].
nlohmann::ordered_json distinctIds(const std::vector<sketch::LoopPiece>& pieces) {
  std::vector<std::uint64_t> ids;
  for (const sketch::LoopPiece& piece : pieces)
    if (std::find(ids.begin(), ids.end(), piece.entity) == ids.end()) ids.push_back(piece.entity);
  return Json(ids);
}

nlohmann::ordered_json sketchJson(const model::Design& design, const model::Feature& sketchFeature) {
  const params::DesignUnits& units = design.settings.units;
  // With no length unit the factor is 1, and lengths stay as the model holds them.
  const SketchUnits u{units, units.length ? units.length->toBase(1.0) : 1.0};
  // The feature must carry a sketch, because it is dereferenced without a check.
  const sketch::Sketch& sketch = *sketchFeature.sketch;
  Json out{{"units", {{"length", sketchUnitSymbol(units.length)}, {"angle", sketchUnitSymbol(units.angle)}}}};
  const auto frame = design.sketchFrame(sketchFeature.id);
  // A frame that cannot be worked out leaves the key out instead of failing the whole listing.
  if (!core::isError(frame)) {
    const model::SketchFrame& f = core::valueOf(frame);
    out["frame"] = Json{{"origin", vectorJson(f.origin.x, f.origin.y, f.origin.z, u.factor)},
                        {"x", vectorJson(f.x.x, f.x.y, f.x.z, 1)},
                        {"y", vectorJson(f.y.x, f.y.y, f.y.z, 1)},
                        {"normal", vectorJson(f.normal.x, f.normal.y, f.normal.z, 1)}};
  }
  const sketch::Freedom freedom = sketch::analyseFreedom(sketch);
  out["degrees_of_freedom"] = freedom.total;
  out["fully_constrained"] = freedom.total == 0;
  out["entities"] = arrayOf(sketch.entities, [&](const auto& e) { return entityJson(e, freedom, u); });
  out["constraints"] = arrayOf(sketch.constraints, [&](const auto& c) { return constraintJson(design, c, u); });
  // Profiles and open ends come from one build of the sketch, so they describe the same geometry.
  const sketch::Profiles profiles = sketch::buildProfiles(sketch, 1e-6);
  out["profiles"] = arrayOf(profiles.regions, [&](const auto& r) { return profileJson(r, u); });
  out["open_ends"] = arrayOf(profiles.openEnds, [&](const auto& e) { return openEndJson(e, u); });
  return out;
}

}  // namespace torv::kest::headless
