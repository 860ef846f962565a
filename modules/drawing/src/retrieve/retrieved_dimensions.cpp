/*
 * Creates drawing dimensions on one placed view from the model's own values: sketch distance,
 * radius, diameter and angle constraints, and extrusion distances. retrieveDimensions builds a
 * ViewProjection, collects the model keys already dimensioned on that view, and runs each sketch
 * through SketchOnView before trying the extrusions. Every candidate needs drawing anchors found
 * at its projected points. It is placed clear of earlier placements kept in projection.lines, and
 * kept only if the drawing measures the model's value. setModelDimension works the other way,
 * writing an expression back into the model.
 */
#include "torv/drawing/retrieved_dimensions.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

#include "torv/core/error.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_anchors.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature.hpp"
#include "torv/params/parameter_table.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::drawing {
namespace {

using RetrievedKey = std::tuple<std::uint64_t, std::uint64_t, std::string>;

// The divisor never drops below 1e-12, so a zero vector stays zero instead of becoming NaN.
math::Vector3 unitOrZero(const math::Vector3& v) { return v / std::max(v.length(), 1e-12); }
math::Vector2 unitOrZero(math::Vector2 v) { return v / std::max(v.length(), 1e-12); }

// Only model-linked dimensions whose first anchor lies on this view count. Their feature,
// constraint and input keys mark what must not be added again.
std::set<RetrievedKey> retrievedOn(const DrawingFile& file, const std::string& view) {
  std::set<RetrievedKey> keys;
  for (const PlacedDimension& dimension : dimensionsOf(file)) {
    const auto& spec = dimension.spec;
    if (!spec.model || spec.anchors.empty() || spec.anchors.front().view != view) continue;
    keys.emplace(spec.model->feature, spec.model->constraint, spec.model->input);
  }
  return keys;
}

math::Vector3 sketchDirectionInView(const model::SketchFrame& frame, const math::Matrix4& toShown,
                                    math::Vector2 direction) {
  return toShown.transformDirection(frame.x * direction.x + frame.y * direction.y);
}

// u must be a unit vector. It counts as horizontal when it has no up component, and as vertical
// when it has no right component. Any slanted direction gives nothing.
std::optional<DimKind> linearKind(const detail::ViewProjection& projection, const math::Vector3& u) {
  if (std::abs(math::dot(u, projection.up)) < 1e-9) return DimKind::horizontal;
  if (std::abs(math::dot(u, projection.right)) < 1e-9) return DimKind::vertical;
  return std::nullopt;
}

// Undoes toSheet's offset and scale, giving the view-local units that spec.place is given in.
math::Vector2 viewPointOfSheet(const detail::ViewProjection& projection, math::Vector2 sheet) {
  return (sheet - projection.view.position) / projection.view.definition.scale;
}

// One sketch feature's dimensions on the view.
struct SketchOnView {
  const model::Design& design;
  DrawingFile& file;
  detail::ViewProjection& projection;
  const std::set<RetrievedKey>& done;
  std::vector<math::Vector2>& radiusCentres;
  std::vector<int>& added;
  const model::Feature& feature;
  const sketch::Sketch& sketch;
  model::SketchFrame frame;
  math::Matrix4 toShown;
  bool parallel = false;

  math::Vector3 point(math::Vector2 p) const { return detail::sketchPointInView(frame, toShown, p); }
  math::Vector2 sheet(math::Vector2 p) const { return detail::toSheet(projection, point(p)); }

  // Only dimensions whose measured value matched are recorded in added.
  void add(DimensionSpec spec, double value) {
    const auto [id, kept] = detail::addRetrievedDimension(file, spec, value);
    if (kept) added.push_back(id);
  }

