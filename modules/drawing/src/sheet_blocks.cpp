/*
 * Paints a block reference by recursing into the block's entities with a transform composed from
 * the reference and its parent state. Recursion stops on a block already in the chain being
 * painted, on a non-finite transform, and once the shared painter-call counter reaches the budget.
 * Attribute text is painted after the contents in every case except a missing block, a repeated
 * block or a non-finite transform.
 */
#include <algorithm>
#include <cmath>

#include "sheet_paint_context.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"

namespace torv::kest::drawing {
namespace {

// Past this many painter calls in one sheet, block contents are no longer
// painted: blocks that insert each other many times over would otherwise
// multiply without bound within the nesting depth.
constexpr std::uint64_t kBlockPaintBudget = 10'000'000;

const engine::Block* blockOf(const SheetPaintContext& context, const engine::BlockReferenceEntity& reference) {
  // An already resolved block pointer is used first, and name lookup in the drawing is the
  // fallback.
  if (reference.block != nullptr) return reference.block;
  return context.drawing.blocks.findByName(reference.blockName);
}

PaintState childState(const engine::BlockReferenceEntity& reference, const engine::Block& block,
                      const PaintState& parent) {
  const double c = std::cos(reference.rotation), n = std::sin(reference.rotation);
  const double x = reference.scaleX, y = reference.scaleY;
  // The 2x2 matrix is the rotation with its columns scaled by scaleX and scaleY. For example,
  // rotation 0 with scales 2 and 3 gives {2, 0, 0, 3}.
  const std::array<double, 4> linear{c * x, -n * y, n * x, c * y};
  const auto& m = parent.matrix;
  PaintState child;
  // Row-major product of the parent matrix and linear, so the reference's scaling and rotation
  // apply before the parent's.
  child.matrix = {m[0] * linear[0] + m[1] * linear[2], m[0] * linear[1] + m[1] * linear[3],
                  m[2] * linear[0] + m[3] * linear[2], m[2] * linear[1] + m[3] * linear[3]};
  const math::Vector2 q = block.basePoint;
  // The block's base point is mapped by linear and subtracted, so the base lands on the insertion
  // point. For example, base (1, 0), scale 2 and insertion (10, 0) give o = (2, 0) and d = (8, 0),
  // and the base then maps to 2 + 8 = 10.
  const math::Vector2 o{linear[0] * q.x + linear[1] * q.y, linear[2] * q.x + linear[3] * q.y};
  const math::Vector2 d = reference.insertion - o;
  child.origin = math::Vector2{m[0] * d.x + m[1] * d.y, m[2] * d.x + m[3] * d.y} + parent.origin;
  // Layer "0", ByBlock colour and lineweight -2 each make the child take the parent's value.
  child.layer = reference.layer == "0" ? parent.layer : reference.layer;
  child.colour = reference.color.method == engine::ColorMethod::ByBlock ? parent.colour : reference.color;
  child.lineweight = reference.lineweight == -2 ? parent.lineweight : reference.lineweight;
  return child;
}

bool finite(const PaintState& state) {
  return std::all_of(state.matrix.begin(), state.matrix.end(), [](double v) { return std::isfinite(v); }) &&
         std::isfinite(state.origin.x) && std::isfinite(state.origin.y);
}

void paintAttributes(SheetPaintContext& context, const engine::BlockReferenceEntity& reference,
                     const PaintState& parent, const PaintState& child) {
  // The colour is resolved for the reference in the parent's state, not the child's.
  const std::uint32_t colour = resolveColour(context, reference, parent);
  for (const engine::BlockAttribute& attribute : reference.attributes) {
    if (attribute.invisible || attribute.value.empty()) continue;
    TextRun run;
    run.text = decodedText(attribute.value, 0);
    run.position = transformPoints({attribute.position}, child).front();
    run.height = child.scale() * attribute.textHeight;
    run.angle = child.rotation() + attribute.rotation;
    // Only hAlign values 1 and 2 are kept, and every other value becomes 0.
    run.horizontal = attribute.hAlign == 1 || attribute.hAlign == 2 ? attribute.hAlign : 0;
    run.vertical = 0;
    run.colour = colour;
    // Runs whose scaled height or angle is not finite are dropped.
    if (!std::isfinite(run.height) || !std::isfinite(run.angle)) continue;
    context.painter.text(run);
  }
}

}  // namespace

void paintBlockReference(SheetPaintContext& context, const engine::BlockReferenceEntity& reference,
                         const PaintState& state, int depth) {
  const engine::Block* block = blockOf(context, reference);
  if (block == nullptr) return;
  // A block inside itself would only repeat what is already being painted.
  if (std::find(context.blockChain.begin(), context.blockChain.end(), block) != context.blockChain.end()) return;
  const PaintState child = childState(reference, *block, state);
  if (!finite(child)) return;
  // A null counter means no budget applies.
  const bool withinBudget = context.painterCalls == nullptr || *context.painterCalls < kBlockPaintBudget;
  if (withinBudget) {
    context.blockChain.push_back(block);
    for (const auto& entity : block->entities) {
      // The budget is checked again before each entity, because the nested painting raises the
      // counter as it goes.
      if (context.painterCalls != nullptr && *context.painterCalls >= kBlockPaintBudget) break;
      paintEntity(context, *entity, child, depth + 1);
    }
    // The block is popped again, so a sibling reference to the same block is still painted.
    context.blockChain.pop_back();
  }
  paintAttributes(context, reference, state, child);
}

}  // namespace torv::kest::drawing
