/*
 * Draws centre marks and centrelines on drawing views and keeps them tied to the view's curves. A
 * mark is one or more line entities on the view's sheet, each carrying the same "mark" app record;
 * the record's JSON spec holds the kind, the anchors on view curves and the extension, and marksOf
 * reads these back as one Mark per id. markGeometry resolves the anchors against the current
 * curves and returns segments. drawMarkWith replaces the mark's old lines with those segments or,
 * when resolution fails, keeps the old lines, colours them and flags the mark as detached.
 * addCentreMarks and addCentrelines scan a view and skip what existing marks cover; addCentreline,
 * removeMark and refreshMarks act on single marks or on all marks of a view.
 */
#include "torv/drawing/centre_marks.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <memory>

#include <nlohmann/json.hpp>

#include "torv/core/error.hpp"
#include "torv/core/number_text.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/record_ids.hpp"
#include "torv/drawing/record_tags.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/linetype.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;
using MarkJson = nlohmann::ordered_json;

// Layer and linetype for every mark line; ensureCentreStyle creates them when absent.
constexpr const char* kMarkLayer = "KD_Centerline";
constexpr const char* kMarkLinetype = "QV_CENTER";
// Half a turn less 1e-9: an arc of half a turn still shows its centre.
constexpr double kMarkHalfTurn = 3.141592652589793 - 1e-9;
// A full turn in radians, which is also the span given to a circle.
constexpr double kMarkTwoPi = 6.283185307179586;

core::Error refusedMark(std::string message) { return core::refused(std::move(message)); }

// Any kind other than centreline is stored as "centre_mark", and markFromRecord reads anything but
// "centreline" back as a centre mark.
std::string markKindKey(MarkKind kind) { return kind == MarkKind::centreline ? "centreline" : "centre_mark"; }

// Every entity carrying a readable "mark" record, sheets in layout order.
template <class Visit>
void forEachMarkEntity(const engine::Drawing& drawing, Visit&& visit) {
  // A centre mark is drawn as two lines with the same record, so the visitor can see one id more
  // than once.
  for (const std::string& name : drawing.layouts.namesInTabOrder()) {
    const engine::Layout* layout = drawing.layouts.findByName(name);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      auto record = detail::appRecordOf(*entity);
      if (record && record->kind == "mark") visit(*layout, *entity, *record);
    }
  }
}

// Missing fields default to an empty view and curve, role end and the origin. A field of the wrong
// type, or an "at" that pointFromJson cannot read, refuses the anchor.
std::optional<Anchor> anchorFromMarkJson(const MarkJson& value) {
  if (!value.is_object()) return std::nullopt;
  Anchor anchor;
  for (const char* key : {"view", "curve", "role"}) {
    if (value.contains(key) && !value[key].is_string()) return std::nullopt;
  }
  anchor.view = value.value("view", std::string());
  anchor.curve = value.value("curve", std::string());
  anchor.role = roleFromKey(value.value("role", std::string("end")));
  if (value.contains("at")) {
    auto at = pointFromJson(value["at"]);
    if (!at) return std::nullopt;
    anchor.at = *at;
  }
  return anchor;
}

// Whether a mark of the list is of the kind and lies on exactly those keys.
bool listHasMark(const std::vector<Mark>& marks, const std::string& view, const std::vector<std::string>& keys,
                 MarkKind kind) {
  for (const Mark& mark : marks) {
    // A mark counts only if its kind matches and its first anchor lies on the view.
    if (mark.kind != kind || mark.anchors.empty() || mark.anchors.front().view != view) continue;
    // The anchor count must equal the key count, and each anchor's curve key must be among keys,
    // in any order.
    if (mark.anchors.size() != keys.size()) continue;
    const bool all = std::all_of(mark.anchors.begin(), mark.anchors.end(), [&](const Anchor& a) {
      return std::find(keys.begin(), keys.end(), detail::curveKey(a.curve)) != keys.end();
    });
    if (all) return true;
  }
  return false;
}

// What the adding operations need of the marks present, read once per call
// and kept up to date as they draw: the greatest id, and the single curve
// keys that centre marks and same-key centrelines of the view are on.
struct KnownMarks {
  // The greatest id over marks of every view, since ids are shared across the drawing; empty when
  // there are none.
  std::optional<int> greatest;
  std::set<std::string> centreKeys;
  std::set<std::string> centrelineKeys;

