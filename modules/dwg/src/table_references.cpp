/*
 * Each keep function takes one object-map entry, decodes an application id, view, UCS or table
 * record from the object bytes, and records handle-to-name maps and pending references in the
 * build state. The name and apply functions read only those maps and lists, writing names into
 * layers, linetypes, dimension styles, UCSs and views already in the database. Dimension-style
 * records and their separately read handle lists are pushed in step, so they pair by index.
 * fileUcsAndViews fills the UCS names before it builds any view.
 */
#include "torv/dwg/table_references.hpp"

#include <utility>

#include "building_state.hpp"
#include "torv/dwg/database_building.hpp"
#include "torv/dwg/xdata.hpp"

// The symbol-table records of the first pass filed into the database, and
// the steps that turn the handles between them into names once every
// record is known.
namespace kdraw {
namespace detail {
namespace {

// The comparison ignores case, so "*PAPER_SPACE" also matches.
bool isPaperSpaceName(const std::string& name) { return equalsIgnoreCase(name, "*Paper_Space"); }

// The dimension-style slot that the extended data of an application names.
std::string* dimStyleLinetypeSlot(DimStyle& style, const std::string& app) {
  // Returns the field that the application's 1005 items fill, or null for any other application,
  // which the caller skips.
  if (equalsIgnoreCase(app, "ACAD_DSTYLE_DIM_LINETYPE")) return &style.dimLinetype;
  if (equalsIgnoreCase(app, "ACAD_DSTYLE_DIM_EXT1_LINETYPE")) return &style.extLinetype1;
  if (equalsIgnoreCase(app, "ACAD_DSTYLE_DIM_EXT2_LINETYPE")) return &style.extLinetype2;
  return nullptr;
}

// Names the text style and the four arrow blocks from the handles carried in the decoded record
// itself.
void nameDimStyleFromRecord(const SymbolNames& names, const dwg::DecodedTableRecord& r, DimStyle& style) {
  style.textStyle = nameOfHandle(names.textStyles, r.textStyleHandle);
  style.leaderArrowBlock = nameOfHandle(names.blocks, r.leaderBlockHandle);
  style.arrowBlock = nameOfHandle(names.blocks, r.arrowBlockHandle);
  style.arrowBlock1 = nameOfHandle(names.blocks, r.arrowBlock1Handle);
  style.arrowBlock2 = nameOfHandle(names.blocks, r.arrowBlock2Handle);
}

// Overwrites the same five names from the separately read handle list and adds the three
// linetypes. It runs after nameDimStyleFromRecord, so these replace the record's names.
void nameDimStyleFromRefs(const SymbolNames& names, const dwg::DimStyleRefs& d, DimStyle& style) {
  style.textStyle = nameOfHandle(names.textStyles, d.textStyle);
  style.leaderArrowBlock = nameOfHandle(names.blocks, d.leaderBlock);
  style.arrowBlock = nameOfHandle(names.blocks, d.arrowBlock);
  style.arrowBlock1 = nameOfHandle(names.blocks, d.arrowBlock1);
  style.arrowBlock2 = nameOfHandle(names.blocks, d.arrowBlock2);
  style.dimLinetype = nameOfHandle(names.linetypes, d.linetype);
  style.extLinetype1 = nameOfHandle(names.linetypes, d.extLinetype1);
  style.extLinetype2 = nameOfHandle(names.linetypes, d.extLinetype2);
}

// The ACAD_DSTYLE_* applications name the linetypes by 1005 items, which an
// R2004 file needs since its record holds no linetype references.
void nameDimStyleFromXdata(const BuildState& s, const dwg::DimStyleRefs& d, DimStyle& style) {
  // Skips an extended-data block whose application handle is unknown or is none of the three
  // linetype applications. Within a block each 1005 item is read as a hex handle, so the last one
  // decides the slot.
  for (const dwg::DwgEed& block : d.eed) {
    const auto app = s.appNames.find(block.appHandle);
    if (app == s.appNames.end()) continue;
    std::string* slot = dimStyleLinetypeSlot(style, app->second);
    if (slot == nullptr) continue;
    for (const XdataItem& item : dwg::decodeXdataItems(block.bytes, s.flags.r2007Plus, {}))
      if (item.code == 1005) *slot = nameOfHandle(s.names.linetypes, dimStyleXdataHandle(item.text));
  }
}

Ucs ucsOfRecord(const BuildState& s, const dwg::DecodedUcs& u) {
  Ucs ucs;
  ucs.name = u.name;
  ucs.origin = u.origin;
  ucs.xAxis = u.xAxis;
  ucs.yAxis = u.yAxis;
  ucs.elevation = u.elevation;
  ucs.orthographicType = u.orthoViewType;
  ucs.xdata = xdataAppsFromEed(u.eed, s.appNames, s.flags.r2007Plus, &s.names.layers);
  return ucs;
}

View viewOfRecord(const BuildState& s, const dwg::DecodedView& v) {
  View view;
  view.name = v.name;
  view.paperSpace = v.isPaperSpace;
  view.height = v.height;
  view.width = v.width;
  view.center = v.center;
  view.direction = v.direction;
  view.target = v.target;
  view.lensLength = v.lensLength;
  view.twist = v.twist;
  view.frontClip = v.frontClip;
  view.backClip = v.backClip;
  view.viewMode = v.viewMode;
  view.renderMode = v.renderMode;
  view.ucsAssociated = v.hasUcs;
  view.ucsOrigin = v.ucsOrigin;
  view.ucsXAxis = v.ucsXAxis;
  view.ucsYAxis = v.ucsYAxis;
  view.elevation = v.ucsElevation;
  view.orthographicType = v.ucsOrthoViewType;
  // The base UCS name is found only because fileUcsAndViews files every UCS first. An unknown
  // handle leaves ucsName as constructed.
  const auto base = s.names.ucs.find(v.baseUcsHandle);
  if (base != s.names.ucs.end()) view.ucsName = base->second;
  view.cameraPlottable = v.cameraPlottable;
  view.xdata = xdataAppsFromEed(v.eed, s.appNames, s.flags.r2007Plus, &s.names.layers);
  return view;
}

}  // namespace

// Returns false when the application id cannot be decoded, and then nothing is recorded. emplace
// keeps the first name for a handle seen twice.
bool keepAppId(BuildState& s, const dwg::ObjectMapEntry& entry) {
  std::uint64_t handle = 0;
  std::string name;
  if (!dwg::decodeAppId(s.objects.data(), s.objects.size(), entry.offset, s.version, handle, name)) return false;
  // Only R2000 keeps true colours in the extended data of "ACAD"; the last such record counts.
  if (s.version == DwgVersion::R2000 && equalsIgnoreCase(name, "ACAD")) s.acadApp = entry.handle;
  s.appNames.emplace(entry.handle, std::move(name));
  return true;
}

// Whether the object is a view or a UCS is settled by which decoder accepts it, and the view
// decoder is tried first. False means the object was neither.
bool keepViewOrUcs(BuildState& s, const dwg::ObjectMapEntry& entry) {
  dwg::DecodedView view = dwg::decodeView(s.objects.data(), s.objects.size(), entry.offset, s.version);
  if (view.ok) {
    s.views.push_back(std::move(view));
    return true;
  }
  dwg::DecodedUcs ucs = dwg::decodeUcs(s.objects.data(), s.objects.size(), entry.offset, s.version);
  if (!ucs.ok) return false;
  s.ucsRecords.push_back(std::move(ucs));
  return true;
}

// A record that fails to decode, or whose kind is none, is dropped without being named.
void keepTableRecord(BuildState& s, const dwg::ObjectMapEntry& entry) {
  dwg::DecodedTableRecord record = dwg::decodeTableRecord(s.objects.data(), s.objects.size(), entry.offset, s.version);
  if (!record.ok || record.kind == dwg::tablekind::none) return;
  fileTableRecord(s, std::move(record), entry);
}

void fileTableRecord(BuildState& s, dwg::DecodedTableRecord record, const dwg::ObjectMapEntry& entry) {
  const std::uint64_t h = record.handle;
  const std::uint8_t* bytes = s.objects.data();
  SymbolNames& names = s.names;
  if (record.kind == dwg::tablekind::block) {
    if (isPaperSpaceName(record.name)) {
      // Filed once pass 2 has shown which of them is the active one.
      names.blocks.emplace(h, record.name);
      s.paperSpaceRecords.push_back(std::move(record));
      return;
    }
    // This must come before addTableRecord and the names.blocks entry below, which both read the
    // renamed record.
    record.name = uniqueAnonymousBlockName(s.database, record.name, s.anonymousNames);
  }
  addTableRecord(s.database, record);
  switch (record.kind) {
    case dwg::tablekind::block: names.blocks.emplace(h, record.name); break;
    case dwg::tablekind::textStyle:
      // A shape-file record has no text style, so its handle maps to its font file instead;
      // nameDashStyles falls back to that map.
      if (record.isShapeFile)
        names.shapeFiles.emplace(h, record.fontFile);
      else
        names.textStyles.emplace(h, record.name);
      break;
    case dwg::tablekind::layer:
      names.layers.emplace(h, record.name);
      // The layer's bytes are read a second time for its linetype, material and extended-data
      // handles, which are paired with its name for the later steps.
      s.layerRefs.emplace_back(record.name,
                               dwg::readLayerHandles(bytes, s.objects.size(), entry.offset, s.version));
      break;
    case dwg::tablekind::linetype:
      names.linetypes.emplace(h, record.name);
      for (std::size_t i = 0; i < record.shapeStyleHandles.size(); ++i)
        if (record.shapeStyleHandles[i] != 0) s.dashStyleRefs.push_back({record.name, i, record.shapeStyleHandles[i]});
      break;
    case dwg::tablekind::dimStyle:
      names.dimStyles.emplace(h, record.name);
      // dimStyleRefs and dimStyleRecords grow together here, so entry i of one belongs to entry i
      // of the other.
      s.dimStyleRefs.push_back(dwg::readDimStyleHandles(bytes, s.objects.size(), entry.offset, s.version));
      s.dimStyleRecords.push_back(std::move(record));
      break;
    default: break;
  }
}

void nameLayerLinetypes(BuildState& s) {
  // An empty name from nameOfHandle leaves the layer's linetype unchanged.
  for (const auto& [name, refs] : s.layerRefs) {
    Layer* layer = s.database.layers.find(name);
    const std::string linetype = nameOfHandle(s.names.linetypes, refs.linetype);
    if (layer != nullptr && !linetype.empty()) layer->linetype = linetype;
  }
}

void nameDimStyleReferences(BuildState& s) {
  // Stops at the shorter of the two lists. A style whose handle list failed to read still gets the
  // names from its record. Only with refs.ok are those names replaced and the linetypes filled,
  // with the extended data applied last so its linetypes win.
  for (std::size_t i = 0; i < s.dimStyleRecords.size() && i < s.dimStyleRefs.size(); ++i) {
    const dwg::DecodedTableRecord& record = s.dimStyleRecords[i];
    const dwg::DimStyleRefs& refs = s.dimStyleRefs[i];
    DimStyle* style = s.database.dimStyles.find(record.name);
    if (style == nullptr) continue;
    nameDimStyleFromRecord(s.names, record, *style);
    if (!refs.ok) continue;
    nameDimStyleFromRefs(s.names, refs, *style);
    nameDimStyleFromXdata(s, refs, *style);
  }
}

void nameDashStyles(BuildState& s) {
  for (const DashStyleRef& ref : s.dashStyleRefs) {
    Linetype* linetype = s.database.linetypes.find(ref.linetype);
    // A dash index at or past the element count is skipped, as happens when a plain linetype's
    // elements were cleared.
    if (linetype == nullptr || linetype->elements.size() <= ref.dash) continue;
    // A shape-file style is known by its font file.
    const auto style = s.names.textStyles.find(ref.style);
    const auto file = s.names.shapeFiles.find(ref.style);
    // A handle found among the text styles wins over the shape-file map.
    if (style != s.names.textStyles.end())
      linetype->elements[ref.dash].styleName = style->second;
    else if (file != s.names.shapeFiles.end())
      linetype->elements[ref.dash].styleName = file->second;
  }
}

// A layer whose material handle is not in names.materials keeps its material.
void nameLayerMaterials(BuildState& s) {
  for (const auto& [name, refs] : s.layerRefs) {
    Layer* layer = s.database.layers.find(name);
    const auto material = s.names.materials.find(refs.material);
    if (layer != nullptr && material != s.names.materials.end()) layer->material = material->second;
  }
}

// Every UCS is named before any view is built, since viewOfRecord looks up its base UCS in
// names.ucs. A later UCS with the same handle overwrites the earlier name.
void fileUcsAndViews(BuildState& s) {
  for (const dwg::DecodedUcs& u : s.ucsRecords) {
    s.names.ucs[u.handle] = u.name;
    s.database.ucsTable.put(ucsOfRecord(s, u));
  }
  for (const dwg::DecodedView& v : s.views) s.database.views.put(viewOfRecord(s, v));
}

// Each extended-data block with a known application is decoded and offered to applyLayerXdata;
// blocks for other applications change nothing.
void applyLayerExtendedData(BuildState& s) {
  for (const auto& [name, refs] : s.layerRefs) {
    Layer* layer = s.database.layers.find(name);
    if (layer == nullptr) continue;
    for (const dwg::DwgEed& block : refs.eed) {
      const auto app = s.appNames.find(block.appHandle);
      if (app == s.appNames.end()) continue;
      applyLayerXdata(*layer, {app->second, dwg::decodeXdataItems(block.bytes, s.flags.r2007Plus, {})});
    }
  }
}

// Gathers the four tables' handle-to-name maps under their table names and hands them to
// nameXdataHandles. A handle listed by two tables keeps the first table added, so STYLE wins over
// the later ones.
void nameExtendedDataHandles(BuildState& s) {
  HandleTableNames map;
  addTableNames(map, "STYLE", s.names.textStyles);
  addTableNames(map, "BLOCK_RECORD", s.names.blocks);
  addTableNames(map, "LTYPE", s.names.linetypes);
  addTableNames(map, "LAYER", s.names.layers);
  nameXdataHandles(s.database, map);
}

}  // namespace detail

// Each handle maps to a pair of table name and record name. A handle already in the map keeps its
// entry.
void addTableNames(HandleTableNames& map, const std::string& table, const HandleNames& names) {
  for (const auto& [handle, name] : names) map.emplace(handle, std::make_pair(table, name));
}

// Reads the text as hex. Digits take their byte minus 48; other bytes are folded to lower case and
// take their byte minus 87, so 'A' and 'a' both give 10. "1F" gives 1 * 16 + 15 = 31, and an empty
// text gives 0.
std::uint64_t dimStyleXdataHandle(const std::string& text) noexcept {
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const std::uint64_t digit = byte <= '9' ? std::uint64_t{byte} - 48 : std::uint64_t{byte | 0x20u} - 87;
    value = value * 16 + digit;  // wraps modulo 2^64, as the reading rule has it
  }
  return value;
}

}  // namespace kdraw
