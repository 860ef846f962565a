/*
 * Creates, reads and redraws numbered balloons that point from a view's curves to the item numbers
 * in that view's parts list. A balloon is a circle and a centred item text, plus a leader line and
 * a filled arrowhead when the anchor lies outside the circle, and every one of these entities
 * carries the same "balloon" app record. balloonsOf rebuilds balloons from those records, keyed by
 * id. All drawing goes through a BalloonPass: placeIn resolves the anchor against the cached view
 * curves, queues the balloon's old entities and adds new ones, and finish destroys the queued
 * entities once every placement in the pass is done. addBalloon places one balloon at a picked
 * point, autoBalloon spreads balloons around a ring outside the view, and the refresh functions
 * redraw balloons after the view or the list changes.
 */
#include "torv/drawing/balloons.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "../sheet_records.hpp"
#include "listing.hpp"
#include "torv/core/error.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/parts_list.hpp"
#include "torv/drawing/record_tags.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/drawing/view_anchors.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::drawing {
namespace {

// The record kind that marks balloon entities; allBalloonEntities, balloonFromRecord and
// balloonsOf all select records by this string.
constexpr const char* kBalloonKind = "balloon";
constexpr const char* kBalloonLayer = "KD_Annotation";
constexpr double kBalloonRadius = 5.0;
constexpr double kBalloonArrowLength = 2.5;
constexpr double kBalloonArrowHalfWidth = 0.9;
// Just above kBalloonRadius, so a leader appears only when the anchor lies outside the circle: a
// distance of exactly 5.0 draws none, and the division by the distance in placeIn never sees zero.
constexpr double kBalloonLeaderBeyond = 5.000001;
// The search reach that addBalloon passes to anchorNear when it looks for a curve near the picked
// point.
constexpr double kBalloonReach = 3.0;
// Ring spacing for autoBalloon. The radius is half the view's scaled diagonal plus 15, or 20 + 15
// = 35 when the view has no bounds. Neighbouring balloons sit at least 12 apart along the arc,
// which is an angular step of 12 / radius.
constexpr double kBalloonRingBeyond = 15.0;
constexpr double kBalloonRingNoBounds = 20.0;
constexpr double kBalloonRingArc = 12.0;

std::string noPartsList(const std::string& view) {
  return "the view " + core::quoted(view) + " has no parts list: balloons show its item numbers";
}

nlohmann::ordered_json pairJson(math::Vector2 v) { return nlohmann::ordered_json::array({v.x, v.y}); }

// Anything but an array of exactly two numbers reads as the origin, so a malformed "at" or "place"
// never throws here.
math::Vector2 pairOf(const nlohmann::json& value) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return {0, 0};
  return {value[0].get<double>(), value[1].get<double>()};
}

math::Vector2 sheetPointOf(const PlacedView& view, math::Vector2 p) { return view.position + p * view.definition.scale; }

// Adds the layer only when it is missing, so repeated placements share one layer and keep its
// existing lineweight.
void makeBalloonLayer(engine::Drawing& drawing) {
  if (drawing.layers.findByName(kBalloonLayer) == nullptr) drawing.layers.add(kBalloonLayer)->lineweight = 25;
}

// Every balloon's entities by id, gathered in one walk of the layouts.
using BalloonEntities = std::map<int, std::vector<std::pair<engine::Layout*, std::uint64_t>>>;

// Walks each sheet's layout and lists (layout, entity id) under the balloon's id. A record with no
// "id" goes under -1, a record with an out-of-range id is skipped, and a sheet name that finds no
// layout is skipped.
BalloonEntities allBalloonEntities(DrawingFile& file) {
  BalloonEntities found;
  engine::Drawing& drawing = file.drawing();
  for (const std::string& sheet : sheetNames(drawing.layouts)) {
    engine::Layout* layout = drawing.layouts.findByName(sheet);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      const auto record = detail::appRecordOf(*entity);
      if (!record || record->kind != kBalloonKind) continue;
      if (const auto id = boundedRecordId(*record, -1)) found[*id].emplace_back(layout, entity->id);
    }
  }
  return found;
}