  void add(const Mark& mark, const std::string& view) {
    // The id is counted before the view check, so marks on other views still raise it.
    greatest = std::max(greatest.value_or(mark.id), mark.id);
    if (mark.anchors.empty() || mark.anchors.front().view != view) return;
    const std::string first = detail::curveKey(mark.anchors.front().curve);
    // A key is taken only by a single-anchor centre mark, or by a two-anchor centreline whose
    // anchors share that key.
    if (mark.kind == MarkKind::centreMark && mark.anchors.size() == 1) centreKeys.insert(first);
    if (mark.kind == MarkKind::centreline && mark.anchors.size() == 2 &&
        detail::curveKey(mark.anchors[1].curve) == first) {
      centrelineKeys.insert(first);
    }
  }
};

// Uses the same greatest-id rule as KnownMarks; nextRecordId turns the result into the next id or
// an error.
core::Result<int> nextIdOfMarks(const std::vector<Mark>& marks) {
  std::optional<int> greatest;
  for (const Mark& mark : marks) greatest = std::max(greatest.value_or(mark.id), mark.id);
  return detail::nextRecordId(greatest, "mark");
}

// Maps a point from view coordinates to the sheet: scaled first, then moved by the view's
// position.
Vector2 onSheetMark(const PlacedView& view, Vector2 p) { return view.position + p * view.definition.scale; }

std::optional<double> arcSpanMark(const engine::Entity& curve) {
  if (curve.type() == engine::EntityType::Circle) return kMarkTwoPi;
  if (curve.type() != engine::EntityType::Arc) return std::nullopt;
  const auto& arc = static_cast<const engine::ArcEntity&>(curve);
  double span = arc.endAngle - arc.startAngle;
  while (!(span > 0)) span += kMarkTwoPi;
  return span;
}

// A circle or wide arc that may get a centre mark, with its centre in view coordinates.
struct CentreCandidate {
  std::string key;
  Vector2 centre;
  double radius = 0;
};

// Centres already marked, in cells of the closeness distance so that a
// candidate is compared only with the centres of the cells around it.
class TakenCentres {
 public:
  void add(Vector2 c) { cells_[cellOf(c)].push_back(c); }
  [[nodiscard]] bool near(Vector2 c) const {
    const auto [x, y] = cellOf(c);
    // A point closer than kClose lies at most one cell away on each axis, so the 3 by 3 block of
    // cells around c holds every possible match.
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const auto found = cells_.find({x + dx, y + dy});
        if (found == cells_.end()) continue;
        for (const Vector2 p : found->second) {
          if (math::distance(p, c) < kClose) return true;
        }
      }
    }
    return false;
  }

 private:
  // Two centres closer than this, in view units, count as one.
  static constexpr double kClose = 0.001;
  using Cell = std::pair<std::int64_t, std::int64_t>;
  // Far-off or odd points share the outermost cells, which only costs time.
  static std::int64_t clampCell(double v) {
    // E.g. x = 0.0025 falls in cell 2. NaN fails the comparison and goes to the lowest cell, and
    // large values are held at ±1e15 so the cast to 64 bits stays in range.
    const double cell = std::floor(v / kClose);
    if (!(cell > -1e15)) return static_cast<std::int64_t>(-1e15);
    return static_cast<std::int64_t>(std::min(cell, 1e15));
  }
  static Cell cellOf(Vector2 c) { return {clampCell(c.x), clampCell(c.y)}; }
  // Only cells that hold at least one point are stored.
  std::map<Cell, std::vector<Vector2>> cells_;
};

// A silhouette line of a view, with the key of its curve, in view coordinates.
struct Outline {
  std::string key;
  Vector2 start, end;
};

std::vector<Outline> outlinesOf(const engine::Drawing& drawing, const std::string& view) {
  std::vector<Outline> outlines;
  // A view's curves are read from the block named "QV_VIEW_" plus the view name; a missing block
  // gives no outlines.
  const engine::Block* block = drawing.blocks.findByName("QV_VIEW_" + view);
  if (block == nullptr) return outlines;
  for (const auto& entity : block->entities) {
    if (entity->type() != engine::EntityType::Line) continue;
    const auto record = detail::appRecordOf(*entity);
    const auto tag = record ? detail::curveTagOf(*record) : std::nullopt;
    // Only line entities tagged as silhouettes take part.
    if (!tag || !tag->silhouette) continue;
    const auto& line = static_cast<const engine::LineEntity&>(*entity);
    outlines.push_back({detail::curveKey(tag->name), line.start, line.end});
  }
  return outlines;
}

