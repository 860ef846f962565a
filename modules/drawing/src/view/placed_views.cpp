/*
 * Reads and writes drawing views placed on sheets, each stored as a block reference carrying an
 * app record with a JSON view definition, a name and a model target point. viewsOf walks the
 * layouts that sheetNames lists and turns each qualifying reference into a PlacedView, with bounds
 * taken from the block's curves on the visible layer. Sheet-to-model conversions divide the offset
 * from the reference's insertion point by the view scale and lay it along the right and upward
 * axes from viewAxesOf, starting at the target. orientationNamed maps standard view names to
 * eye-direction and up-vector pairs.
 */
#include <cmath>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {
namespace {

// Only entities on this layer count toward a view's bounds, so curves on any other layer never
// widen it.
constexpr const char* kVisibleLayer = "KD_Visible";

// Visible curves of the view's block, in the block's own coordinates.
math::Bounds2 visibleBoundsOf(const engine::Drawing& drawing, const std::string& blockName) {
  math::Bounds2 bounds;
  const engine::Block* block = drawing.blocks.findByName(blockName);
  // An unknown block name yields empty bounds rather than an error.
  if (block == nullptr) return bounds;
  for (const auto& entity : block->entities) {
    if (entity->layer != kVisibleLayer) continue;
    const math::Bounds2 box = entity->bounds();
    if (!box.isEmpty()) bounds.add(box);
  }
  return bounds;
}

// The sheet point e as a model point on the view's plane through its target.
math::Vector3 modelPointOf(const PlacedView& view, math::Vector2 sheetPoint) {
  // With scale 2, position (100,50) and sheet point (110,50), e is (5,0), so the result lies 5
  // model units along the right axis from the target.
  const math::Vector2 e = (sheetPoint - view.position) / view.definition.scale;
  const auto [right, upward] = viewAxesOf(view.definition);
  return view.target + right * e.x + upward * e.y;
}

// Up is z with its component along the eye removed. For a=1, b=-1 this gives toEye (1,-1,1)/√3 and
// up (-1,1,2)/√6.
std::pair<math::Vector3, math::Vector3> isoOrientation(double a, double b) {
  const math::Vector3 toEye = math::Vector3{a, b, 1}.normalized();
  const math::Vector3 z{0, 0, 1};
  return {toEye, (z - toEye * math::dot(z, toEye)).normalized()};
}

}  // namespace

// Crossing twice gives an orthonormal pair even when definition.up is not perpendicular to the
// eye. For toEye (0,-1,0) and up z, right is (1,0,0) and upward is (0,0,1).
std::pair<math::Vector3, math::Vector3> viewAxesOf(const ViewDefinition& definition) {
  const math::Vector3 eye = definition.toEye.normalized();
  const math::Vector3 right = math::cross(definition.up, eye).normalized();
  return {right, math::cross(eye, right).normalized()};
}

void writeViewRecord(engine::Drawing& drawing, engine::Entity& reference, const std::string& name,
                     const ViewDefinition& definition, const math::Vector3& target, ViewLink link) {
  // The link is taken by value, so the serialized definition is added only to this copy before it
  // is turned into the record.
  link.definition = definitionToJson(definition);
  detail::AppRecord record = detail::viewRecord(link);
  record.fields["name"] = name;
  // placedViewOf reads these three fields back and uses 0 for any that are missing.
  record.fields["targetX"] = target.x;
  record.fields["targetY"] = target.y;
  record.fields["targetZ"] = target.z;
  detail::writeAppRecord(drawing, reference, record);
}

// Appends at most one view. It silently skips entities that are not block references or that lack
// a record, a view link or a definition that parses.
void placedViewOf(const std::string& sheet, const engine::Drawing& drawing, const engine::Entity& entity,
                  std::vector<PlacedView>& views) {
  const auto* reference = dynamic_cast<const engine::BlockReferenceEntity*>(&entity);
  if (reference == nullptr) return;
  const auto record = detail::appRecordOf(entity);
  if (!record) return;
  auto link = detail::viewLinkOf(*record);
  if (!link) return;
  auto definition = definitionFromJson(link->definition);
  if (!definition) return;
  PlacedView view;
  view.name = record->text("name").value_or("");
  view.sheet = sheet;
  view.position = reference->insertion;
  view.definition = std::move(*definition);
  view.link = std::move(*link);
  view.target = {record->number("targetX").value_or(0), record->number("targetY").value_or(0),
                 record->number("targetZ").value_or(0)};
  view.bounds = visibleBoundsOf(drawing, reference->blockName);
  views.push_back(std::move(view));
}

std::vector<PlacedView> viewsOf(const DrawingFile& file) {
  std::vector<PlacedView> views;
  const engine::Drawing& drawing = file.drawing();
  // Layouts named by sheetNames but not found are skipped.
  for (const std::string& sheet : sheetNames(drawing.layouts)) {
    const auto* layout = drawing.layouts.findByName(sheet);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) placedViewOf(layout->name, drawing, *entity, views);
  }
  return views;
}

Boundary circleOn(const PlacedView& view, math::Vector2 center, double radius) {
  Boundary boundary;
  boundary.center = modelPointOf(view, center);
  boundary.circle = true;
  // A 10-unit sheet radius at scale 2 becomes 5 model units.
  boundary.radius = radius / view.definition.scale;
  return boundary;
}

Boundary rectangleOn(const PlacedView& view, math::Vector2 center, math::Vector2 size) {
  Boundary boundary;
  boundary.center = modelPointOf(view, center);
  boundary.halfWidth = size.x * 0.5 / view.definition.scale;
  boundary.halfHeight = size.y * 0.5 / view.definition.scale;
  return boundary;
}

// Returns the eye direction first and the up vector second, the same order isoOrientation uses;
// unknown names give nullopt.
std::optional<std::pair<math::Vector3, math::Vector3>> orientationNamed(const std::string& name) {
  using Pair = std::pair<math::Vector3, math::Vector3>;
  const math::Vector3 z{0, 0, 1};
  if (name == "front") return Pair{{0, -1, 0}, z};
  if (name == "back") return Pair{{0, 1, 0}, z};
  if (name == "right") return Pair{{1, 0, 0}, z};
  if (name == "left") return Pair{{-1, 0, 0}, z};
  // For top and bottom, z would be parallel to the eye, so ±y serves as up.
  if (name == "top") return Pair{{0, 0, 1}, {0, 1, 0}};
  if (name == "bottom") return Pair{{0, 0, -1}, {0, -1, 0}};
  // Plain "iso" is the same orientation as "iso_se".
  if (name == "iso" || name == "iso_se") return isoOrientation(1, -1);
  if (name == "iso_sw") return isoOrientation(-1, -1);
  if (name == "iso_ne") return isoOrientation(1, 1);
  if (name == "iso_nw") return isoOrientation(-1, 1);
  return std::nullopt;
}

}  // namespace torv::kest::drawing
