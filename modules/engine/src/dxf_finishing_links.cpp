/*
 * Resolves what reading recorded by handle or by pending entity id into links between the
 * drawing's objects. This covers block references and the positions of their attributes,
 * multileader styles and blocks, table styles and table entities, the current styles, image
 * definitions, plot style names, clip boundaries and the current layout. EntityIdIndex maps entity
 * ids to entities and is built on its first lookup. Most steps take their input from readState()
 * and clear the pending list once done, so the order matters. resolveTableStyles fills
 * tableStyleNamesByHandle, which resolveTableEntities reads. resolveClipBoundaries clears
 * pendingMLeaderBlocks, so resolveMLeaderReferences must run before it for multileader block names
 * to be set.
 */
#include <cmath>
#include <utility>

#include "dxf_finishing.hpp"
#include "dxf_table_entities.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/table_entity.hpp"

// The finishing steps that link what was read by handle: blocks, styles,
// tables, images, plot style names, clip boundaries, the current layout.
namespace torv::io::dxf {

// Counts the entities in one pass, then fills the map in a second pass. For a duplicate id,
// emplace keeps the first entity found.
void EntityIdIndex::build() const {
  // Sized once: growing step by step rehashes every entry again, which
  // costs most when the entities come back from layouts out of id order.
  std::size_t count = 0;
  forEachEntity(drawing_, [&count](engine::Entity&) { ++count; });
  byId_.reserve(count);
  forEachEntity(drawing_, [this](engine::Entity& entity) { byId_.emplace(entity.id, &entity); });
  built_ = true;
}

engine::Entity* EntityIdIndex::find(std::uint64_t id) const {
  // The index is built only once. Entities added to the drawing after the first lookup are never
  // found.
  if (!built_) build();
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

// Maps each entry handle, across all dictionaries, to its entry name. A handle listed under
// several names keeps the last one visited.
std::unordered_map<std::string, std::string> dictionaryEntryNames() {
  std::unordered_map<std::string, std::string> names;
  for (const auto& [handle, entries] : readState().dictionaries) {
    for (const DictionaryEntry& entry : entries) names[entry.handle] = entry.name;
  }
  return names;
}

// Traces: 256 gives ByLayer; 0, -1 or 300 give ByBlock on a base of index 7; 1 to 255 give that
// index.
engine::Color colourFromAci(std::int32_t index) {
  engine::Color colour = engine::Color::fromIndex(7);
  if (index == 256) {
    colour.method = engine::ColorMethod::ByLayer;
  } else if (index <= 0 || index > 256) {
    colour.method = engine::ColorMethod::ByBlock;
  } else {
    colour = engine::Color::fromIndex(static_cast<std::uint8_t>(index));
  }
  return colour;
}

namespace {

// The pending attributes by reference id, so that each reference finds its
// own without a scan of the whole list.
using PendingAttributeMap = std::unordered_map<std::uint64_t, std::vector<std::size_t>>;

// One pass over the pending list gives each reference id its attribute indices in list order.
PendingAttributeMap pendingAttributesByReference() {
  PendingAttributeMap map;
  for (const auto& [id, index] : readState().pendingAttributes) map[id].push_back(index);
  return map;
}

void resolveReference(engine::Drawing& drawing, engine::BlockReferenceEntity& reference, const engine::Block* owner,
                      const PendingAttributeMap& pending) {
  // A reference that is already linked is left alone, which also keeps its attributes from being
  // shifted a second time.
  if (reference.block != nullptr) return;
  const engine::Block* block = drawing.blocks.findByName(reference.blockName);
  if (block == nullptr) return;
  // A reference inside a block that names that same block is not linked to it, but its attributes
  // are still shifted.
  if (block != owner) reference.block = block;
  const auto found = pending.find(reference.id);
  if (found == pending.end()) return;
  for (const std::size_t index : found->second) {
    // An index past the end of the reference's attribute list is ignored. A kept attribute moves
    // by the block's base point; for example, a base of (10, 5) moves (2, 3) to (12, 8).
    if (index < reference.attributes.size()) {
      math::Vector2& position = reference.attributes[index].position;
      position = position + block->basePoint;
    }
  }
}

void resolveReferences(engine::Drawing& drawing, const std::vector<std::unique_ptr<engine::Entity>>& entities,
                       const engine::Block* owner, const PendingAttributeMap& pending) {
  for (const auto& entity : entities) {
    if (entity->type() != engine::EntityType::BlockReference) continue;
    resolveReference(drawing, static_cast<engine::BlockReferenceEntity&>(*entity), owner, pending);
  }
}

}  // namespace

void resolveBlockReference(engine::Drawing& drawing, engine::BlockReferenceEntity& reference,
                           const engine::Block* owner) {
  // Scans the whole pending list to collect only this reference's attributes.
  PendingAttributeMap pending;
  for (const auto& [id, index] : readState().pendingAttributes) {
    if (id == reference.id) pending[id].push_back(index);
  }
  resolveReference(drawing, reference, owner, pending);
}

void resolveBlockReferencesIn(engine::Drawing& drawing, engine::Block& block) {
  resolveReferences(drawing, block.entities, &block, pendingAttributesByReference());
}

void resolveBlockReferencesIn(engine::Drawing& drawing) {
  resolveReferences(drawing, drawing.entities(), nullptr, pendingAttributesByReference());
}

void resolveBlockReferencesInLayouts(engine::Drawing& drawing) {
  const PendingAttributeMap pending = pendingAttributesByReference();
  for (auto& [name, layout] : drawing.layouts.records) resolveReferences(drawing, layout->entities(), nullptr, pending);
}

void linkBlockReferences(engine::Drawing& drawing) {
  // One pending map serves the references in blocks, then those in model space, then those in each
  // layout.
  const PendingAttributeMap pending = pendingAttributesByReference();
  for (auto& [name, block] : drawing.blocks.records) resolveReferences(drawing, block->entities, block.get(), pending);
  resolveReferences(drawing, drawing.entities(), nullptr, pending);
  for (auto& [name, layout] : drawing.layouts.records) resolveReferences(drawing, layout->entities(), nullptr, pending);
}

void resolveMLeaderReferences(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  const EntityIdIndex index(drawing);
  for (const auto& [id, handle] : state.pendingMLeaderStyles) {
    auto* leader = index.find<engine::MLeaderEntity>(id);
    if (leader == nullptr) continue;
    const auto found = state.mleaderStyleNamesByHandle.find(handle);
    // A style handle with no known name falls back to "Standard".
    leader->setStyleName(found == state.mleaderStyleNamesByHandle.end() ? "Standard" : found->second);
  }
  // The pending multileader blocks are kept here; resolveClipBoundaries clears them.
  state.pendingMLeaderStyles.clear();
  for (const auto& [id, handle] : state.pendingMLeaderBlocks) {
    auto* leader = index.find<engine::MLeaderEntity>(id);
    const auto found = state.blockNamesByHandle.find(handle);
    // The content kind stays as read: naming a block does not make one.
    if (leader != nullptr && found != state.blockNamesByHandle.end()) leader->blockName = found->second;
  }
}

namespace {

// Negative record values mean the value is unset and leave the style's own value. The alignment is
// taken only when it is in 1..9.
void applyCellStyle(engine::TableCellStyle& row, const TableCellStyleRecord& record) {
  if (!record.textStyleName.empty()) row.textStyle = record.textStyleName;
  if (record.alignment >= 1 && record.alignment <= 9) row.alignment = record.alignment;
  if (record.color >= 0) row.textColor = colourFromAci(record.color);
  if (record.fillColor >= 0) row.fillColor = colourFromAci(record.fillColor);
  if (record.fillFlag >= 0) row.fillEnabled = record.fillFlag != 0;
}

// Indices into TableStyle::rows.
constexpr std::size_t kDataRow = 0;
constexpr std::size_t kHeaderRow = 1;
constexpr std::size_t kTitleRow = 2;

// Cell styles and text heights in the record come as data at index 0 followed by title and header.
// With exactly two integers, the title is read from index 2 and the header from index 1; otherwise
// the title comes from index 1 and the header from index 2.
void applyTableStyleRecord(engine::TableStyle& style, const TableStyleRecord& record) {
  const std::size_t integers = record.torvIntegers.size();
  // Files of this program with exactly two integers list the header before
  // the title; all others the title first.
  const bool headerFirst = integers == 2;
  const std::size_t titleSource = headerFirst ? 2 : 1;
  const std::size_t headerSource = headerFirst ? 1 : 2;
  // The horizontal margin sets both margins; a non-negative vertical margin read further down then
  // overrides the vertical one.
  if (record.horizontalCellMargin >= 0) {
    style.cellMargin = record.horizontalCellMargin;
    style.verticalMargin = record.horizontalCellMargin;
  }
  // With four or more integers, integers 2 and 3 decide whether the title and header are shown
  // (non-zero means shown). Otherwise the suppression flags are used, where 0 means shown and a
  // negative value leaves the setting unchanged.
  if (integers >= 4) {
    style.hasTitle = record.torvIntegers[2] != 0;
    style.hasHeader = record.torvIntegers[3] != 0;
  } else {
    if (record.titleSuppressed >= 0) style.hasTitle = record.titleSuppressed == 0;
    if (record.headerSuppressed >= 0) style.hasHeader = record.headerSuppressed == 0;
  }
  if (!record.textStyleName.empty()) style.setCellTextStyles(record.textStyleName);
  // Always overwritten: any direction other than 1, including an unset one, gives false.
  style.flowUp = record.flowDirection == 1;
  if (record.verticalCellMargin >= 0) style.verticalMargin = record.verticalCellMargin;
  applyCellStyle(style.rows[kDataRow], record.cellStyles[0]);
  applyCellStyle(style.rows[kTitleRow], record.cellStyles[titleSource]);
  applyCellStyle(style.rows[kHeaderRow], record.cellStyles[headerSource]);
  const std::vector<double>& heights = record.textHeights;
  // Only positive heights are taken; a zero or negative height keeps the style's default.
  if (!heights.empty() && heights[0] > 0) style.textHeight = heights[0];
  if (heights.size() > titleSource && heights[titleSource] > 0) style.titleTextHeight = heights[titleSource];
  if (heights.size() > headerSource && heights[headerSource] > 0) style.headerTextHeight = heights[headerSource];
  if (record.torvReals.size() >= 2) {
    style.defaultRowHeight = record.torvReals[0];
    style.defaultColWidth = record.torvReals[1];
  }
  // With at least two integers, both lineweights come from the integers without any check.
  // Otherwise each is taken from the record only when it is non-negative.
  if (integers >= 2) {
    style.borderLineweight = record.torvIntegers[0];
    style.gridLineweight = record.torvIntegers[1];
  } else {
    if (record.borderLineweights[0] >= 0) style.borderLineweight = record.borderLineweights[0];
    if (record.borderLineweights[1] >= 0) style.gridLineweight = record.borderLineweights[1];
  }
}

}  // namespace

// The style's name comes from the dictionary entry that lists the record's handle, falling back to
// the record's description; a record left with no name is skipped. An existing style of that name
// is updated in place. The handle-to-name map saved here is what resolveTableEntities reads.
void resolveTableStyles(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  const auto names = dictionaryEntryNames();
  for (const TableStyleRecord& record : state.tableStyles) {
    const auto named = names.find(record.handle);
    const std::string name = named != names.end() ? named->second : record.description;
    if (name.empty()) continue;
    state.tableStyleNamesByHandle[record.handle] = name;
    engine::TableStyle* style = drawing.tableStyles.findByName(name);
    if (style == nullptr) style = drawing.tableStyles.add(name);
    if (style == nullptr) continue;
    applyTableStyleRecord(*style, record);
  }
  state.tableStyles.clear();
}

// The name of a dictionary entry, matched ignoring case, selects which current setting its
// variable's value goes to. Empty values are skipped, and the variables are cleared afterwards.
void applyCurrentStyles(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  for (const auto& [handle, entries] : state.dictionaries) {
    for (const DictionaryEntry& entry : entries) {
      const auto variable = state.dictionaryVariables.find(entry.handle);
      if (variable == state.dictionaryVariables.end() || variable->second.empty()) continue;
      const std::string& value = variable->second;
      if (core::sameIgnoringAsciiCase(entry.name, "CTABLESTYLE")) {
        drawing.tableStyles.setCurrent(value);
      } else if (core::sameIgnoringAsciiCase(entry.name, "CMLEADERSTYLE")) {
        drawing.mleaderStyles.setCurrent(value);
      } else if (core::sameIgnoringAsciiCase(entry.name, "CANNOSCALE")) {
        drawing.setStringVariable("CANNOSCALE", value);
      }
    }
  }
  state.dictionaryVariables.clear();
}

void resolveTableEntities(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  const EntityIdIndex index(drawing);
  for (const DxfReadState::PendingTable& pending : state.pendingTables) {
    auto* table = index.find<engine::TableEntity>(pending.id);
    if (table == nullptr) continue;
    const auto named = state.tableStyleNamesByHandle.find(pending.styleHandle);
    // An unknown style handle falls back to "Standard".
    table->setStyleName(named == state.tableStyleNamesByHandle.end() ? "Standard" : named->second);
    // Tables read without a text height for their cells take the heights from their style,
    // provided that style exists.
    if (pending.noCellTextHeight) {
      if (const engine::TableStyle* style = drawing.tableStyles.findByName(table->styleName)) {
        applyTableStyleTextHeights(*table, *style);
      }
    }
    normaliseTableCellStyles(drawing, *table);
  }
  state.pendingTables.clear();
}

// The file path is always copied. The pixel size is copied only when the image has none (width of
// 0 or less) and the definition gives more than one pixel on either axis. For example, a 640 × 480
// definition fills an empty size, while a 1 × 1 definition does not.
void resolveImageDefinitions(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  const EntityIdIndex index(drawing);
  for (const auto& [id, handle] : state.pendingImageDefinitions) {
    auto* image = index.find<engine::ImageEntity>(id);
    const auto found = state.imageDefinitions.find(handle);
    if (image == nullptr || found == state.imageDefinitions.end()) continue;
    const ImageDefinitionRecord& definition = found->second;
    image->filePath = definition.fileName;
    if (image->pixelWidth <= 0 && (definition.sizeInPixels.x > 1 || definition.sizeInPixels.y > 1)) {
      image->pixelWidth = definition.sizeInPixels.x;
      image->pixelHeight = definition.sizeInPixels.y;
    }
  }
  state.pendingImageDefinitions.clear();
}

// Until this runs, plotStyleName holds a handle. A handle with no known name is left as it is.
void resolvePlotStyleName(const std::unordered_map<std::string, std::string>& namesByHandle, engine::Entity& entity) {
  const auto found = namesByHandle.find(entity.plotStyleName);
  if (found != namesByHandle.end()) entity.plotStyleName = found->second;
}

void resolvePlotStyleNames(engine::Drawing& drawing) {
  const DxfReadState& state = readState();
  std::unordered_map<std::string, std::string> names;
  for (const auto& [handle, entries] : state.dictionaries) {
    for (const DictionaryEntry& entry : entries) {
      // Unlike the other dictionary names in this file, this one must match case exactly.
      if (entry.name != "ACAD_PLOTSTYLENAME") continue;
      const auto styles = state.dictionaries.find(entry.handle);
      if (styles == state.dictionaries.end()) continue;
      for (const DictionaryEntry& style : styles->second) names[style.handle] = style.name;
    }
  }
  // Without any plot style dictionary, entities and layers keep their handles.
  if (names.empty()) return;
  forEachEntity(drawing, [&names](engine::Entity& entity) { resolvePlotStyleName(names, entity); });
  for (auto& [name, layer] : drawing.layers.records) {
    const auto found = names.find(layer->plotStyleName);
    if (found != names.end()) layer->setPlotStyleName(found->second);
  }
}

namespace {

// The inverted-clip record replaces the boundary only when its compare
// points, if any, repeat the boundary.
bool matchesBoundary(const InvertedClipRecord& clip, const std::vector<math::Vector2>& boundary) {
  // A record with no compare points always matches.
  if (clip.comparePoints.empty()) return true;
  if (clip.comparePoints.size() != boundary.size()) return false;
  for (std::size_t i = 0; i < boundary.size(); ++i) {
    const math::Vector2 d = clip.comparePoints[i] - boundary[i];
    // Points must lie within 1e-9 of each other. Written with !(… <= …), the test also rejects a
    // NaN distance.
    if (!(std::hypot(d.x, d.y) <= 1e-9)) return false;
  }
  return true;
}

void applyClipFilter(engine::BlockReferenceEntity& reference, const SpatialFilterRecord& filter) {
  const DxfReadState& state = readState();
  std::vector<math::Vector2> points = filter.boundary;
  // The boundary starts as read, inverted only if torvXclip is set. A matching record under the
  // ACAD_XREC_ROUNDTRIP entry of the filter's extension dictionary replaces the points and marks
  // the clip inverted.
  bool inverted = filter.torvXclip;
  if (!filter.extensionDictionaryHandle.empty()) {
    const std::string roundTrip = findDictionaryEntry(filter.extensionDictionaryHandle, "ACAD_XREC_ROUNDTRIP");
    const auto clip = state.invertedClips.find(roundTrip);
    if (clip != state.invertedClips.end() && matchesBoundary(clip->second, filter.boundary)) {
      points = clip->second.points;
      inverted = true;
    }
  }
  const auto& m = filter.transform;
  // x' = m[0]x + m[1]y + m[3] and y' = m[4]x + m[5]y + m[7]; the z terms m[2] and m[6] are
  // ignored. For example, with m[0] = m[5] = 1, m[3] = 10, m[7] = -2 and the other terms 0, the
  // point (1, 1) becomes (11, -1).
  for (math::Vector2& p : points) p = {m[0] * p.x + m[1] * p.y + m[3], m[4] * p.x + m[5] * p.y + m[7]};
  reference.clipBoundary = std::move(points);
  reference.clipEnabled = filter.clipEnabled;
  reference.clipInverted = inverted;
}

}  // namespace

void resolveClipBoundaries(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  const EntityIdIndex index(drawing);
  for (const auto& [id, handle] : state.pendingInsertDictionaries) {
    auto* reference = index.find<engine::BlockReferenceEntity>(id);
    if (reference == nullptr) continue;
    // Follows the reference's dictionary to its ACAD_FILTER entry and then to SPATIAL. A missing
    // link leaves an empty handle, which finds no filter.
    const std::string filters = findDictionaryEntry(handle, "ACAD_FILTER");
    const std::string spatial = filters.empty() ? std::string() : findDictionaryEntry(filters, "SPATIAL");
    const auto filter = state.spatialFilters.find(spatial);
    // A boundary of fewer than two points gives no clip.
    if (filter == state.spatialFilters.end() || filter->second.boundary.size() < 2) continue;
    applyClipFilter(*reference, filter->second);
  }
  state.pendingInsertDictionaries.clear();
  state.invertedClips.clear();
  // Clearing this list here means resolveMLeaderReferences sets no block names if it runs after
  // this point.
  state.pendingMLeaderBlocks.clear();
}

namespace {

std::string nameByHandle(const std::unordered_map<std::string, std::string>& names, const std::string& handle) {
  auto found = names.find(handle);
  // When the handle is not found as given, it is tried again upper-cased.
  if (found == names.end()) found = names.find(upperCased(handle));
  return found == names.end() ? std::string() : found->second;
}

}  // namespace

void applyApplicationData(engine::Drawing& drawing) {
  // The MText data is applied first. The resolver then maps STYLE and LTYPE handles to text style
  // and linetype names, and a handle from any other table to a block name.
  applyAcadMTextData(drawing);
  const DxfReadState& state = readState();
  const TableRecordNameResolver resolver = [&state](std::string_view table, const std::string& handle) {
    if (table == "STYLE") return nameByHandle(state.textStyleNamesByHandle, handle);
    if (table == "LTYPE") return nameByHandle(state.linetypeNamesByHandle, handle);
    return nameByHandle(state.blockNamesByHandle, handle);
  };
  forEachEntity(drawing, [&resolver](engine::Entity& entity) { applyTorvAppData(entity, resolver); });
}

void resolveShapeFiles(engine::Drawing& drawing, const std::filesystem::path& folder) {
  drawing.resolveShapes({folder});
}

void selectCurrentLayout(engine::Drawing& drawing) {
  const std::string name = drawing.stringVariable("CTAB");
  // Model space is no layout of the table, whatever its spelling.
  if (name.empty() || name == "Model") return;
  // A name with no matching layout leaves the current layout unchanged. The layout's stored
  // spelling of the name is the one that gets set.
  if (const engine::Layout* layout = drawing.layouts.findByName(name)) drawing.layouts.setCurrentName(layout->name);
}

}  // namespace torv::io::dxf