// Divides by at least 1e-12, so a zero vector stays zero instead of turning into NaN.
Vector2 unitMark(Vector2 v) { return v / std::max(v.length(), 1e-12); }

// A centreline's axis as a point and a unit direction, used to spot a second centreline on the
// same axis.
struct AxisLine {
  Vector2 point, direction;
};

// Drawing a mark on curves looked up once and with its entities found
// once, so that marking or redrawing many stays linear in their number.
bool drawMarkWith(DrawingFile& file, Mark& mark, const detail::ViewCurvesByName* curves,
                  const std::vector<std::pair<std::string, std::uint64_t>>& entities) {
  engine::Drawing& drawing = file.drawing();
  // The style is ensured before any line is drawn, so new lines find their layer and linetype.
  detail::ensureCentreStyle(drawing);
  const auto geometry = curves != nullptr ? detail::markGeometry(mark, *curves) : std::nullopt;
  // When resolution fails or the view is gone, the old lines stay in place, coloured with index 6,
  // and their records are rewritten with the detached flag; false is returned.
  if (!geometry) {
    mark.detached = true;
    for (const auto& [layoutName, id] : entities) {
      engine::Layout* layout = drawing.layouts.findByName(layoutName);
      if (layout == nullptr) continue;
      for (const auto& entity : layout->entities()) {
        if (entity->id != id) continue;
        entity->color = engine::Color::fromIndex(6);
        detail::writeMarkRecord(drawing, *entity, mark);
      }
    }
    return false;
  }
  // On success the old entities are removed before the new ones are added, so a mark never holds
  // two sets of lines.
  for (const auto& [layoutName, id] : entities) {
    if (engine::Layout* layout = drawing.layouts.findByName(layoutName)) (void)layout->remove(id);
  }
  mark.detached = false;
  engine::Layout* layout = drawing.layouts.findByName(curves->view.sheet);
  // When the view's sheet is missing, the mark ends with no lines but true is still returned.
  if (layout == nullptr) return true;
  for (const detail::Segment& segment : *geometry) {
    auto line = std::make_unique<engine::LineEntity>(segment.first, segment.second);
    line->setLayer(kMarkLayer);
    line->handle = drawing.nextHandle();
    // Every segment gets the same record, and its anchors now hold the points markGeometry just
    // resolved.
    detail::writeMarkRecord(drawing, *line, mark);
    layout->add(std::move(line));
  }
  return true;
}

using MarkEntityIndex = std::map<int, std::vector<std::pair<std::string, std::uint64_t>>>;

// Every mark record's entities by id, read once.
MarkEntityIndex markEntityIndex(const engine::Drawing& drawing) {
  MarkEntityIndex index;
  forEachMarkEntity(drawing, [&](const engine::Layout& layout, const engine::Entity& entity, const detail::AppRecord& record) {
    // Entities whose record has no readable id are filed under -1.
    index[detail::recordId(record).value_or(-1)].emplace_back(layout.name, entity.id);
  });
  return index;
}

// Draws a new mark and, when drawn, lists it so later candidates see it.
bool drawNewMark(DrawingFile& file, const detail::ViewCurvesByName& curves, const MarkEntityIndex& index,
                 KnownMarks& known, MarkKind kind, std::vector<Anchor> anchors) {
  // The id follows the greatest known id, so marks drawn earlier in the same call are counted.
  auto id = detail::nextRecordId(known.greatest, "mark");
  if (core::isError(id)) return false;
  Mark mark{core::valueOf(id), kind, std::move(anchors), 2.0, false};
  // Any entities already recorded under the new id are handed over to be replaced.
  const auto stale = index.find(mark.id);
  // A failed draw leaves known unchanged, so a later candidate may try the same key again.
  if (!drawMarkWith(file, mark, &curves, stale == index.end() ? MarkEntityIndex::mapped_type{} : stale->second)) {
    return false;
  }
  known.add(mark, curves.view.name);
  return true;
}

}  // namespace