// What one pass of placements shares: the view curves looked up once per
// view, and the old entities taken out together at the end.
struct BalloonPass {
  // The snapshot taken at construction, so entities added during the pass are never in it.
  DrawingFile& file;
  BalloonEntities old;
  // Caches viewCurves per view name, including a failed lookup, so a missing view is looked up
  // only once.
  std::map<std::string, std::optional<detail::ViewCurvesByName>> views;
  // Entity ids per layout that are queued for removal; nothing is removed until finish.
  std::map<engine::Layout*, std::unordered_set<std::uint64_t>> doomed;

  explicit BalloonPass(DrawingFile& f) : file(f), old(allBalloonEntities(f)) {}

  const std::optional<detail::ViewCurvesByName>& curvesOf(const std::string& view) {
    auto it = views.find(view);
    if (it == views.end()) it = views.emplace(view, detail::viewCurves(file, view)).first;
    return it->second;
  }

  // Must run after the last placement of a pass, otherwise the old entities stay beside the new
  // ones. Clearing the queue makes a second call do nothing.
  void finish() {
    for (auto& [layout, ids] : doomed) layout->destroy(ids);
    doomed.clear();
  }
};

// Sets the layer, a fresh handle and the balloon record before handing ownership of the entity to
// the layout.
void addBalloonEntity(DrawingFile& file, engine::Layout& layout, std::unique_ptr<engine::Entity> entity,
                      const PlacedBalloon& balloon) {
  entity->setLayer(kBalloonLayer);
  entity->handle = file.drawing().nextHandle();
  detail::writeBalloonRecord(file, *entity, balloon);
  layout.add(std::move(entity));
}

// Returns true when the balloon was drawn. When the anchor no longer resolves, or the view's sheet
// has no layout, the balloon is marked detached and returns false. In that case its old entities
// stay in place with their geometry, but get colour index 6 and a record saying they are detached.
bool placeIn(BalloonPass& pass, PlacedBalloon& balloon) {
  DrawingFile& file = pass.file;
  makeBalloonLayer(file.drawing());
  // operator[] inserts an empty list for a balloon that has no entities yet, so a new balloon has
  // nothing to recolour or remove.
  const auto& oldEntities = pass.old[balloon.id];
  const auto& curves = pass.curvesOf(balloon.anchor.view);
  const auto resolved = curves ? detail::resolve(*curves, balloon.anchor) : std::nullopt;
  engine::Layout* layout = curves ? file.drawing().layouts.findByName(curves->view.sheet) : nullptr;
  if (!resolved || layout == nullptr) {
    balloon.detached = true;
    for (const auto& [oldLayout, id] : oldEntities) {
      engine::Entity* entity = oldLayout->entityById(id);
      // Entities already queued by an earlier placement in this pass are about to be destroyed, so
      // they are left alone.
      if (entity == nullptr || pass.doomed[oldLayout].contains(id)) continue;
      entity->color = engine::Color::fromIndex(6);
      detail::writeBalloonRecord(file, *entity, balloon);
    }
    return false;
  }
  balloon.detached = false;
  // The record keeps the anchor's current point on the curve, so a later failed resolve still
  // knows where the anchor was.
  balloon.anchor.at = resolved->point;
  for (const auto& [oldLayout, id] : oldEntities) pass.doomed[oldLayout].insert(id);
  // A later placement of the same id in this pass then finds an empty list.
  pass.old.erase(balloon.id);

  // The centre is stored as an offset from the anchor, so the balloon follows its anchor when the
  // view moves or the curve changes.
  const math::Vector2 a = sheetPointOf(curves->view, resolved->point);
  const math::Vector2 c = a + balloon.place;
  // Text height is 3.0 under ASME and 3.5 otherwise, the same rule the parts list table uses.
  const double h = file.standard() == Standard::asme ? 3.0 : 3.5;
  addBalloonEntity(file, *layout, std::make_unique<engine::CircleEntity>(c, kBalloonRadius), balloon);
  auto text = std::make_unique<engine::TextEntity>(c, h, 0.0, balloon.item);
  text->hAlign = 1;
  text->vAlign = 2;
  addBalloonEntity(file, *layout, std::move(text), balloon);
  const double distance = (a - c).length();
  if (distance > kBalloonLeaderBeyond) {
    // u points from the centre to the anchor and p is its perpendicular; b is the arrowhead's
    // base, 2.5 back from the tip. For example, c = (0, 0) and a = (20, 0) give a leader from (5,
    // 0) to (17.5, 0) and an arrowhead with its tip at (20, 0) and base corners at (17.5, ±0.9).
    const math::Vector2 u = (a - c) / distance;
    const math::Vector2 p{-u.y, u.x};
    const math::Vector2 b = a - u * kBalloonArrowLength;
    addBalloonEntity(file, *layout, std::make_unique<engine::LineEntity>(c + u * kBalloonRadius, b), balloon);
    // The third corner is repeated as the fourth, so the solid has three distinct corners and
    // draws as a triangle.
    addBalloonEntity(file, *layout,
                     std::make_unique<engine::Solid2DEntity>(a, b + p * kBalloonArrowHalfWidth,
                                                             b - p * kBalloonArrowHalfWidth,
                                                             b - p * kBalloonArrowHalfWidth),
                     balloon);
  }
  return true;
}

