#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "torv/engine/dxf_object_records.hpp"
#include "torv/engine/history_node.hpp"
#include "torv/engine/raw_group.hpp"
#include "torv/math/vector.hpp"

namespace torv::io::dxf {

// One entry of a DICTIONARY object, in file order.
struct DictionaryEntry {
  std::string name;
  std::string handle;
};

// A shape or text element of a linetype whose style is known only by a
// STYLE handle until all tables are read.
struct PendingLinetypeElementStyle {
  std::string linetypeName;
  std::size_t elementIndex = 0;
  std::string styleHandle;
};

// A dimension-style field (group code) that names another record by handle.
struct PendingDimStyleReference {
  std::string handle;
  std::int32_t code = 0;
  std::string dimStyleName;
};

// The working record of one DXF load: what the sections read and what
// waits for the resolution steps after the last section. One per thread;
// every load starts and ends with a fresh one.
struct DxfReadState {
  // HEADER values applied once the tables are known.
  std::string currentMaterialHandle;  // $CMATERIAL
  std::string currentLayerName;  // $CLAYER
  std::string currentTextStyleName;  // $TEXTSTYLE
  std::string currentDimStyleName;  // $DIMSTYLE
  std::string currentLinetypeName;  // $CELTYPE
  // Dimension variables by name without "$", and which came as integers.
  std::vector<std::pair<std::string, double>> headerDimValues;
  std::vector<std::string> headerDimIntNames;
  std::optional<math::Vector3> ucsOrigin;
  std::optional<math::Vector3> ucsXAxis;
  std::optional<math::Vector3> ucsYAxis;
  std::int32_t ucsOrthoView = 0;
  std::string ucsName;
  // Lower-cased names of the DIMSTYLE records read.
  std::set<std::string> dimStyleNamesRead;
  // Dimension text variables by name without "$".
  std::vector<std::pair<std::string, std::string>> headerDimTexts;
  bool maintenanceVersionSeen = false;
  // XRECORD objects: their data groups, by handle.
  std::unordered_map<std::string, std::vector<engine::RawGroup>> xrecords;
  // DICTIONARY objects: their entries in file order, by handle.
  std::unordered_map<std::string, std::vector<DictionaryEntry>> dictionaries;
  // What the TABLES section leaves for the passes after the sections. Handle
  // texts are kept exactly as written.
  std::unordered_map<std::string, std::string> layerNamesByHandle;
  std::vector<std::pair<std::string, std::string>> layerMaterials;  // layer name, material handle
  std::unordered_map<std::string, std::string> linetypeNamesByHandle;
  std::vector<PendingLinetypeElementStyle> pendingLinetypeElementStyles;
  std::unordered_map<std::string, std::string> textStyleNamesByHandle;
  std::unordered_map<std::string, std::string> shapeFilesByHandle;
  std::vector<PendingDimStyleReference> pendingDimStyleReferences;
  std::unordered_map<std::string, std::string> blockNamesByHandle;
  // By block name: codes 280 and 281 (-1 when absent), and code 70.
  std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>> blockRecordFlags;
  std::unordered_map<std::string, std::int32_t> blockRecordUnits;
  std::string activeVisualStyleHandle;
  std::string activeSunHandle;
  bool dimAppIdSeen = false;  // APPID "TORV_DIM"
  // What the BLOCKS and ENTITIES sections leave for the passes after the
  // sections. Entities are named by id, never by address: a block dropped
  // later destroys its entities, and an id that no longer resolves is
  // skipped.
  std::vector<std::uint64_t> paperSpaceHandles;  // as each entity ended up
  // Where each of those entities stood in model space when it was added;
  // the layout pass trusts them only while every one still holds its
  // entity, else it finds the entities by handle.
  std::vector<std::size_t> paperSpacePositions;
  std::vector<std::pair<std::string, std::string>> paperSpaceBlocks;  // layout name, owner handle
  std::vector<std::pair<std::uint64_t, std::string>> pendingEntityMaterials;  // entity id, handle
  std::vector<std::pair<std::uint64_t, std::string>> pendingViewportVisualStyles;  // entity id, handle
  std::vector<std::pair<std::uint64_t, std::string>> pendingMLeaderStyles;  // entity id, style handle
  std::vector<std::pair<std::uint64_t, std::string>> pendingMLeaderBlocks;  // entity id, block handle
  std::vector<std::pair<std::uint64_t, std::string>> pendingInsertDictionaries;  // entity id, handle
  // Attributes read before their block: block reference id, attribute index.
  std::vector<std::pair<std::uint64_t, std::size_t>> pendingAttributes;
  // ACIS models of the ACDSDATA section by upper-cased handle, and the
  // solids waiting for theirs: entity id, handle as written.
  std::unordered_map<std::string, std::vector<std::uint8_t>> acisDataByHandle;
  std::vector<std::pair<std::uint64_t, std::string>> pendingAcisEntities;
  // Handles that images, section objects and lights wait for: entity id,
  // handle (image definition, geometry settings, extension dictionary).
  std::vector<std::pair<std::uint64_t, std::string>> pendingImageDefinitions;
  std::vector<std::pair<std::uint64_t, std::string>> pendingSectionSettings;
  std::vector<std::pair<std::uint64_t, std::string>> pendingLightDictionaries;
  // Tables waiting for their table style: entity id, style handle, and
  // whether no cell gave a text height (the style's heights then apply).
  struct PendingTable {
    std::uint64_t id = 0;
    std::string styleHandle;
    bool noCellTextHeight = false;
  };
  std::vector<PendingTable> pendingTables;
  // The size of the input, against which counts read from it are checked.
  std::uint64_t inputBytes = 268435456;
  // What the OBJECTS section files, by handle as written unless said.
  std::unordered_map<std::string, std::string> xrecordExtensionDictionaries;
  std::unordered_map<std::string, InvertedClipRecord> invertedClips;  // by XRECORD handle
  std::unordered_map<std::string, std::string> dictionaryVariables;
  std::unordered_map<std::string, ImageDefinitionRecord> imageDefinitions;
  std::unordered_map<std::string, SpatialFilterRecord> spatialFilters;
  std::vector<GroupRecord> groups;  // in file order
  // Normalised handles: upper case, leading "0"s gone but the last.
  std::unordered_map<std::string, std::int32_t> sectionSettings;
  std::unordered_map<std::string, engine::Sun> suns;
  std::unordered_map<std::string, MaterialObjectRecord> materials;
  std::unordered_map<std::string, VisualStyleObjectRecord> visualStyles;
  std::vector<TableStyleRecord> tableStyles;  // in file order
  std::vector<MLeaderStyleRecord> mleaderStyles;  // in file order
  // Filled by the finishing steps for the references that follow them.
  std::unordered_map<std::string, std::string> mleaderStyleNamesByHandle;
  std::unordered_map<std::string, std::string> tableStyleNamesByHandle;
  std::unordered_map<std::string, engine::AnnotationScale> scalesByHandle;
  std::vector<PendingLayout> pendingLayouts;  // in file order
  std::vector<PendingPlotSettings> pendingPlotSettings;  // in file order
  std::optional<engine::PageSetup> modelPageSetup;  // of the LAYOUT "Model"
  // Plot settings no ACAD_PLOTSETTINGS dictionary names, found while the
  // layouts are resolved.
  std::vector<engine::PageSetup> unnamedPageSetups;
  // The solid-history chain, by normalised handle: history object to its
  // evaluation graph, graph to its nodes in file order, node to what it
  // describes.
  std::unordered_map<std::string, std::string> historyGraphOf;
  std::unordered_map<std::string, std::vector<std::string>> graphNodes;
  std::unordered_map<std::string, engine::ProceduralRecords> historyNodes;
  // 3D solids waiting for their history: entity id, normalised handle of
  // each history object the solid names.
  std::vector<std::pair<std::uint64_t, std::string>> pendingSolidHistories;
};

// The calling thread's record, built on first use.
[[nodiscard]] DxfReadState& readState() noexcept;
// Replaces the calling thread's record by a fresh one.
void resetReadState();

}  // namespace torv::io::dxf
