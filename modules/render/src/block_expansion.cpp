/*
 * Flattens a block reference into transformed polylines, recursing through nested references and
 * arrays while one budget counts the work done. expandBlockReference finds the block, composes its
 * transform with the parent's, re-evaluates a dirty dynamic block and hands each entity to
 * expandEntity. expandEntity charges one unit per entity, then draws lines, circles, arcs and
 * polylines or recurses into a nested reference one level deeper. Arrays become one-cell clones
 * that are each expanded on their own. Kinds that cannot be drawn as lines only set
 * needsEntityPaint, and appendBlockReference, the entry point, sets it every time.
 */
#include "torv/render/block_expansion.hpp"

#include <cmath>

#include "display_producers.hpp"
#include "torv/engine/arc_points.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/render/display_curves.hpp"

namespace torv::render {
namespace {

using math::Vector2;

using detail::kFullTurn;
// Fixed point counts, not scaled by zoom as circleSegments is.
constexpr int kCircleSegments = 32;
constexpr int kArcSegments = 16;

// Takes `cost` from the budget; false, and the budget spent for good, when
// it has not that much left.
bool charge(ExpansionBudget& budget, std::size_t cost) noexcept {
  // Exhaustion sticks: with 3 units left, a cost of 5 fails and so does every later charge, even a
  // charge of 1.
  if (budget.exhausted || cost > budget.left) {
    budget.exhausted = true;
    return false;
  }
  budget.left -= cost;
  return true;
}

void appendWithin(DisplayList& list, std::vector<Vector2> polyline, ExpansionBudget& budget) {
  // The cost is the point count, and a polyline that does not fit is dropped whole, never cut
  // short.
  if (charge(budget, polyline.size())) list.polylines.push_back(std::move(polyline));
}

// The 2D part turns the plane over.
bool mirrors(const math::Matrix4& t) noexcept { return t.m[0] * t.m[5] - t.m[1] * t.m[4] < 0; }

double angleOf(Vector2 v) noexcept { return std::atan2(v.y, v.x); }

void expandArc(const engine::ArcEntity& arc, const math::Matrix4& t, DisplayList& list, ExpansionBudget& budget) {
  Vector2 s = t.transformPoint(arc.startPoint()), q = t.transformPoint(arc.endPoint());
  const Vector2 c = t.transformPoint(arc.center);
  // A mirror reverses the arc's direction; walking from the other end keeps
  // the walk counter-clockwise over the same image.
  if (mirrors(t)) std::swap(s, q);
  // The angles are taken after the transform, so a rotation needs no separate handling.
  const double a0 = angleOf(s - c);
  double sweep = angleOf(q - c) - a0;
  // The sweep lies in (0, 2 pi]: a0 = 3 and an end angle of -3 give -6, which becomes about 0.283;
  // equal ends give a full turn.
  if (sweep <= 0) sweep += kFullTurn;
  // The radius is measured to the transformed start point, so a non-uniform scale still gives a
  // circular arc.
  appendWithin(list, arcPoints(c, math::distance(s, c), a0, sweep, kArcSegments), budget);
}

void expandPolyline(const engine::PolylineEntity& polyline, const math::Matrix4& t, DisplayList& list,
                    ExpansionBudget& budget) {
  const auto& v = polyline.vertices;
  if (v.size() < 2) return;
  const std::size_t first = list.polylines.size();
  // A closed polyline gets one more segment, from the last vertex back to the first.
  const std::size_t segments = polyline.closed ? v.size() : v.size() - 1;
  // Work stops part way through when the budget runs out, leaving the segments already appended.
  for (std::size_t i = 0; i < segments && !budget.exhausted; ++i) {
    if (std::fabs(polyline.bulgeAt(i)) < 1e-10) {
      appendWithin(list, {t.transformPoint(v[i]), t.transformPoint(v[(i + 1) % v.size()])}, budget);
      continue;
    }
    // Bulged segments are sampled in block space and only then transformed point by point.
    std::vector<Vector2> points = segmentPoints(polyline, i, kArcSegments);
    for (Vector2& p : points) p = t.transformPoint(p);
    appendWithin(list, std::move(points), budget);
  }
  if (polyline.ltgen) joinPolylines(list.polylines, first);
}

}  // namespace

void expandBlockReference(engine::BlockReferenceEntity& r, const engine::Drawing& drawing, const math::Matrix4& m,
                          DisplayList& list, int depth, ExpansionBudget& budget) {
  // The depth limit and an exhausted budget both end the recursion; nothing is drawn past them.
  if (depth > kMostExpansionDepth || budget.exhausted) return;
  // Each cell comes back here as a single 1 by 1 reference, so this branch never repeats for a
  // cell.
  if (r.columns > 1 || r.rows > 1) return expandArray(r, drawing, m, list, depth, budget);
  // A stored block pointer comes first; an unknown name draws nothing.
  const engine::Block* b = r.block ? r.block : drawing.blocks.findByName(r.blockName);
  if (!b) return;
  const math::Matrix4 t = m * r.blockTransform(b);
  // Evaluation needs the stored pointer; a block found only by name is drawn as its plain
  // entities.
  if (r.dynamicDirty && r.block && r.block->isDynamic) {
    // Every clone it makes is work the budget pays for.
    if (!charge(budget, r.block->entities.size())) return;
    r.block->evaluateDynamic(r);
  }
  const auto& entities = !r.evaluatedEntities.empty() ? r.evaluatedEntities : b->entities;
  for (const auto& e : entities) {
    if (budget.exhausted) break;
    expandEntity(*e, drawing, t, list, depth, budget);
  }
  // Attributes are not expanded here, so the entity painter has to draw them.
  if (!r.attributes.empty()) list.needsEntityPaint = true;
}

void expandArray(engine::BlockReferenceEntity& r, const engine::Drawing& drawing, const math::Matrix4& m,
                 DisplayList& list, int depth, ExpansionBudget& budget) {
  for (const Vector2 offset : r.arrayOffsets()) {
    // Each cell costs one unit before its clone is made, and cells do not add to the depth.
    if (!charge(budget, 1)) return;
    auto copy = r.clone();
    auto& cell = static_cast<engine::BlockReferenceEntity&>(*copy);
    cell.columns = 1;
    cell.rows = 1;
    cell.columnSpacing = 0;
    cell.rowSpacing = 0;
    cell.insertion = r.insertion + offset;
    // The cell keeps the resolved block, so the name lookup is not repeated.
    cell.block = r.block;
    expandBlockReference(cell, drawing, m, list, depth, budget);
  }
}

void expandEntity(engine::Entity& e, const engine::Drawing& drawing, const math::Matrix4& t, DisplayList& list,
                  int depth, ExpansionBudget& budget) {
  // The charge comes first, so an invisible entity still uses one unit.
  if (!charge(budget, 1) || !e.visible) return;
  using engine::EntityType;
  switch (e.type()) {
    case EntityType::BlockReference:
      return expandBlockReference(static_cast<engine::BlockReferenceEntity&>(e), drawing, t, list, depth + 1, budget);
    case EntityType::Line: {
      const auto& line = static_cast<const engine::LineEntity&>(e);
      return appendWithin(list, {t.transformPoint(line.start), t.transformPoint(line.end)}, budget);
    }
    case EntityType::Circle: {
      const auto& circle = static_cast<const engine::CircleEntity&>(e);
      const Vector2 c = t.transformPoint(circle.center);
      // The radius is the transformed length of the x radius vector only.
      const double radius = math::distance(c, t.transformPoint(circle.center + Vector2{circle.radius, 0}));
      return appendWithin(list, circlePoints(c, radius, kCircleSegments), budget);
    }
    case EntityType::Arc: return expandArc(static_cast<const engine::ArcEntity&>(e), t, list, budget);
    case EntityType::Polyline: return expandPolyline(static_cast<const engine::PolylineEntity&>(e), t, list, budget);
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::AttributeDefinition:
      list.needsEntityPaint = true;
      return;
    // Any other kind adds nothing and sets no flag.
    default: return;
  }
}

namespace detail {

void appendBlockReference(engine::BlockReferenceEntity& reference, DisplayList& list, const BuildContext& context) {
  // Without a drawing nothing is expanded, but the flag below is still set.
  if (context.drawing) {
    // Each top-level reference starts from a fresh budget.
    ExpansionBudget budget;
    expandBlockReference(reference, *context.drawing, math::Matrix4::identity(), list, 0, budget);
  }
  list.needsEntityPaint = true;
}

}  // namespace detail
}  // namespace torv::render