Anchor::Role roleFromKey(const std::string& key) {
  if (key == "center") return Anchor::Role::center;
  if (key == "curve") return Anchor::Role::curve;
  if (key == "on") return Anchor::Role::on;
  // Unknown and empty keys fall back to end.
  return Anchor::Role::end;
}

namespace detail {

std::string markSpecText(const Mark& mark) {
  // Ordered JSON keeps the field order written here in the stored spec.
  MarkJson spec = MarkJson::object();
  spec["kind"] = markKindKey(mark.kind);
  MarkJson anchors = MarkJson::array();
  for (const Anchor& anchor : mark.anchors) {
    MarkJson object = MarkJson::object();
    object["view"] = anchor.view;
    object["curve"] = anchor.curve;
    object["role"] = roleKey(anchor.role);
    object["at"] = pointToJson(anchor.at);
    anchors.push_back(std::move(object));
  }
  spec["anchors"] = std::move(anchors);
  spec["extension"] = mark.extension;
  return spec.dump();
}

void writeMarkRecord(engine::Drawing& drawing, engine::Entity& entity, const Mark& mark) {
  AppRecord record;
  record.kind = "mark";
  record.fields["id"] = static_cast<double>(mark.id);
  // The record's view is that of the first anchor, or empty when there are no anchors.
  record.fields["view"] = mark.anchors.empty() ? std::string() : mark.anchors.front().view;
  record.fields["spec"] = markSpecText(mark);
  // Written only when set; markFromRecord reads an absent field as attached.
  if (mark.detached) record.fields["detached"] = 1.0;
  writeAppRecord(drawing, entity, record);
}

std::optional<Mark> markFromRecord(const AppRecord& record) {
  if (record.kind != "mark") return std::nullopt;
  // Parsing without exceptions turns bad text into a discarded value, which fails the object
  // check.
  const MarkJson spec = MarkJson::parse(record.text("spec").value_or(std::string()), nullptr, false);
  if (!spec.is_object()) return std::nullopt;
  Mark mark;
  // A record without a readable id gives mark id 0.
  mark.id = recordId(record).value_or(0);
  if (spec.contains("kind") && !spec["kind"].is_string()) return std::nullopt;
  mark.kind = spec.value("kind", std::string()) == "centreline" ? MarkKind::centreline : MarkKind::centreMark;
  // An anchors field that is not an array is ignored and leaves no anchors, but one bad anchor
  // refuses the mark.
  if (spec.contains("anchors") && spec["anchors"].is_array()) {
    for (const MarkJson& value : spec["anchors"]) {
      auto anchor = anchorFromMarkJson(value);
      if (!anchor) return std::nullopt;
      mark.anchors.push_back(std::move(*anchor));
    }
  }
  // A missing extension keeps Mark's default, while a non-number refuses the mark.
  if (spec.contains("extension")) {
    if (!spec["extension"].is_number()) return std::nullopt;
    mark.extension = spec["extension"].get<double>();
  }
  const auto detached = record.number("detached");
  mark.detached = detached && *detached != 0;  // NaN counts as set
  return mark;
}

std::vector<std::pair<std::string, std::uint64_t>> markEntities(const engine::Drawing& drawing, int id) {
  // Walks every mark entity in the drawing for one id; the batch operations use markEntityIndex
  // instead, to avoid one walk per mark.
  std::vector<std::pair<std::string, std::uint64_t>> found;
  forEachMarkEntity(drawing, [&](const engine::Layout& layout, const engine::Entity& entity, const AppRecord& record) {
    if (recordId(record).value_or(-1) == id) found.emplace_back(layout.name, entity.id);
  });
  return found;
}

bool hasMark(const DrawingFile& file, const std::string& view, const std::vector<std::string>& keys, MarkKind kind) {
  // Reads every mark in the drawing on each call.
  return listHasMark(marksOf(file), view, keys, kind);
}

core::Result<int> nextMarkId(const DrawingFile& file) { return nextIdOfMarks(marksOf(file)); }

void ensureCentreStyle(engine::Drawing& drawing) {
  // Creates the linetype and layer only when missing, so a layer already present keeps its own
  // settings.
  if (drawing.linetypes.findByName(kMarkLinetype) == nullptr) {
    // An 8 dash, 1.5 gap, 1.5 dash, 1.5 gap; negative lengths are the gaps.
    drawing.linetypes.define(kMarkLinetype, "Centre, 8 mm dashes __ _ __ _", {8.0, -1.5, 1.5, -1.5}, {});
  }
  if (drawing.layers.findByName(kMarkLayer) != nullptr) return;
  auto layer = std::make_unique<engine::Layer>();
  layer->name = kMarkLayer;
  // If the insert fails, the layer is left without the linetype and lineweight below.
  if (!drawing.layers.insert(std::move(layer))) return;
  if (engine::Layer* inserted = drawing.layers.findByName(kMarkLayer)) {
    inserted->linetype = kMarkLinetype;
    inserted->lineweight = 18;
  }
}

std::optional<std::vector<Segment>> markGeometry(Mark& mark, const ViewCurvesByName& curves) {
  std::vector<Resolved> resolved;
  // Every anchor must resolve, and each resolved point is written back so the record follows moved
  // geometry.
  for (Anchor& anchor : mark.anchors) {
    auto r = resolve(curves, anchor);
    if (!r) return std::nullopt;
    anchor.at = r->point;
    resolved.push_back(*r);
  }
  const PlacedView& view = curves.view;
  const double scale = view.definition.scale;
  if (mark.kind == MarkKind::centreMark) {
    if (resolved.empty()) return std::nullopt;
    const auto centre = centreOf(*resolved[0].curve);
    const auto radius = radiusOf(*resolved[0].curve);
    if (!centre || !radius) return std::nullopt;
    const Vector2 c = onSheetMark(view, *centre);
    // Each arm reaches past the centre by the radius on the sheet plus the extension: radius 4 at
    // scale 2 with extension 2 gives h = 10, a cross 20 wide.
    const double h = *radius * scale + mark.extension;
    return std::vector<Segment>{{{c.x - h, c.y}, {c.x + h, c.y}}, {{c.x, c.y - h}, {c.x, c.y + h}}};
  }
  if (resolved.size() < 2) return std::nullopt;
  // The first anchor's role picks the style: a line through two centres, or a line midway between
  // two outlines.
  if (mark.anchors[0].role == Anchor::Role::center) {
    const Vector2 a = onSheetMark(view, resolved[0].point);
    const Vector2 b = onSheetMark(view, resolved[1].point);
    const Vector2 u = unitMark(b - a);
    // A curve without a radius adds nothing beyond the extension.
    const double r1 = radiusOf(*resolved[0].curve).value_or(0) * scale;
    const double r2 = radiusOf(*resolved[1].curve).value_or(0) * scale;
    // The line passes beyond each circle's edge by the extension.
    return std::vector<Segment>{{a - u * (r1 + mark.extension), b + u * (r2 + mark.extension)}};
  }
  const auto first = endPoints(*resolved[0].curve);
  const auto second = endPoints(*resolved[1].curve);
  // Both outlines must have exactly two end points.
  if (first.size() != 2 || second.size() != 2) return std::nullopt;
  const Vector2 a0 = onSheetMark(view, first[0]), a1 = onSheetMark(view, first[1]);
  Vector2 b0 = onSheetMark(view, second[0]), b1 = onSheetMark(view, second[1]);
  // b0 becomes the end of the second outline nearer a0, so midpoints are taken between facing ends
  // and not across.
  if (math::distance(b0, a0) > math::distance(b1, a0)) std::swap(b0, b1);
  const Vector2 e = (a0 + b0) * 0.5, f = (a1 + b1) * 0.5;
  const Vector2 u = unitMark(f - e) * mark.extension;
  // The line through the two midpoints is lengthened by the extension at each end; when e and f
  // coincide, the segment collapses to a point.
  return std::vector<Segment>{{e - u, f + u}};
}

bool drawMark(DrawingFile& file, Mark& mark) {
  std::optional<ViewCurvesByName> curves;
  // A mark without anchors has no view to look up, and drawMarkWith marks it detached.
  if (!mark.anchors.empty()) curves = viewCurves(file, mark.anchors.front().view);
  return drawMarkWith(file, mark, curves ? &*curves : nullptr, markEntities(file.drawing(), mark.id));
}

}  // namespace detail

