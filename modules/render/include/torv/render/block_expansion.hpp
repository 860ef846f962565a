#pragma once

#include <cstddef>

#include "torv/math/matrix.hpp"

namespace torv::engine {
class BlockReferenceEntity;
class Drawing;
class Entity;
}  // namespace torv::engine

// The lines, circles, arcs and polylines of referenced blocks, nested ones
// included, drawn into a display list in drawing coordinates with fixed
// tessellations (32 segments a circle, 16 an arc).
namespace torv::render {

struct DisplayList;

// References nested deeper than this below the top one are not expanded.
inline constexpr int kMostExpansionDepth = 16;
// Depth alone does not bound the work (ten references a level make 10^16
// at depth 16): one list's expansion stops once it would pass this many
// points, each entity visited and each entity cloned for a dynamic block
// counting as one.
inline constexpr std::size_t kMostExpandedPoints = 4'000'000;

struct ExpansionBudget {
  std::size_t left = kMostExpandedPoints;
  bool exhausted = false;
};

// Appends the reference's expanded contents. Evaluates a dirty dynamic block
// on the way, which changes the reference.
void expandBlockReference(engine::BlockReferenceEntity& reference, const engine::Drawing& drawing,
                          const math::Matrix4& parent, DisplayList& list, int depth, ExpansionBudget& budget);
// Each cell of an array reference, at the array's own depth.
void expandArray(engine::BlockReferenceEntity& reference, const engine::Drawing& drawing, const math::Matrix4& parent,
                 DisplayList& list, int depth, ExpansionBudget& budget);
// One entity of a block through the block's transform.
void expandEntity(engine::Entity& entity, const engine::Drawing& drawing, const math::Matrix4& transform,
                  DisplayList& list, int depth, ExpansionBudget& budget);

}  // namespace torv::render