  // A distance runs from p1 to p2, a horizontal distance along the sketch x axis, and a vertical
  // one along y. The direction must lie in the view plane, so that the drawing shows its true
  // length. A horizontal or vertical constraint that does not land on a sheet axis is dropped,
  // while a plain distance falls back to an aligned dimension. The second anchor is only sought
  // once the first is found.
  void linear(const sketch::Constraint& c, DimensionSpec spec) {
    if (c.points.size() != 2) return;
    const auto p1 = sketch.pointPosition(c.points[0]);
    const auto p2 = sketch.pointPosition(c.points[1]);
    if (core::isError(p1) || core::isError(p2)) return;
    math::Vector2 along{1, 0};
    if (c.kind == sketch::ConstraintKind::distance) along = core::valueOf(p2) - core::valueOf(p1);
    if (c.kind == sketch::ConstraintKind::verticalDistance) along = {0, 1};
    const math::Vector3 direction = sketchDirectionInView(frame, toShown, along);
    if (direction.length() < 1e-12 || !detail::showsTrue(projection, direction)) return;
    const auto kind = linearKind(projection, unitOrZero(direction));
    if (!kind && c.kind != sketch::ConstraintKind::distance) return;
    spec.kind = kind.value_or(DimKind::aligned);
    const math::Vector3 m1 = point(core::valueOf(p1));
    const math::Vector3 m2 = point(core::valueOf(p2));
    const auto a1 = detail::anchorAt(file, projection, m1);
    const auto a2 = a1 ? detail::anchorAt(file, projection, m2) : std::nullopt;
    if (!a1 || !a2) return;
    spec.anchors = {*a1, *a2};
    spec.place = detail::placeLinearDimension(projection, detail::toSheet(projection, m1),
                                              detail::toSheet(projection, m2));
    add(std::move(spec), c.value);
  }

  // A circle shows as a true circle only when the sketch faces the viewer, hence the parallel
  // check. The leader starts at 45° on circles and at the middle angle on arcs. Each earlier
  // centre within 0.5 sheet units turns a circle's leader a further 90°, so a second concentric
  // circle uses 135°. The text sits 10 sheet units outward from the curve.
  void radial(const sketch::Constraint& c, DimensionSpec spec) {
    if (!parallel || c.entities.empty()) return;
    const auto* record = sketch.findEntity(c.entities.front());
    if (record == nullptr) return;
    math::Vector2 centre;
    double radius = 0;
    double angle = std::numbers::pi / 4;
    const bool circle = std::holds_alternative<sketch::Circle>(record->geometry);
    if (circle) {
      const auto& shape = std::get<sketch::Circle>(record->geometry);
      centre = shape.center, radius = shape.radius;
    } else if (const auto* arc = std::get_if<sketch::Arc>(&record->geometry)) {
      centre = arc->center, radius = arc->radius, angle = (arc->start + arc->end) / 2;
    } else {
      return;
    }
    const math::Vector2 centreOnSheet = sheet(centre);
    if (circle) {
      const auto k = std::count_if(radiusCentres.begin(), radiusCentres.end(),
                                   [&](math::Vector2 o) { return (o - centreOnSheet).length() <= 0.5; });
      angle += static_cast<double>(k) * std::numbers::pi / 2;
    }
    radiusCentres.push_back(centreOnSheet);
    const math::Vector2 onCurve = sheet(centre + math::Vector2{std::cos(angle), std::sin(angle)} * radius);
    auto anchor = anchorNear(file, projection.view.name, onCurve, Anchor::Role::curve, 0.5);
    if (core::isError(anchor)) return;
    spec.kind = c.kind == sketch::ConstraintKind::radius ? DimKind::radius : DimKind::diameter;
    spec.anchors = {core::valueOf(anchor)};
    spec.place = viewPointOfSheet(projection, onCurve + unitOrZero(onCurve - centreOnSheet) * 10.0);
    add(std::move(spec), c.value);
  }

  // Only the first two entities count, and both must be lines. Each is anchored at its midpoint.
  // The text goes at the average of their four endpoints on the sheet.
  void angular(const sketch::Constraint& c, DimensionSpec spec) {
    if (!parallel || c.entities.size() < 2) return;
    std::vector<Anchor> anchors;
    math::Vector2 sum;
    for (std::size_t k = 0; k < 2; ++k) {
      const auto* record = sketch.findEntity(c.entities[k]);
      const auto* line = record ? std::get_if<sketch::Line>(&record->geometry) : nullptr;
      if (line == nullptr) return;
      auto anchor = anchorNear(file, projection.view.name, sheet((line->start + line->end) * 0.5),
                               Anchor::Role::curve, 0.5);
      if (core::isError(anchor)) return;
      anchors.push_back(core::valueOf(anchor));
      sum = sum + sheet(line->start) + sheet(line->end);
    }
    spec.kind = DimKind::angular;
    spec.anchors = std::move(anchors);
    spec.place = viewPointOfSheet(projection, sum * 0.25);
    add(std::move(spec), c.value);
  }