std::vector<Mark> marksOf(const DrawingFile& file) {
  std::vector<Mark> marks;
  std::set<int> ids;
  forEachMarkEntity(file.drawing(), [&](const engine::Layout&, const engine::Entity&, const detail::AppRecord& record) {
    auto mark = detail::markFromRecord(record);
    // Only the first record read for each id makes a mark, in sheet order, since every line of a
    // mark carries the same record.
    if (mark && ids.insert(mark->id).second) marks.push_back(std::move(*mark));
  });
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.id < b.id; });
  return marks;
}

// Draws a centre mark on each circle or arc of the view that spans at least half a turn and is not
// already marked; returns how many were drawn.
int addCentreMarks(DrawingFile& file, const std::string& view) {
  const auto curves = detail::viewCurves(file, view);
  if (!curves) return 0;
  std::vector<CentreCandidate> candidates;
  for (const auto& [key, curve] : curves->curves) {
    const auto span = arcSpanMark(*curve);
    if (!span || *span < kMarkHalfTurn) continue;
    candidates.push_back({key, *detail::centreOf(*curve), *detail::radiusOf(*curve)});
  }
  // Largest radius first, so among concentric circles the biggest gets the mark and the smaller
  // ones are then near a taken centre.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const CentreCandidate& a, const CentreCandidate& b) { return a.radius > b.radius; });
  const std::vector<Mark> marks = marksOf(file);
  KnownMarks known;
  for (const Mark& mark : marks) known.add(mark, view);
  const MarkEntityIndex index = markEntityIndex(file.drawing());
  TakenCentres taken;
  // Centres of existing centre marks on this view start out as taken.
  for (const Mark& mark : marks) {
    if (mark.kind == MarkKind::centreMark && !mark.anchors.empty() && mark.anchors.front().view == view) {
      taken.add(mark.anchors.front().at);
    }
  }
  std::set<std::string> used;
  int count = 0;
  for (const CentreCandidate& candidate : candidates) {
    if (used.count(candidate.key) != 0 || known.centreKeys.count(candidate.key) != 0) continue;
    if (taken.near(candidate.centre)) continue;
    // The key and centre are claimed before drawing, so a failed draw still blocks later
    // candidates with the same key or centre.
    used.insert(candidate.key);
    taken.add(candidate.centre);
    if (drawNewMark(file, *curves, index, known, MarkKind::centreMark,
                    {Anchor{view, candidate.key, Anchor::Role::center, candidate.centre}})) {
      ++count;
    }
  }
  return count;
}