// Occurrence ids read from each piece's leading digits; a piece without one,
// or too large for 64 bits, reads as 0.
std::vector<std::uint64_t> occurrencePath(std::string_view path) {
  std::vector<std::uint64_t> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view piece = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    std::uint64_t value = 0;
    // from_chars reads leading digits only. For example, "12/7x/a3" gives {12, 7, 0}, a trailing
    // slash adds a 0, and an empty path gives {0}.
    if (std::from_chars(piece.data(), piece.data() + piece.size(), value).ec != std::errc()) value = 0;
    pieces.push_back(value);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return pieces;
}

// A view's balloons, ascending id.
std::vector<PlacedBalloon> balloonsOn(const DrawingFile& file, const std::string& view) {
  // balloonsOf already returns balloons in ascending id, so the filtered result keeps that order.
  std::vector<PlacedBalloon> on;
  for (PlacedBalloon& balloon : balloonsOf(file)) {
    if (balloon.anchor.view == view) on.push_back(std::move(balloon));
  }
  return on;
}

}  // namespace

// The key order stays anchor, place, component. The role is not written, because balloonFromRecord
// always reads it back as "on". The id and item are stored as separate record fields.
std::string balloonSpecToJson(const PlacedBalloon& balloon) {
  nlohmann::ordered_json anchor;
  anchor["view"] = balloon.anchor.view;
  anchor["curve"] = balloon.anchor.curve;
  anchor["at"] = pairJson(balloon.anchor.at);
  nlohmann::ordered_json out;
  out["anchor"] = std::move(anchor);
  out["place"] = pairJson(balloon.place);
  out["component"] = balloon.component.value;
  return out.dump();
}