  // Besides distance, every kind ordered at or after horizontalDistance counts as dimensional, so
  // this test depends on the enum's order. Such kinds with no case below are skipped. Sketch
  // constraints are keyed with an empty input; extrusions are keyed with constraint 0 and input
  // "distance".
  void retrieve() {
    for (const sketch::Constraint& c : sketch.constraints) {
      const bool dimensional = c.kind == sketch::ConstraintKind::distance ||
                               c.kind >= sketch::ConstraintKind::horizontalDistance;
      if (!dimensional || done.contains({feature.id.value, c.id, std::string()})) continue;
      DimensionSpec spec;
      spec.model = ModelLink{feature.id.value, c.id, "", detail::parameterName(design, c.parameter)};
      switch (c.kind) {
        case sketch::ConstraintKind::distance:
        case sketch::ConstraintKind::horizontalDistance:
        case sketch::ConstraintKind::verticalDistance:
          linear(c, std::move(spec));
          break;
        case sketch::ConstraintKind::radius:
        case sketch::ConstraintKind::diameter:
          radial(c, std::move(spec));
          break;
        case sketch::ConstraintKind::angle:
          angular(c, std::move(spec));
          break;
        default:
          break;
      }
    }
  }
};

// Gives 0 unless the distance input holds a parameter id. parameterName then turns 0 into an empty
// name.
std::uint64_t distanceParameter(const model::Feature& feature) {
  const auto* value = feature.inputValue("distance");
  const auto* id = value ? std::get_if<std::uint64_t>(value) : nullptr;
  return id ? *id : 0;
}

// The extrusion must run within the view plane, so a sketch normal with any part toward the eye
// ends the search. Each non-construction line end is extruded by plus and minus the length. The
// first pair of points that both anchor and measure the model's length is kept, so each extrusion
// adds at most one dimension. Only the first profile's sketch is used.
void retrieveExtrusion(DrawingFile& file, const model::Design& design, detail::ViewProjection& projection,
                       const model::Feature& feature, std::vector<int>& added) {
  const auto distance = design.featureValue(feature.id, "distance");
  const auto* profile = feature.inputValue("profile");
  const auto* profiles = profile ? std::get_if<std::vector<model::ProfileRef>>(profile) : nullptr;
  if (core::isError(distance) || profiles == nullptr || profiles->empty()) return;
  const model::Feature* sketchFeature = design.feature(profiles->front().sketch);
  if (sketchFeature == nullptr || !sketchFeature->sketch) return;
  const auto frame = design.sketchFrame(sketchFeature->id);
  if (core::isError(frame)) return;
  const math::Matrix4 toShown = design.transformBetween(sketchFeature->component, projection.shown);
  const math::Vector3 n = unitOrZero(toShown.transformDirection(core::valueOf(frame).normal));
  if (std::abs(math::dot(n, projection.toEye)) >= 1e-6) return;
  const double length = core::valueOf(distance).value;
  for (const auto& record : sketchFeature->sketch->entities) {
    const auto* line = std::get_if<sketch::Line>(&record.geometry);
    if (line == nullptr || record.construction) continue;
    for (const math::Vector2 end : {line->start, line->end}) {
      for (const double sign : {1.0, -1.0}) {
        const math::Vector3 b = detail::sketchPointInView(core::valueOf(frame), toShown, end);
        const math::Vector3 e = b + n * (sign * length);
        const auto ab = detail::anchorAt(file, projection, b);
        const auto ae = ab ? detail::anchorAt(file, projection, e) : std::nullopt;
        if (!ab || !ae) continue;
        DimensionSpec spec;
        spec.kind = linearKind(projection, n).value_or(DimKind::aligned);
        spec.anchors = {*ab, *ae};
        spec.place = detail::placeLinearDimension(projection, detail::toSheet(projection, b),
                                                  detail::toSheet(projection, e));
        spec.model = ModelLink{feature.id.value, 0, "distance", detail::parameterName(design, distanceParameter(feature))};
        const auto [id, kept] = detail::addRetrievedDimension(file, spec, length);
        if (kept) {
          added.push_back(id);
          return;
        }
      }
    }
  }
}

}  // namespace