// Pairs parallel silhouette lines that share a curve key and draws a centreline midway between
// each pair, skipping keys and axes already covered; returns how many were drawn.
int addCentrelines(DrawingFile& file, const std::string& view) {
  const auto curves = detail::viewCurves(file, view);
  if (!curves) return 0;
  const std::vector<Outline> outlines = outlinesOf(file.drawing(), view);
  struct Pair {
    std::size_t i, j;
    Vector2 middle, direction;
    double length;
  };
  std::vector<Pair> pairs;
  // Outlines by key, so that pairing does not compare every two of them.
  std::map<std::string, std::vector<std::size_t>> byKey;
  // Each index list grows in ascending order, which upper_bound below relies on to visit only
  // later lines.
  for (std::size_t i = 0; i < outlines.size(); ++i) byKey[outlines[i].key].push_back(i);
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    const auto& sameKey = byKey[outlines[i].key];
    for (auto later = std::upper_bound(sameKey.begin(), sameKey.end(), i); later != sameKey.end(); ++later) {
      const std::size_t j = *later;
      const Vector2 v = unitMark(outlines[i].end - outlines[i].start);
      const Vector2 w = unitMark(outlines[j].end - outlines[j].start);
      // The cross product of the two unit directions is the sine of the angle between them, so
      // pairs further than about 1e-6 from parallel are dropped.
      if (std::fabs(w.y * v.x - v.y * w.x) > 1e-6) continue;
      const Vector2 mi = (outlines[i].start + outlines[i].end) * 0.5;
      const Vector2 mj = (outlines[j].start + outlines[j].end) * 0.5;
      // A pair's length is that of its longer line, and the longest pairs are drawn first.
      const double length = std::max(math::distance(outlines[i].start, outlines[i].end),
                                      math::distance(outlines[j].start, outlines[j].end));
      pairs.push_back({i, j, (mi + mj) * 0.5, v, length});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.length > b.length; });
  const std::vector<Mark> marks = marksOf(file);
  KnownMarks known;
  for (const Mark& mark : marks) known.add(mark, view);
  const MarkEntityIndex index = markEntityIndex(file.drawing());
  std::vector<AxisLine> axes;
  // Axes of existing outline-style centrelines pass through the midpoint of their two anchors, at
  // right angles to the line joining them.
  for (const Mark& mark : marks) {
    if (mark.kind != MarkKind::centreline || mark.anchors.size() != 2) continue;
    const Anchor& a = mark.anchors[0];
    if (a.view != view || a.role != Anchor::Role::curve) continue;
    const Vector2 d = mark.anchors[1].at - a.at;
    if (d.length() > 1e-9) axes.push_back({(a.at + mark.anchors[1].at) * 0.5, unitMark({-d.y, d.x})});
  }
  int count = 0;
  for (const Pair& pair : pairs) {
    const std::string& key = outlines[pair.i].key;
    // Keys that already have a same-key centreline are skipped, including keys drawn earlier in
    // this loop.
    if (known.centrelineKeys.count(key) != 0) continue;
    const Vector2 v = pair.direction, m = pair.middle;
    const bool sameAxis = std::any_of(axes.begin(), axes.end(), [&](const AxisLine& axis) {
      const Vector2 e = axis.direction, q = m - axis.point;
      // Same axis means parallel directions plus a middle point within 0.001 of the axis line;
      // that distance is the cross product of q with the unit direction.
      return std::fabs(e.y * v.x - e.x * v.y) < 1e-6 && std::fabs(e.y * q.x - e.x * q.y) < 0.001;
    });
    if (sameAxis) continue;
    // The axis is claimed before drawing, so a failed draw still blocks later pairs on it.
    axes.push_back({m, v});
    const Outline& i = outlines[pair.i];
    const Outline& j = outlines[pair.j];
    // Both anchors use the shared key and the midpoints of the two lines.
    std::vector<Anchor> anchors{Anchor{view, key, Anchor::Role::curve, (i.start + i.end) * 0.5},
                                Anchor{view, key, Anchor::Role::curve, (j.start + j.end) * 0.5}};
    if (drawNewMark(file, *curves, index, known, MarkKind::centreline, std::move(anchors))) ++count;
  }
  return count;
}

