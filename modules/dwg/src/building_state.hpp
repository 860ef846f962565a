#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "torv/dwg/acsh_records.hpp"
#include "torv/dwg/annotation_entities.hpp"
#include "torv/dwg/database.hpp"
#include "torv/dwg/dim_style_decoder.hpp"
#include "torv/dwg/entity_decoding.hpp"
#include "torv/dwg/entity_references.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/group_codes.hpp"
#include "torv/dwg/insert_entity.hpp"
#include "torv/dwg/mline_entity.hpp"
#include "torv/dwg/object_decoders.hpp"
#include "torv/dwg/object_map.hpp"
#include "torv/dwg/polyline_entities.hpp"
#include "torv/dwg/read_result.hpp"
#include "torv/dwg/read_steps.hpp"
#include "torv/dwg/table_entity.hpp"
#include "torv/dwg/table_record_decoders.hpp"
#include "torv/dwg/table_record_filing.hpp"
#include "torv/dwg/table_style_records.hpp"
#include "torv/dwg/view_records.hpp"

// What the object pass collects while it builds a database; it lives for
// one call. Maps keep the first record stored for a handle unless the step
// that fills them says that it assigns. Decoded records keep the handle
// references that later steps follow already made absolute.
namespace kdraw::detail {

// A layout as the layout step reads it.
struct KeptLayout {
  std::string name;
  std::int32_t tabOrder = 0;
  PlotSettings plotSettings;
  std::vector<dwg::DwgEed> eed;
  std::vector<dwg::HandleRef> handleRefs;  // absolute, the whole list
};

// What an image takes from the definition its handle names.
struct KeptImageDef {
  std::string filePath;
  Point2 pixelSize{1, 1};
  std::int64_t resolutionUnits = 0;
};

// A clip boundary before it meets its block reference.
struct KeptSpatialFilter {
  SpatialFilter filter;              // the boundary part
  std::uint64_t xdictionary = 0;     // its own extension dictionary, 0 when none
  std::vector<dwg::DwgEed> eed;
};

// A dash of a linetype whose shape file or text style a handle names.
struct DashStyleRef {
  std::string linetype;
  std::size_t dash = 0;
  std::uint64_t style = 0;
};

// The entities below are held by the containers they were placed in; the
// pointers stay valid because entities are never destroyed while the build
// runs (only their owning pointers move).
struct PendingPolyline {
  PolylineEntity* polyline = nullptr;
  std::vector<std::uint64_t> vertexHandles;
  double elevation = 0;
  std::uint64_t handle = 0;
  bool legacyLinks = false;  // R2000: the vertices are found by owner and chained by next links
};

struct PendingTable {
  TableEntity* table = nullptr;
  std::vector<dwg::HandleRef> refs;
  std::vector<std::int32_t> handleOrder;  // per cell-data reference: the cell it styles, or -1
};

struct PendingMultiLeader {
  MultiLeaderEntity* multileader = nullptr;
  std::vector<dwg::HandleRef> refs;
};

struct BuildState {
  Database& database;
  std::span<const std::uint8_t> objects;
  const dwg::DwgClasses* classes = nullptr;
  DwgVersion version = DwgVersion::Unknown;
  dwg::ReleaseFlags flags;
  DwgReadResult& result;
  SymbolNames& names;

  HandleNames appNames;                  // APPID records
  std::optional<std::uint64_t> acadApp;  // R2000: the "ACAD" application

  // Pass 1, R2010 and later.
  std::map<std::uint64_t, std::vector<std::uint64_t>> blockOwnedOrder;  // appends
  std::map<std::uint64_t, std::int32_t> blockInsertUnits;               // assigns
  std::map<std::uint64_t, std::int64_t> sectionSettings;                // assigns: the section type
  std::map<std::uint64_t, dwg::AcshHistoryData> historyRecords;
  std::map<std::uint64_t, std::vector<std::uint64_t>> evaluationGraphs;  // the node objects
  std::map<std::uint64_t, dwg::AcshNodeData> historyClasses;
  std::vector<std::pair<std::uint64_t, dwg::SunData>> suns;  // with the owner handle
  std::vector<dwg::VportData> viewportRecords;  // read while the database has no active viewport
  std::map<std::uint64_t, dwg::MaterialData> materials;
  std::map<std::uint64_t, dwg::VisualStyleData> visualStyles;
  std::map<std::uint64_t, dwg::MLeaderStyleData> mleaderStyles;
  std::map<std::uint64_t, dwg::TableStyleData> tableStyles;

