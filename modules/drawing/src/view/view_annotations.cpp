/*
 * Draws the sheet annotations for section and detail views: a caption under the placed view and,
 * on the parent view's sheet, either a chain cutting line with thick ends, arrows and labels, or a
 * circle or rectangle around the detail area with its label. Every annotation goes through
 * addViewAnnotation, which puts it on the annotation layer, gives it a new handle and attaches an
 * app record naming its kind, view and label before the layout takes it. The layer and the chain
 * linetype are created the first time they are needed. Parent geometry is mapped from model space
 * to sheet space using the parent's view axes, target, position and scale.
 */
#include "torv/drawing/view_annotations.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::kest::drawing {
namespace {

constexpr const char* kAnnotationLayer = "KD_Annotation";
constexpr const char* kChainLinetype = "QV_CHAIN";

// Dividing by at least 1e-12 makes a zero vector come back as zero instead of NaN.
math::Vector2 unitOf(math::Vector2 v) { return v / std::max(v.length(), 1e-12); }

void makeAnnotationLayer(engine::Drawing& drawing) {
  // The lineweight is set only when the layer is created, so an existing layer keeps its own
  // weight.
  if (drawing.layers.findByName(kAnnotationLayer) == nullptr) drawing.layers.add(kAnnotationLayer)->lineweight = 25;
}

// A model point on the parent's sheet.
math::Vector2 sheetPointOn(const PlacedView& view, const math::Vector3& point) {
  // Projects the offset from the view target onto the view's right and up axes, then scales and
  // shifts it; e.g. a point 10 along right from the target, scale 0.5, position (100,50) lands at
  // (105,50).
  const auto [right, upward] = viewAxesOf(view.definition);
  const math::Vector3 d = point - view.target;
  return view.position + math::Vector2{math::dot(right, d), math::dot(upward, d)} * view.definition.scale;
}

// Returns the first view whose name equals the definition's parent; an empty parent name means the
// view has none.
std::optional<PlacedView> parentOf(const DrawingFile& file, const ViewDefinition& definition) {
  if (definition.parent.empty()) return std::nullopt;
  for (PlacedView& view : viewsOf(file)) {
    if (view.name == definition.parent) return std::move(view);
  }
  return std::nullopt;
}

void addCaption(DrawingFile& file, engine::Layout& layout, const std::string& name, const std::string& label,
                const std::string& text, double scale, math::Vector2 position, const math::Bounds2& bounds) {
  // The caption sits 6 units below the lowest scaled point of the view, e.g. min.y -20, scale 2,
  // position.y 100 gives y 54; with empty bounds it is 6 below the position.
  const double below = bounds.isEmpty() ? 0.0 : bounds.min.y * scale;
  addViewAnnotation(file.drawing(), layout, centredText({position.x, position.y + below - 6}, text, 3), "caption",
                    name, label);
}

std::unique_ptr<engine::PolylineEntity> openPolyline(std::vector<math::Vector2> points) {
  const std::size_t count = points.size();
  // Every vertex gets a zero bulge, so all segments are straight, and the polyline is left open.
  return std::make_unique<engine::PolylineEntity>(std::move(points), std::vector<double>(count, 0.0), false);
}

// Needs at least two points in p, which the caller checks; s is the unit sheet direction the
// arrows point.
void drawCuttingLine(engine::Drawing& drawing, engine::Layout& layout, const std::string& name,
                     const std::string& label, const std::vector<math::Vector2>& p, math::Vector2 s) {
  const auto add = [&](std::unique_ptr<engine::Entity> entity) {
    addViewAnnotation(drawing, layout, std::move(entity), "cutting", name, label);
  };
  auto chain = openPolyline(p);
  chain->linetype = kChainLinetype;
  add(std::move(chain));
  const std::size_t n = p.size();
  // a and b are the directions of the first and last segments, used to run the thick ends inward
  // and to push the labels outward.
  const math::Vector2 a = unitOf(p[1] - p[0]);
  const math::Vector2 b = unitOf(p[n - 1] - p[n - 2]);
  // A thick stroke 6 long at each end of the line, plus a corner piece at each interior bend
  // reaching 4 back along the incoming segment and 4 forward along the outgoing one.
  std::vector<std::vector<math::Vector2>> thick{{p[0], p[0] + a * 6}, {p[n - 1] - b * 6, p[n - 1]}};
  for (std::size_t k = 1; k + 1 < n; ++k) {
    thick.push_back({p[k] - unitOf(p[k] - p[k - 1]) * 4, p[k], p[k] + unitOf(p[k + 1] - p[k]) * 4});
  }
  for (auto& points : thick) {
    auto piece = openPolyline(std::move(points));
    piece->lineweight = 70;
    add(std::move(piece));
  }
  // q is s turned a quarter turn, giving the arrowhead's half-width direction.
  const math::Vector2 q{-s.y, s.x};
  // The outward direction points away from the line at each end: backwards along the first
  // segment, forwards along the last.
  for (const auto& [end, outward] : {std::pair{p[0], -a}, std::pair{p[n - 1], b}}) {
    add(std::make_unique<engine::LineEntity>(end, end + s * 6.5));
    const math::Vector2 base = end + s * 6.5;
    // The arrowhead runs from a base 1.2 either side of the leader end to a tip 10 along s;
    // repeating the third corner makes the four-corner solid a triangle.
    add(std::make_unique<engine::Solid2DEntity>(end + s * 10, base + q * 1.2, base - q * 1.2, base - q * 1.2));
    add(centredText(end + s * 7 + outward * 5, label, 2));
  }
}

}  // namespace