core::Result<int> addCentreline(DrawingFile& file, const Anchor& first, const Anchor& second) {
  if (first.view != second.view) return refusedMark("a centreline's two centres are on one view");
  if (first.role != Anchor::Role::center || second.role != Anchor::Role::center) {
    return refusedMark("a centreline runs through two centres");
  }
  auto id = detail::nextMarkId(file);
  if (core::isError(id)) return core::errorOf(id);
  // Extension 2.0 and attached, as for automatically added marks.
  Mark mark{core::valueOf(id), MarkKind::centreline, {first, second}, 2.0, false};
  // When the anchors do not resolve on the view, the add is refused.
  if (!detail::drawMark(file, mark)) return refusedMark("the view " + core::quoted(first.view) + " has no such curves");
  return mark.id;
}

core::Result<bool> removeMark(DrawingFile& file, int id) {
  engine::Drawing& drawing = file.drawing();
  const auto entities = detail::markEntities(drawing, id);
  // An id with no entities is refused, so a second removal of the same id reports an error.
  if (entities.empty()) return refusedMark("the drawing has no mark " + core::integerText(id));
  for (const auto& [layoutName, entityId] : entities) {
    if (engine::Layout* layout = drawing.layouts.findByName(layoutName)) (void)layout->remove(entityId);
  }
  return true;
}

unsigned refreshMarks(DrawingFile& file, const std::string& view) {
  const auto curves = detail::viewCurves(file, view);
  // The entities of all marks are indexed once for the whole refresh.
  const MarkEntityIndex index = markEntityIndex(file.drawing());
  unsigned failed = 0;
  // Each mark is a copy, so anchors updated while drawing do not touch the list; marks of other
  // views are skipped.
  for (Mark mark : marksOf(file)) {
    if (mark.anchors.empty() || mark.anchors.front().view != view) continue;
    const auto entities = index.find(mark.id);
    // When the view is gone, every mark on it becomes detached and counts as failed.
    if (!drawMarkWith(file, mark, curves ? &*curves : nullptr,
                      entities == index.end() ? MarkEntityIndex::mapped_type{} : entities->second)) {
      ++failed;
    }
  }
  // The number of marks left detached.
  return failed;
}

}  // namespace torv::kest::drawing
