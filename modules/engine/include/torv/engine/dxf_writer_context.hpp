#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "torv/engine/named_table.hpp"

namespace torv::engine {
class Drawing;
class Entity;
class Layout;
}  // namespace torv::engine

// The state of one DXF write, shared with the code that writes records for
// the writer and with the handle allocator they all draw from.
namespace torv::io::dxf {

struct LayerFilterNode;

// A paper-space layout as the file names it. `layoutHandle` is "0" and
// `layout` null for the entry a drawing without layouts gets.
struct LayoutEntry {
  std::string blockName;  // "*Paper_Space" for the active one, else numbered
  std::string blockRecordHandle;
  std::string layoutHandle;
  const engine::Layout* layout = nullptr;
};

// Names compared without regard to letter case, as the DXF tables compare them.
using CaseFreeHandleMap = std::map<std::string, std::string, engine::CaseFreeLess>;
using CaseFreeNameSet = std::set<std::string, engine::CaseFreeLess>;

// The state of one DXF write: every handle written, drawn from one counter
// in a fixed order, and what the section writers share.
struct WriterContext {
  explicit WriterContext(const engine::Drawing& drawing) : drawing(drawing) {}

  const engine::Drawing& drawing;
  std::vector<const engine::Entity*> gathered;  // model space, blocks, layouts
  std::unordered_map<const engine::Entity*, std::uint64_t> entityHandles;
  std::unordered_set<std::uint64_t> keptHandles;
  std::uint64_t nextHandle = 1;
  // Sub-record handles of the drawing that are no entity's; never handed out.
  std::unordered_set<std::uint64_t> reservedHandles;
  // Per entity, its sub-records' handles (0: draw a new one), SEQEND last.
  std::unordered_map<const engine::Entity*, std::vector<std::uint64_t>> subRecordHandles;
  std::map<const engine::Entity*, std::vector<std::string>> extraReactors;
  std::map<const engine::Entity*, std::vector<std::string>> hatchSources;
  std::string ownerHandle = "0";
  bool inPaperSpace = false;
  std::uint64_t solidsLeftOut = 0;
  std::vector<LayoutEntry> layouts;
  std::map<std::string, std::string> blockRecordHandles;  // by block name
  std::map<std::int32_t, std::string> multilineStyleHandles;  // by element count
  std::filesystem::path outputFolder;
  std::map<std::string, std::string> materialHandles;  // by upper-cased name
  std::vector<std::string> materialOrder;
  std::vector<std::string> visualStyleHandles;  // in visual style order
  std::vector<std::pair<std::string, std::string>> groupHandles;  // (name, handle)
  std::unordered_map<const engine::Entity*, std::string> dimensionBlockNames;  // "*D" + number
  struct TableBlock {
    const engine::Entity* table = nullptr;
    std::string name;  // "*T" + number
    std::string blockRecordHandle;
  };
  std::vector<TableBlock> tableBlocks;
  // The built-in arrowhead blocks the writer makes: ("_" + name as first met
  // without its own leading "_", handle).
  std::vector<std::pair<std::string, std::string>> arrowheadBlocks;
  std::map<std::string, std::string> tableStyleHandles;
  std::map<std::string, std::string> multileaderStyleHandles;
  std::map<std::string, std::string> imageDefinitionHandles;  // by file path
  std::unordered_map<const engine::Entity*, std::string> imageReactorHandles;
  // By name without regard to letter case.
  std::map<std::string, std::string, engine::CaseFreeLess> plotStyleHandles;
  std::unordered_map<const engine::Entity*, std::string> extensionDictionaries;
  // Per clipped block reference: its "ACAD_FILTER" dictionary, its "SPATIAL"
  // filter and, when inverted, two more.
  std::unordered_map<const engine::Entity*, std::vector<std::string>> clipHandles;

  // Handles of the named object dictionary and the dictionaries under it.
  std::string materialDictionary;  // empty without materials
  std::string sectionManager;      // empty without section objects
  std::string sunHandle;           // empty without a sun
  std::string visualStyleDictionary;
  std::string namedObjectDictionary;
  std::string groupDictionary;
  std::string layoutDictionary;
  std::string modelLayout;
  std::string tableStyleDictionary;
  std::string variableDictionary;
  std::vector<std::pair<std::string, std::string>> dictionaryVariables;  // (name, handle)
  std::string imageDictionary;
  std::string plotStyleDictionary;
  std::string multilineStyleDictionary;
  std::string multileaderStyleDictionary;
  std::string summaryRecord;  // empty when the drawing has no summary

  // Filled by the TABLES section for the sections after it.
  CaseFreeHandleMap textStyleHandles;
  std::map<std::string, std::string> shapeFileHandles;  // by exact file name
  CaseFreeHandleMap linetypeHandles;  // "ByBlock" and "ByLayer" included
  std::map<std::string, std::string> layerHandles;
  std::string byBlockLinetypeHandle;
  std::string layerExtensionDictionary;  // empty without layer states or filters
  std::string layerStateDictionary;
  std::vector<std::string> layerStateHandles;  // in state name order
  // Handles that extended data refers to, so their records are kept.
  std::set<std::string> xdataReferencedHandles;

  // Filled by the TABLES section for the OBJECTS section.
  std::string layerTableHandle;
  std::string layerFilterDictionary;  // the top-level one; empty without filters written
  std::shared_ptr<const std::vector<LayerFilterNode>> layerFilterTree;

  // Filled while entity records are written.
  std::string currentEntityHandle;  // the main record's, for its sub-records
  std::string forcedHandle;         // serves the next entity header, once
  const std::vector<std::uint64_t>* currentSubRecords = nullptr;
  std::size_t subRecordCursor = 0;
  bool writingLwpolylineHeader = false;  // the header then leaves the normal out
  // Entities made while writing (flipped clones); the maps above key on
  // their addresses, so they live until the write ends.
  std::vector<std::shared_ptr<const engine::Entity>> keptEntities;

  // The BLOCKS section and the block-bound records.
  // Pixel sizes of image files asked for in this write, by the path as stored,
  // so that each path is probed at most once and IMAGE and IMAGEDEF agree.
  std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>> imagePixelSizes;

  // The 3D records. ACIS data for the ACDSDATA section as (solid handle,
  // bytes), in record order; the bytes are the entity's own or converted in
  // this write and kept below, where they stay put while the deque grows.
  std::vector<std::pair<std::string, const std::vector<std::uint8_t>*>> acisRecords;
  std::deque<std::vector<std::uint8_t>> convertedAcisData;
  // Per section entity written: its settings object's handle, the entity's
  // handle and the settings type kept for it.
  struct SectionSettingsEntry {
    std::string handle;
    std::string ownerHandle;
    std::int32_t settingsType = 0;
  };
  std::vector<SectionSettingsEntry> sectionSettings;
};

// The smallest value at or above the counter that is not reserved; the
// counter moves past it.
[[nodiscard]] std::uint64_t nextFreeHandle(WriterContext& context);

}  // namespace torv::io::dxf