namespace detail {

// Returns none for another record kind, a spec that does not parse to an object, a spec with no
// "anchor", or an id out of range. A wrong-typed key throws instead, and balloonsOf catches that.
std::optional<PlacedBalloon> balloonFromRecord(const AppRecord& record) {
  if (record.kind != kBalloonKind) return std::nullopt;
  // With exceptions turned off, a parse failure yields a value that is not an object, so it is
  // refused by the next check.
  const auto spec = nlohmann::json::parse(record.text("spec").value_or(""), nullptr, false);
  if (!spec.is_object() || !spec.contains("anchor")) return std::nullopt;
  // A record without "id" reads as balloon 0 here, whereas allBalloonEntities files it under -1.
  const auto id = boundedRecordId(record, 0);
  if (!id) return std::nullopt;
  PlacedBalloon balloon;
  balloon.id = *id;
  const auto& anchor = spec["anchor"];
  // value() throws the library's type error for a key of the wrong type.
  balloon.anchor.view = anchor.value("view", std::string());
  balloon.anchor.curve = anchor.value("curve", std::string());
  balloon.anchor.role = Anchor::Role::on;
  balloon.anchor.at = pairOf(anchor.value("at", nlohmann::json()));
  balloon.place = pairOf(spec.value("place", nlohmann::json()));
  // A missing "component" reads as component 0.
  balloon.component = model::ComponentId(spec.value("component", std::uint64_t{0}));
  balloon.item = record.text("item").value_or("?");
  const auto detached = record.number("detached");
  balloon.detached = detached && *detached != 0;
  return balloon;
}

// "detached" is written only when it is true, so its absence reads back as attached.
void writeBalloonRecord(DrawingFile& file, engine::Entity& entity, const PlacedBalloon& balloon) {
  AppRecord record{kBalloonKind, 1, {}};
  record.fields["id"] = static_cast<double>(balloon.id);
  record.fields["view"] = balloon.anchor.view;
  record.fields["spec"] = balloonSpecToJson(balloon);
  record.fields["item"] = balloon.item;
  if (balloon.detached) record.fields["detached"] = 1.0;
  writeAppRecord(file.drawing(), entity, record);
}

// Walks the whole drawing on every call, and returns an empty list for an id that has no entities.
std::vector<std::pair<engine::Layout*, std::uint64_t>> balloonEntities(DrawingFile& file, int id) {
  auto all = allBalloonEntities(file);
  const auto it = all.find(id);
  return it == all.end() ? std::vector<std::pair<engine::Layout*, std::uint64_t>>{} : std::move(it->second);
}

int nextBalloonId(const DrawingFile& file) {
  const auto balloons = balloonsOf(file);
  // balloonsOf is sorted by id, so back() holds the highest id. The max keeps ids starting at 1,
  // so a drawing with only balloon 0 gets 1. boundedRecordId rejects INT_MAX, so the + 1 cannot
  // overflow.
  return balloons.empty() ? 1 : std::max(1, balloons.back().id + 1);
}

bool placeBalloon(DrawingFile& file, PlacedBalloon& balloon) {
  BalloonPass pass(file);
  // finish runs even when the placement fails; a detached placement queues nothing, so it then
  // removes nothing.
  const bool placed = placeIn(pass, balloon);
  pass.finish();
  return placed;
}

// Lists the curve body's component first, then the component of each known occurrence from the
// last path piece back to the first. Unknown ids, including pieces that read as 0, are skipped.
// The list is empty when the curve has no record or tag.
std::vector<model::ComponentId> componentsOfCurve(const model::Design& design, const engine::Entity& curve) {
  std::vector<model::ComponentId> components;
  const auto record = appRecordOf(curve);
  const auto tag = record ? curveTagOf(*record) : std::nullopt;
  if (!tag) return components;
  if (const auto* body = design.findBody(model::BodyId(tag->body))) components.push_back(body->component);
  const auto pieces = occurrencePath(tag->path);
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    if (const auto* occurrence = design.findOccurrence(model::OccurrenceId(*it))) {
      components.push_back(occurrence->component);
    }
  }
  return components;
}

double balloonRingRadius(const PlacedView& view) {
  const math::Bounds2& bounds = view.bounds;
  // For example, bounds from (0, 0) to (30, 40) have a diagonal of 50; at scale 2 that gives a
  // half of 50, so the radius is 65.
  const double half = bounds.isEmpty() ? kBalloonRingNoBounds
                                       : view.definition.scale * (bounds.max - bounds.min).length() * 0.5;
  return half + kBalloonRingBeyond;
}

void refreshBalloonItems(DrawingFile& file, const std::string& view) {
  auto balloons = balloonsOn(file, view);
  if (balloons.empty()) return;
  const auto list = partsListOf(file, view);
  BalloonPass pass(file);
  for (PlacedBalloon& balloon : balloons) {
    // Reset first, so a balloon whose component is no longer listed shows "?" rather than a stale
    // number.
    balloon.item = "?";
    if (list) {
      for (const auto& row : list->rows) {
        if (row.component == balloon.component) {
          balloon.item = row.item;
          break;
        }
      }
    }
    // Every balloon of the view is redrawn, including those whose item did not change, in one pass
    // whose removals happen together at the end.
    placeIn(pass, balloon);
  }
  pass.finish();
}

}  // namespace detail

