/*
 * Supplies small engine methods and free DXF helpers that both reading and writing use: entity
 * copying, detecting and removing procedural xdata, point and colour conversions, and numbering
 * the layer-filter tree. Only the layer-filter numbering has an effect beyond its arguments,
 * because it draws fresh handles from the writer context, so the order in which it runs decides
 * which handles the filters get.
 */
#include "torv/engine/block.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/dxf_writer_context.hpp"
#include "torv/engine/file_encodings.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/procedural_records.hpp"

// Small operations of the reader that the DXF writer and the DWG bridge
// call as well.
namespace torv::engine {

// Each entity is copied through its own clone(), so the result owns new objects in the block's
// order.
std::vector<std::unique_ptr<Entity>> Block::cloneEntities() const {
  std::vector<std::unique_ptr<Entity>> clones;
  clones.reserve(entities.size());
  for (const auto& entity : entities) clones.push_back(entity->clone());
  return clones;
}

// True as soon as any one of the four procedural applications has xdata on the entity.
bool Entity::hasProceduralRecord() const {
  for (const char* application : {kPrimitiveApplication, kSweepApplication, kRevolveApplication, kLoftApplication}) {
    if (xdata(application) != nullptr) return true;
  }
  return false;
}

void PolylineEntity::appendVertex(math::Vector2 point, double bulge) {
  // The lists keep one entry per vertex, whatever they held before.
  bulges.resize(vertices.size(), 0.0);
  startWidths.resize(vertices.size(), 0.0);
  endWidths.resize(vertices.size(), 0.0);
  vertices.push_back(point);
  // Because the lists were resized first, the new bulge and widths land at the same index as the
  // new point, even when a list had been longer or shorter.
  bulges.push_back(bulge);
  startWidths.push_back(0.0);
  endWidths.push_back(0.0);
}

}  // namespace torv::engine

namespace torv::io::dxf {

bool hasProceduralRecord(const engine::Entity& entity) { return entity.hasProceduralRecord(); }

// Removes the xdata of all four procedural applications, so hasProceduralRecord is false
// afterwards.
void dropProceduralRecords(engine::Entity& entity) {
  for (const char* application : {engine::kPrimitiveApplication, engine::kSweepApplication,
                                  engine::kRevolveApplication, engine::kLoftApplication}) {
    entity.removeXdata(application);
  }
}

// Treats rows as a row-major 4x4 matrix and applies only its X/Y part plus translation, ignoring
// Z; e.g. identity with rows[3] = 5 and rows[7] = 6 maps (1, 2) to (6, 8).
math::Vector2 transformPoint2(const std::array<double, 16>& rows, math::Vector2 point) {
  return {rows[0] * point.x + rows[1] * point.y + rows[3], rows[4] * point.x + rows[5] * point.y + rows[7]};
}

// The pair is stored as two consecutive 1070 items, key first.
void appendXdataKeyValue(std::vector<engine::XdataValue>& items, std::int32_t key, std::int32_t value) {
  items.push_back({1070, key});
  items.push_back({1070, value});
}

std::int32_t aciOfColour(const engine::Color& colour) {
  switch (colour.method) {
    case engine::ColorMethod::ByLayer: return 256;
    case engine::ColorMethod::ByBlock: return 0;
    case engine::ColorMethod::Aci: return colour.index;
    case engine::ColorMethod::Rgb: return engine::nearestAci(colour.red, colour.green, colour.blue);
  }
  // A colour method outside the four cases above gives 7.
  return 7;
}

void collectModelSpaceEntities(engine::Drawing& drawing, std::vector<engine::Entity*>& entities) {
  for (const auto& entity : drawing.entities()) entities.push_back(entity.get());
}

std::vector<LayerFilterNode> numberLayerFilters(WriterContext& context, const engine::LayerFilter* parent, int depth) {
  const auto& filters = context.drawing.layerFilters;
  std::vector<LayerFilterNode> nodes;
  for (const auto& [name, filter] : filters.filters) {
    // The top-level call (no parent) takes filters whose parent is empty or names no existing
    // filter; nested calls take filters whose parent name matches case-insensitively, skipping the
    // parent itself.
    const bool selected = parent != nullptr
                              ? filter.get() != parent && engine::equalsCaseFree(filter->parent, parent->name)
                              : filter->parent.empty() || filters.find(filter->parent) == nullptr;
    if (!selected) continue;
    LayerFilterNode node;
    node.filter = filter.get();
    // Handles go depth first: a root with two leaf children gets n, the children n+1 and n+2, and
    // the root's two dictionary handles n+3 and n+4.
    node.handle = handleToHex(nextFreeHandle(context));
    // Below depth 32 no children are numbered, which also ends the recursion when parent names
    // form a loop.
    if (depth < 32) node.children = numberLayerFilters(context, filter.get(), depth + 1);
    if (!node.children.empty()) {
      node.extensionDictionaryHandle = handleToHex(nextFreeHandle(context));
      node.nestedDictionaryHandle = handleToHex(nextFreeHandle(context));
    }
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// Writes x, y and the entity's elevation under code, code + 10 and code + 20, e.g. 10, 20 and 30.
void writePointAtElevation(const EntityOutput& output, std::int32_t code, math::Vector2 point) {
  writeDouble(output.out, code, point.x);
  writeDouble(output.out, code + 10, point.y);
  writeDouble(output.out, code + 20, output.entity.elevation);
}

}  // namespace torv::io::dxf
