#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "torv/engine/color.hpp"
#include "torv/engine/drawing_records.hpp"
#include "torv/engine/dxf_dimension_xdata.hpp"
#include "torv/engine/raw_group.hpp"
#include "torv/engine/xdata.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class BlockReferenceEntity;
class Drawing;
class Entity;
class Layout;
class MTextEntity;
class Solid3DEntity;
struct Block;
}  // namespace torv::engine

// The finishing passes of a DXF load that the DWG bridge and the DXF writer
// share: application data turned into entity fields, block links, colour
// indexes and the layer-filter numbering.
namespace torv::io::dxf {

struct WriterContext;

// The column layout an MText's "ACAD" data describes.
struct MTextColumnsData {
  bool found = false;
  std::int32_t type = 0;
  std::int32_t count = 0;
  double width = 0;
  double gutter = 0;
  bool autoHeight = false;
  bool flowReversed = false;
  std::vector<double> heights;
  std::vector<std::string> continuationHandles;
};

// The text frame an MText's "ACAD" data describes.
struct MTextBordersData {
  bool found = false;
  double offset = 0;
  std::string borderHandle;
};

// One container's entities by upper-case hexadecimal handle (handle 0 left
// out of the maps), and its MTexts in container order.
struct EntityHandleIndex {
  std::unordered_map<std::string, engine::Entity*> entities;
  std::vector<engine::MTextEntity*> mtexts;
  std::unordered_map<std::string, engine::MTextEntity*> mtextsByHandle;
};

// The containers entities live in: model space, one block, one layout.
[[nodiscard]] EntityHandleIndex indexEntitiesByHandle(engine::Drawing& modelSpace);
[[nodiscard]] EntityHandleIndex indexEntitiesByHandle(engine::Block& block);
[[nodiscard]] EntityHandleIndex indexEntitiesByHandle(engine::Layout& layout);

[[nodiscard]] MTextColumnsData readMTextColumns(const std::vector<engine::XdataValue>& items);
[[nodiscard]] MTextBordersData readMTextBorders(const std::vector<engine::XdataValue>& items);

// Turns the column and frame data of every MText of the container into its
// fields; the ids of the entities it merged or replaced go to `consumed`.
void applyAcadMTextDataTo(engine::Drawing& modelSpace, std::set<std::uint64_t>& consumed);
void applyAcadMTextDataTo(engine::Block& block, std::set<std::uint64_t>& consumed);
void applyAcadMTextDataTo(engine::Layout& layout, std::set<std::uint64_t>& consumed);
// The MText pass over model space, every block and every layout; consumed
// entities are destroyed.
void applyAcadMTextData(engine::Drawing& drawing);

// The program's own application data of one entity into its fields.
void applyTorvAppData(engine::Entity& entity, const TableRecordNameResolver& resolver);
// Keeps, moves or drops a solid's procedural records by its stored frame.
void checkAcisFrame(engine::Solid3DEntity& solid);
void dropProceduralRecords(engine::Entity& entity);
[[nodiscard]] bool hasProceduralRecord(const engine::Entity& entity);

// Upper case, leading "0"s removed while more than one character is left.
[[nodiscard]] std::string normalizedHandle(std::string_view handle);
// The handle of the first entry of exactly that name in the reader's
// dictionary of that handle; empty when there is none.
[[nodiscard]] std::string findDictionaryEntry(const std::string& dictionaryHandle, std::string_view name);
// A 4x4 matrix in column order within the tolerance of the identity; a NaN
// never is.
[[nodiscard]] bool isIdentityMatrix(const std::array<double, 16>& matrix, double tolerance);

// Fills the style's defaults, then the properties the round-trip record
// lists (code, value text).
void applyVisualStyleRoundTrip(engine::VisualStyle& style, const std::vector<engine::RawGroup>& items);

// Caches the reference's block unless that is `owner` (a block inserting
// itself), and moves its pending attributes by the block's base point.
void resolveBlockReference(engine::Drawing& drawing, engine::BlockReferenceEntity& reference,
                           const engine::Block* owner);
void resolveBlockReferencesIn(engine::Drawing& drawing, engine::Block& block);
void resolveBlockReferencesIn(engine::Drawing& drawing);  // model space
void resolveBlockReferencesInLayouts(engine::Drawing& drawing);
// The entity's plot style handle replaced by the name the map gives it.
void resolvePlotStyleName(const std::unordered_map<std::string, std::string>& namesByHandle, engine::Entity& entity);

// 256 by layer; 0, negative and above 256 by block; 1 to 255 the index.
[[nodiscard]] engine::Color colourFromAci(std::int32_t index);
// Its inverse: by layer 256, by block 0, an index itself, a true colour the
// nearest palette index, anything else 7.
[[nodiscard]] std::int32_t aciOfColour(const engine::Color& colour);

// x' = m00 x + m01 y + m03, y' = m10 x + m11 y + m13 of a row-major affine
// matrix; only the first two rows are read.
[[nodiscard]] math::Vector2 transformPoint2(const std::array<double, 16>& rows, math::Vector2 point);
// A key and its value as two 1070 items.
void appendXdataKeyValue(std::vector<engine::XdataValue>& items, std::int32_t key, std::int32_t value);

void collectModelSpaceEntities(engine::Drawing& drawing, std::vector<engine::Entity*>& entities);
// The saved layers of the drawing's layer state of that name, appended.
void layerStateEntries(const engine::Drawing& drawing, const std::string& state,
                       std::vector<std::pair<std::string, engine::LayerProperties>>& entries);

// One layer filter as the writer numbers it: its record handle and, with
// children, the handles of its extension dictionary and nested dictionary.
struct LayerFilterNode {
  const engine::LayerFilter* filter = nullptr;
  std::string handle;
  std::string extensionDictionaryHandle;
  std::string nestedDictionaryHandle;
  std::vector<LayerFilterNode> children;
};
// The filters under `parent` (the top level when null), handles drawn depth
// first; children below depth 32 are not numbered.
[[nodiscard]] std::vector<LayerFilterNode> numberLayerFilters(WriterContext& context, const engine::LayerFilter* parent,
                                                              int depth);

// What the writer holds while it writes one entity.
struct EntityOutput {
  std::ostream& out;
  const engine::Entity& entity;
};
// Groups code, code + 10 and code + 20: the point's x and y, then the
// entity's elevation.
void writePointAtElevation(const EntityOutput& output, std::int32_t code, math::Vector2 point);

// Reads the filters of the reader's filter dictionary of that handle under
// the parent filter, descending into nested filter dictionaries.
void readLayerFilters(engine::Drawing& drawing, const std::string& dictionaryHandle, const std::string& parent,
                      int depth);

}  // namespace torv::io::dxf