namespace detail {

// right is up crossed with toEye. A component of 0 means the design's root is shown.
ViewProjection projectionOf(const model::Design& design, const PlacedView& view) {
  ViewProjection projection;
  projection.view = view;
  projection.toEye = unitOrZero(view.definition.toEye);
  projection.up = unitOrZero(view.definition.up);
  projection.right = unitOrZero(math::cross(projection.up, projection.toEye));
  projection.shown = view.definition.component != 0 ? model::ComponentId(view.definition.component) : design.root;
  return projection;
}

// An orthographic projection: the offset from the target, measured along right and up.
math::Vector2 inViewOf(const ViewProjection& projection, const math::Vector3& point) {
  const math::Vector3 d = point - projection.view.target;
  return {math::dot(d, projection.right), math::dot(d, projection.up)};
}

// Example: scale 0.5, position (100, 50) and in-view (20, -10) give sheet (110, 45).
math::Vector2 toSheet(const ViewProjection& projection, const math::Vector3& point) {
  return inViewOf(projection, point) * projection.view.definition.scale + projection.view.position;
}

math::Vector3 sketchPointInView(const model::SketchFrame& frame, const math::Matrix4& toShown, math::Vector2 point) {
  return toShown.transformPoint(frame.origin + frame.x * point.x + frame.y * point.y);
}

// The tolerance 1e-6 applies to the cosine between the unit direction and the view direction.
bool showsTrue(const ViewProjection& projection, const math::Vector3& direction) {
  return std::abs(math::dot(unitOrZero(direction), projection.toEye)) < 1e-6;
}

std::string parameterName(const model::Design& design, std::uint64_t id) {
  if (id == 0) return {};
  const params::Parameter* parameter = design.parameters.findById(id);
  return parameter ? parameter->name : std::string();
}

// Searches for an end anchor, then a centre anchor, within 0.5 sheet units. The anchor's stored
// view point must also match the exact projection within a relative 1e-4, and never less than
// 1e-4. For a point 200 units from the target, that tolerance is 0.02.
std::optional<Anchor> anchorAt(const DrawingFile& file, const ViewProjection& projection,
                               const math::Vector3& point) {
  const math::Vector2 v = inViewOf(projection, point);
  const math::Vector2 s = toSheet(projection, point);
  const double tolerance = std::max(v.length(), 1.0) * 1e-4;
  for (const Anchor::Role role : {Anchor::Role::end, Anchor::Role::center}) {
    auto anchor = anchorNear(file, projection.view.name, s, role, 0.5);
    if (!core::isError(anchor) && (core::valueOf(anchor).at - v).length() <= tolerance) return core::valueOf(anchor);
  }
  return std::nullopt;
}

// Positions are taken relative to the view position, with n turned away from it, so dimensions
// stack outward. lo and hi are the extent along d, padded by 2. The offset starts 10 past the
// midpoint. Any earlier parallel line on the same side, within 7.9 of the offset and overlapping
// the extent, pushes it to that line's offset plus 8, and the scan repeats until nothing moves.
// Example: a midpoint 30 out starts at 40, and an overlapping line at 40 moves it to 48.
math::Vector2 placeLinearDimension(ViewProjection& projection, math::Vector2 p, math::Vector2 q) {
  const math::Vector2 pos = projection.view.position;
  const math::Vector2 d = unitOrZero(q - p);
  math::Vector2 n{-d.y, d.x};
  const math::Vector2 m = (p + q) * 0.5;
  if (math::dot(n, m - pos) < 0) n = n * -1.0;
  const double lo = std::min(math::dot(d, p - pos), math::dot(d, q - pos)) - 2;
  const double hi = std::max(math::dot(d, p - pos), math::dot(d, q - pos)) + 2;
  const double along = math::dot(n, m - pos);
  double offset = along + 10;
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& line : projection.lines) {
      if (std::abs(d.y * line.direction.x - d.x * line.direction.y) >= 1e-6) continue;
      if (math::dot(n, line.normal) <= 0.5 || std::abs(line.offset - offset) >= 7.9) continue;
      const double a = math::dot(d, line.direction * line.from);
      const double b = math::dot(d, line.direction * line.to);
      if (std::max(a, b) < lo || std::min(a, b) > hi) continue;
      offset = line.offset + 8;
      moved = true;
    }
  }
  // The stored extent drops the padding; the padding is added again when later lines are compared.
  projection.lines.push_back({d, n, offset, lo + 2, hi - 2});
  return (n * (offset - along) + m - pos) / projection.view.definition.scale;
}