// Scales of 1 or more read "N : 1", smaller ones "1 : N" using the reciprocal, both to three
// significant digits; e.g. 2 gives "2 : 1" and 0.25 gives "1 : 4".
std::string scaleText(double scale) {
  char buffer[64];
  if (scale >= 1) {
    std::snprintf(buffer, sizeof buffer, "%.3g : 1", scale);
  } else {
    std::snprintf(buffer, sizeof buffer, "1 : %.3g", 1 / scale);
  }
  return buffer;
}

std::unique_ptr<engine::TextEntity> centredText(math::Vector2 point, const std::string& text, int vertical) {
  auto entity = std::make_unique<engine::TextEntity>(point, 5.0, 0.0, text);
  entity->hAlign = 1;
  // The vertical alignment code is passed through from the caller unchanged.
  entity->vAlign = static_cast<std::uint8_t>(vertical);
  return entity;
}

// The layer, handle and app record are all set while the entity is still owned here, then
// ownership moves to the layout.
void addViewAnnotation(engine::Drawing& drawing, engine::Layout& layout, std::unique_ptr<engine::Entity> entity,
                       const std::string& kind, const std::string& viewName, const std::string& label) {
  entity->setLayer(kAnnotationLayer);
  entity->handle = drawing.nextHandle();
  detail::AppRecord record{kind, 1, {}};
  record.fields["view"] = viewName;
  record.fields["label"] = label;
  detail::writeAppRecord(drawing, *entity, record);
  layout.add(std::move(entity));
}

void annotateSection(DrawingFile& file, engine::Layout& layout, const std::string& name,
                     const ViewDefinition& definition, math::Vector2 position, const math::Bounds2& bounds) {
  engine::Drawing& drawing = file.drawing();
  makeAnnotationLayer(drawing);
  if (drawing.linetypes.findByName(kChainLinetype) == nullptr) {
    drawing.linetypes.define(kChainLinetype, "Chain, 12 mm dashes and dots __ . __ . __", {12, -1.5, 0, -1.5}, {});
  }
  const SectionCut& section = *definition.section;
  const std::string& label = section.label;
  // With label A, ASME gives "SECTION A-A", any other standard gives "A-A".
  const std::string caption = file.standard() == Standard::asme ? "SECTION " + label + "-" + label : label + "-" + label;
  addCaption(file, layout, name, label, caption, definition.scale, position, bounds);
  const auto parent = parentOf(file, definition);
  // The caption is already drawn; the cutting line is skipped when there is no parent view or the
  // line has fewer than two points.
  if (!parent || section.line.size() < 2) return;
  // The cutting line goes on the parent's sheet, not on the layout holding the section view; if
  // that sheet is missing nothing more is drawn.
  engine::Layout* parentLayout = drawing.layouts.findByName(parent->sheet);
  if (parentLayout == nullptr) return;
  std::vector<math::Vector2> points;
  for (const auto& point : section.line) points.push_back(sheetPointOn(*parent, point));
  const auto [right, upward] = viewAxesOf(parent->definition);
  // The look direction is projected onto the parent's view plane and normalised; a look straight
  // along the parent's eye direction projects to zero, so the arrows collapse to their ends.
  const math::Vector2 s = unitOf({math::dot(right, section.look), math::dot(upward, section.look)});
  drawCuttingLine(drawing, *parentLayout, name, label, points, s);
}

void annotateDetail(DrawingFile& file, engine::Layout& layout, const std::string& name,
                    const ViewDefinition& definition, math::Vector2 position, const math::Bounds2& bounds) {
  engine::Drawing& drawing = file.drawing();
  makeAnnotationLayer(drawing);
  const Detail& detail = *definition.detail;
  const std::string& label = detail.label;
  // With label B and scale 2, ASME gives "DETAIL B SCALE 2 : 1", otherwise "B (2 : 1)".
  const std::string caption = file.standard() == Standard::asme
                                  ? "DETAIL " + label + " SCALE " + scaleText(definition.scale)
                                  : label + " (" + scaleText(definition.scale) + ")";
  addCaption(file, layout, name, label, caption, definition.scale, position, bounds);
  const auto parent = parentOf(file, definition);
  if (!parent) return;
  engine::Layout* parentLayout = drawing.layouts.findByName(parent->sheet);
  if (parentLayout == nullptr) return;
  // The boundary centre is mapped onto the parent sheet and its sizes are multiplied by the
  // parent's scale, not the detail's.
  const math::Vector2 c = sheetPointOn(*parent, detail.boundary.center);
  const double m = parent->definition.scale;
  double reach = 0;
  if (detail.boundary.circle) {
    reach = detail.boundary.radius * m;
    addViewAnnotation(drawing, *parentLayout, std::make_unique<engine::CircleEntity>(c, reach), "boundary", name,
                      label);
  } else {
    const double w = detail.boundary.halfWidth * m;
    const double h = detail.boundary.halfHeight * m;
    // For a rectangle, reach is the half-diagonal, e.g. w 3 and h 4 give 5, so the label clears
    // the corners.
    reach = std::sqrt(w * w + h * h);
    std::vector<math::Vector2> corners{c + math::Vector2{-w, -h}, c + math::Vector2{w, -h}, c + math::Vector2{w, h},
                                       c + math::Vector2{-w, h}};
    addViewAnnotation(drawing, *parentLayout,
                      std::make_unique<engine::PolylineEntity>(std::move(corners), std::vector<double>(4, 0.0), true),
                      "boundary", name, label);
  }
  // The (1,1) direction times sqrt(0.5) has unit length, so the label sits reach+4 from the centre
  // along the 45° diagonal; reach 5 puts it about (6.36, 6.36) away.
  addViewAnnotation(drawing, *parentLayout, centredText(c + math::Vector2{1, 1} * (std::sqrt(0.5) * (reach + 4)), label, 2),
                    "boundary", name, label);
}

}  // namespace torv::kest::drawing
