/*
 * Finds the first entity kind in a drawing that the DXF writer does not write, and names it in the
 * plural for messages. Model space is searched first, then each layout, then each block, and the
 * first name found is kept.
 */
#include "dxf_left_out_kinds.hpp"

#include <memory>
#include <vector>

#include "torv/engine/block.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {
namespace {

using engine::EntityType;

// The DXF writer has no records for these kinds yet and would drop them
// while reporting success.
std::string leftOutKindName(EntityType kind) {
  switch (kind) {
    case EntityType::Solid3D: return "3D solids";
    case EntityType::Region: return "regions";
    case EntityType::Face3D: return "3D faces";
    case EntityType::Mesh: return "polygon meshes";
    case EntityType::Polyface: return "polyface meshes";
    case EntityType::SubDMesh: return "subdivision meshes";
    case EntityType::Light: return "lights";
    case EntityType::Section: return "section objects";
    // Any kind not listed here is written by the DXF writer, so it gives no name.
    default: return {};
  }
}

// Entities are checked in list order, and the first one with a left-out kind decides the result.
std::string firstLeftOut(const std::vector<std::unique_ptr<engine::Entity>>& entities) {
  for (const auto& entity : entities) {
    std::string name = leftOutKindName(entity->type());
    if (!name.empty()) return name;
  }
  return {};
}

}  // namespace

std::string dxfKindLeftOut(const engine::Drawing& drawing) {
  std::string name = firstLeftOut(drawing.entities());
  for (const auto& [key, layout] : drawing.layouts.records) {
    // Once a name is found it is never replaced, so model space takes precedence over sheets and
    // sheets over blocks.
    if (name.empty()) name = firstLeftOut(layout->entities());
  }
  for (const auto& [key, block] : drawing.blocks.records) {
    if (name.empty()) name = firstLeftOut(block->entities);
  }
  return name;
}

}  // namespace torv::kest::drawing