std::vector<PlacedBalloon> balloonsOf(const DrawingFile& file) {
  std::map<int, PlacedBalloon> byId;
  const engine::Drawing& drawing = file.drawing();
  (void)detail::anySheetRecord(drawing, [&](const engine::Entity&, const detail::AppRecord& record) {
    if (record.kind != kBalloonKind) return false;
    try {
      auto balloon = detail::balloonFromRecord(record);
      if (balloon && !byId.contains(balloon->id)) byId.emplace(balloon->id, std::move(*balloon));
    } catch (const nlohmann::json::exception&) {
      // Unreadable: its id stays open for a later entity of the balloon.
    }
    return false;
  });
  std::vector<PlacedBalloon> balloons;
  balloons.reserve(byId.size());
  for (auto& [id, balloon] : byId) balloons.push_back(std::move(balloon));
  return balloons;
}

// Redraws the view's balloons at the current curve positions; any balloon whose anchor no longer
// resolves is left detached.
void refreshBalloons(DrawingFile& file, const std::string& view) {
  auto balloons = balloonsOn(file, view);
  if (balloons.empty()) return;
  BalloonPass pass(file);
  for (PlacedBalloon& balloon : balloons) placeIn(pass, balloon);
  pass.finish();
}

core::Result<int> addBalloon(DrawingFile& file, const model::Design& design, const std::string& view,
                             math::Vector2 on, math::Vector2 at) {
  if (!detail::partsListOf(file, view)) return core::refused(noPartsList(view));
  // The anchor is the nearest "on" point within kBalloonReach of the picked point; otherwise the
  // error from anchorNear is returned.
  auto anchor = anchorNear(file, view, on, Anchor::Role::on, kBalloonReach);
  if (core::isError(anchor)) return core::errorOf(anchor);
  const auto curves = detail::viewCurves(file, view);
  const auto resolved = curves ? detail::resolve(*curves, core::valueOf(anchor)) : std::nullopt;
  if (!resolved || resolved->curve == nullptr) {
    return core::refused("there is no curve of the view " + core::quoted(view) + " there");
  }
  PlacedBalloon balloon;
  balloon.id = detail::nextBalloonId(file);
  balloon.anchor = core::valueOf(anchor);
  // Choosing the offset this way puts the centre exactly on the point `at`, since placeIn draws
  // the centre at anchor + place.
  balloon.place = at - sheetPointOf(curves->view, resolved->point);
  bool listed = false;
  // Takes the first component the list lists, so the body's own component wins over the
  // occurrences that contain it.
  for (const model::ComponentId component : detail::componentsOfCurve(design, *resolved->curve)) {
    if (auto item = detail::itemOf(file, view, component)) {
      balloon.component = component;
      balloon.item = std::move(*item);
      listed = true;
      break;
    }
  }
  if (!listed) return core::refused("the curve there is of no component the parts list lists");
  detail::placeBalloon(file, balloon);
  return balloon.id;
}

namespace {

// `sheet` is the anchor's point on the sheet, and `angle` is its direction in radians, from atan2
// around the view's position.
struct BalloonCandidate {
  PartsListRow row;
  Anchor anchor;
  math::Vector2 sheet;
  double angle = 0;
};

}  // namespace