// Adding and then measuring is the only check: the drawing's measured value must match value
// within 1e-6 relative, and never less than 1e-6. A mismatch, or a dimension missing from the
// list, removes it again. A failed add returns id 0.
std::pair<int, bool> addRetrievedDimension(DrawingFile& file, const DimensionSpec& spec, double value) {
  auto added = addDimension(file, spec);
  if (core::isError(added)) return {0, false};
  const int id = core::valueOf(added);
  for (const PlacedDimension& dimension : dimensionsOf(file)) {
    if (dimension.id != id) continue;
    if (std::abs(dimension.value - value) <= std::max(std::abs(value), 1.0) * 1e-6) return {id, true};
    break;
  }
  (void)removeDimension(file, id);
  return {id, false};
}

}  // namespace detail

// If several views share the name, the last one found is used. done is read once before anything
// is added. Sketch passes run before extrusions, sharing radius centres and placement lines. A
// sketch counts as facing the viewer when its normal's cosine with the view direction exceeds
// 0.999999.
core::Result<std::vector<int>> retrieveDimensions(DrawingFile& file, const model::Design& design,
                                                  const std::string& view) {
  std::optional<PlacedView> placed;
  for (PlacedView& each : viewsOf(file)) {
    if (each.name == view) placed = std::move(each);
  }
  if (!placed) return core::refused("the drawing has no view " + core::quoted(view));
  detail::ViewProjection projection = detail::projectionOf(design, *placed);
  const std::set<RetrievedKey> done = retrievedOn(file, view);
  std::vector<int> added;
  std::vector<math::Vector2> radiusCentres;
  for (const model::Feature& feature : design.features) {
    if (feature.suppressed || !feature.sketch) continue;
    const auto frame = design.sketchFrame(feature.id);
    if (core::isError(frame)) continue;
    SketchOnView on{design, file, projection, done, radiusCentres, added, feature, *feature.sketch,
                    core::valueOf(frame), design.transformBetween(feature.component, projection.shown)};
    const math::Vector3 normal = unitOrZero(on.toShown.transformDirection(on.frame.normal));
    on.parallel = std::abs(math::dot(normal, projection.toEye)) > 0.999999;
    on.retrieve();
  }
  for (const model::Feature& feature : design.features) {
    if (feature.suppressed || feature.type != "extrude" || done.contains({feature.id.value, 0, "distance"})) continue;
    retrieveExtrusion(file, design, projection, feature, added);
  }
  return added;
}

// Only dimensions linked to the model can be changed. A non-zero constraint id sets that sketch
// dimension. Constraint 0 marks a feature input, named by link.input, which is set from the
// expression.
core::Result<bool> setModelDimension(model::Design& design, const DrawingFile& file, int id,
                                     const std::string& expression) {
  const auto dimensions = dimensionsOf(file);
  const auto found = std::find_if(dimensions.begin(), dimensions.end(), [id](const auto& d) { return d.id == id; });
  if (found == dimensions.end()) return core::refused("the drawing has no dimension " + std::to_string(id));
  if (!found->spec.model) {
    return core::refused("dimension " + std::to_string(id) +
                         " is not the model's: it has no value of the model's to change");
  }
  const ModelLink& link = *found->spec.model;
  if (link.constraint != 0) {
    auto changed = design.setSketchDimension(model::FeatureId(link.feature), link.constraint, expression);
    if (core::isError(changed)) return core::errorOf(changed);
    return true;
  }
  const model::FeatureInputArgument argument{expression};
  auto changed = design.setFeatureInput(model::FeatureId(link.feature), link.input, &argument);
  if (core::isError(changed)) return core::errorOf(changed);
  return true;
}

}  // namespace torv::kest::drawing