  // Pass 1, symbol-table records (row 17), views and UCSs.
  std::vector<dwg::DecodedTableRecord> paperSpaceRecords;  // named "*Paper_Space", in walk order
  AnonymousNameCounters anonymousNames;
  std::vector<std::pair<std::string, dwg::LayerRefs>> layerRefs;  // by layer name
  std::vector<dwg::DecodedTableRecord> dimStyleRecords;
  std::vector<dwg::DimStyleRefs> dimStyleRefs;  // at the positions of their records
  std::vector<DashStyleRef> dashStyleRefs;
  std::vector<dwg::DecodedView> views;
  std::vector<dwg::DecodedUcs> ucsRecords;

  // Pass 1, filled by the decoders of layouts, image definitions,
  // dictionaries, spatial filters and xrecords, and by the dictionary steps.
  std::vector<KeptLayout> layouts;
  std::map<std::uint64_t, KeptImageDef> imageDefs;
  Dictionaries dictionaries;
  std::map<std::uint64_t, KeptSpatialFilter> spatialFilters;
  std::map<std::uint64_t, std::vector<xrecord::Item>> xrecordItems;
  std::map<std::uint64_t, std::vector<Point3>> invertedClipLists;  // only xrecords that carry some
  HandleNames tableStyleNames;
  HandleNames mleaderStyleNames;
  HandleNames visualStyleNames;
  std::optional<std::uint64_t> activeViewportVisualStyle;

  // Pass 2.
  std::map<std::uint64_t, PolylineVertex> vertexRecords;
  std::map<std::uint64_t, std::array<std::int32_t, 4>> faceRecords;
  std::map<std::uint64_t, std::vector<std::uint64_t>> ownerLists;  // vertex and face handles in walk order
  std::map<std::uint64_t, std::uint64_t> nextLinks;                // R2000, non-zero links only
  std::vector<PendingPolyline> polylines;
  std::map<std::uint64_t, InsertEntity*> inserts;
  std::vector<std::pair<InsertEntity*, std::uint64_t>> insertDictionaries;  // with the extension dictionary
  std::vector<std::pair<std::uint64_t, std::unique_ptr<Entity>>> pendingAttributes;  // with the owner handle
  std::map<std::uint64_t, std::vector<std::unique_ptr<Entity>>> paperSpaceContents;  // by paper-space record
  std::vector<PendingTable> tables;
  std::vector<PendingMultiLeader> multileaders;
  std::vector<std::pair<MLineEntity*, std::uint64_t>> mlines;  // with the last reference
  std::map<std::uint64_t, std::uint64_t> viewportVisualStyles;  // assigns; R2007 and later
  std::optional<std::uint64_t> activePaperSpace;  // the handle of the record chosen after pass 2
};

// ---- Symbol-table records and their cross-references ----

// Pass 1: an APPID, VIEW or UCS record kept; true when one took the object.
bool keepAppId(BuildState& s, const dwg::ObjectMapEntry& entry);
bool keepViewOrUcs(BuildState& s, const dwg::ObjectMapEntry& entry);
// Pass 1, row 17: a block, layer, text style, linetype or dimension style
// filed with its names and references.
void keepTableRecord(BuildState& s, const dwg::ObjectMapEntry& entry);
void fileTableRecord(BuildState& s, dwg::DecodedTableRecord record, const dwg::ObjectMapEntry& entry);

// The steps between the passes, then after the walk, in the build's order.
void nameLayerLinetypes(BuildState& s);
void nameDimStyleReferences(BuildState& s);
void nameDashStyles(BuildState& s);
void nameLayerMaterials(BuildState& s);
void fileUcsAndViews(BuildState& s);
void applyLayerExtendedData(BuildState& s);
void nameExtendedDataHandles(BuildState& s);

// ---- Entity placement ----

// Pass 2: what one decoded object becomes; counts an object that gave no entity.
void placeDecodedEntity(BuildState& s, dwg::DecodedEntity& decoded);

void assemblePolylines(BuildState& s);
void settlePaperSpaces(BuildState& s);
void attachInsertClips(BuildState& s);
void nameMLineStyles(BuildState& s);
void nameMultiLeaderAndTableStyles(BuildState& s);
void attachPendingAttributes(BuildState& s);
void orderEntities(BuildState& s);
void fileLayouts(BuildState& s);
void numberAndNameViewports(BuildState& s);

}  // namespace kdraw::detail