// Adds one balloon for each listed component that has no balloon on this view yet. Each balloon is
// anchored on that component's largest visible curve and set on a ring around the view, in angle
// order. Returns the ids it made; a row with no usable curve gets no balloon.
core::Result<std::vector<int>> autoBalloon(DrawingFile& file, const model::Design& design, const std::string& view) {
  const auto list = detail::partsListOf(file, view);
  if (!list) return core::refused(noPartsList(view));
  const auto curves = detail::viewCurves(file, view);
  if (!curves) return core::refused("the drawing has no view " + core::quoted(view));
  std::unordered_set<std::uint64_t> done;
  for (const PlacedBalloon& balloon : balloonsOn(file, view)) done.insert(balloon.component.value);
  std::unordered_set<std::uint64_t> rowComponents;
  for (const auto& row : list->rows) rowComponents.insert(row.component.value);

  // Each visible curve's listed component, found once for all rows.
  struct Shown {
    std::size_t index;
    std::uint64_t component;
    double diagonal;
  };
  std::vector<Shown> shown;
  // Only curves on the "KD_Visible" layer count, and each curve is assigned only the first of its
  // components that the list lists.
  for (std::size_t k = 0; k < curves->curves.size(); ++k) {
    const engine::Entity* entity = curves->curves[k].second;
    if (entity == nullptr || entity->layer != "KD_Visible") continue;
    for (const model::ComponentId component : detail::componentsOfCurve(design, *entity)) {
      if (!rowComponents.contains(component.value)) continue;
      const math::Bounds2 box = entity->bounds();
      const double diagonal = box.isEmpty() ? 0.0 : (box.max - box.min).length();
      shown.push_back({k, component.value, diagonal});
      break;
    }
  }

  const PlacedView& placed = curves->view;
  std::vector<BalloonCandidate> candidates;
  for (const PartsListRow& row : list->rows) {
    if (done.contains(row.component.value)) continue;
    const Shown* best = nullptr;
    for (const Shown& each : shown) {
      // Curves with zero diagonal are skipped, and on a tie the earlier curve is kept because the
      // comparison is strict.
      if (each.component == row.component.value && each.diagonal > 0 && (!best || each.diagonal > best->diagonal)) {
        best = &each;
      }
    }
    if (best == nullptr) continue;
    const auto& [key, entity] = curves->curves[best->index];
    const math::Bounds2 box = entity->bounds();
    const math::Vector2 centre = (box.min + box.max) * 0.5;
    // The target lies on the line from the view origin through the curve's box centre, twice as
    // far out. When the centre is at the origin, the target is moved down by 1 so that it is not
    // the origin.
    math::Vector2 target = centre * 2.0;
    if (centre.length() < 1e-9) target = target + math::Vector2{0, -1};
    const auto point = detail::pointOf(*entity, Anchor::Role::on, target);
    if (!point) continue;
    BalloonCandidate candidate{row, Anchor{view, key, Anchor::Role::on, *point}, sheetPointOf(placed, *point), 0};
    candidate.angle = std::atan2(candidate.sheet.y - placed.position.y, candidate.sheet.x - placed.position.x);
    candidates.push_back(std::move(candidate));
  }

  const double radius = detail::balloonRingRadius(placed);
  const double step = kBalloonRingArc / radius;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.angle < b.angle; });

  std::vector<int> made;
  // Read once, before the pass starts, because balloons added during the pass are not read back.
  int next = detail::nextBalloonId(file);
  double angle = -1e300;
  BalloonPass pass(file);
  for (const BalloonCandidate& candidate : candidates) {
    // Each balloon lies at least one step past the previous one, and the first takes its own
    // angle. For example, with step 0.2 and angles 0.1, 0.15 and 1.0, the balloons go at 0.1, 0.3
    // and 1.0.
    angle = std::max(angle + step, candidate.angle);
    PlacedBalloon balloon;
    balloon.id = next;
    balloon.anchor = candidate.anchor;
    balloon.place = placed.position + math::Vector2{std::cos(angle), std::sin(angle)} * radius - candidate.sheet;
    balloon.component = candidate.row.component;
    balloon.item = candidate.row.item;
    // The id advances only for a drawn balloon, so the returned ids are consecutive; the ring
    // angle advances either way.
    if (placeIn(pass, balloon)) {
      made.push_back(balloon.id);
      ++next;
    }
  }
  pass.finish();
  return made;
}

}  // namespace torv::kest::drawing
