#include "torv/dwg/database_building.hpp"

#include <string>
#include <utility>

#include "building_state.hpp"
#include "decode_fields.hpp"
#include "torv/dwg/object_frame.hpp"
#include "torv/dwg/object_map.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/object_record.hpp"
#include "torv/dwg/solid_history.hpp"
#include "torv/dwg/table_record_filing.hpp"
#include "torv/dwg/utf16.hpp"
#include "torv/dwg/visual_style.hpp"
#include "torv/dwg/xdata.hpp"

namespace kdraw {
namespace {

using detail::BuildState;

constexpr std::uint32_t kBlockHeaderType = 49;
constexpr std::uint32_t kViewObjectType = 61;
constexpr std::uint32_t kUcsObjectType = 63;
constexpr std::uint32_t kViewportRecordType = 65;
constexpr std::uint32_t kAppIdObjectType = 67;

// The ACSH objects whose records the history step can use.
bool isReadableHistoryClass(const std::string& name) {
  return acshPrimitiveValueCount(name) > 0 || isSweptHistoryClass(name) || name == "ACSH_REVOLVE_CLASS" ||
         name == "ACSH_LOFT_CLASS";
}

void makeAbsolute(dwg::HandleRef& ref, std::uint64_t base) { ref.value = dwg::absoluteHandle(ref, base); }

// Row 0: a block header's owned objects in stored order and its insert
// units, kept only when the whole record reads exactly.
void keepBlockOrder(BuildState& s, const dwg::ObjectRecord& record) {
  dwg::BlockHeaderData block;
  const bool exact = dwg::detail::decodeWholeRecord(
      record, s.flags.r2013Plus, [&block](dwg::ObjectReader& reader) { reader.readBlockHeader(block); });
  if (!exact) return;
  const std::uint64_t h = block.handle.value;
  s.blockInsertUnits[h] = block.insertUnits;
  std::vector<std::uint64_t>& order = s.blockOwnedOrder[h];
  for (const dwg::HandleRef& owned : block.ownedEntities) order.push_back(dwg::absoluteHandle(owned, h));
}

bool keepHistoryObject(BuildState& s, std::uint64_t h, const dwg::ObjectRecord& record, const std::string& name) {
  const bool later = s.flags.r2013Plus;
  if (name == "ACSH_HISTORY_CLASS") {
    dwg::AcshHistoryData history;
    if (!dwg::decodeAcshHistory(record, later, history)) return false;
    makeAbsolute(history.graph, h);
    s.historyRecords.emplace(h, std::move(history));
    return true;
  }
  if (name == "ACAD_EVALUATION_GRAPH") {
    dwg::EvaluationGraphData graph;
    if (!dwg::decodeEvaluationGraph(record, later, graph)) return false;
    std::vector<std::uint64_t> nodes;
    for (const dwg::EvaluationGraphNode& node : graph.nodes) nodes.push_back(dwg::absoluteHandle(node.expression, h));
    s.evaluationGraphs.emplace(h, std::move(nodes));
    return true;
  }
  if (!isReadableHistoryClass(name)) return false;
  dwg::AcshNodeData node;
  node.className = name;
  if (!dwg::decodeAcshNode(record, later, node)) return false;
  s.historyClasses.emplace(h, std::move(node));
  return true;
}

bool keepStyleObject(BuildState& s, std::uint64_t h, const dwg::ObjectRecord& record, const std::string& name) {
  const bool later = s.flags.r2013Plus;
  if (name == "MATERIAL") {
    dwg::MaterialData material;
    if (!dwg::decodeMaterial(record, later, material)) return false;
    if (!material.xdictionaryMissing) makeAbsolute(material.xdictionary, h);
    s.names.materials[h] = dwg::utf16ToUtf8(material.name);
    s.materials.emplace(h, std::move(material));
    return true;
  }
  if (name == "VISUALSTYLE") {
    dwg::VisualStyleData style;
    style.properties = blankVisualStyleProperties(later);
    if (!dwg::decodeVisualStyle(record, later, style)) return false;
    if (!style.xdictionaryMissing) makeAbsolute(style.xdictionary, h);
    s.visualStyles.emplace(h, std::move(style));
    return true;
  }
  if (name == "MLEADERSTYLE") {
    dwg::MLeaderStyleData style;
    if (!dwg::decodeMLeaderStyle(record, later, style)) return false;
    for (dwg::HandleRef* ref :
         {&style.leaderLinetypeHandle, &style.arrowBlockHandle, &style.textStyleHandle, &style.blockHandle})
      makeAbsolute(*ref, h);
    s.mleaderStyles.emplace(h, std::move(style));
    return true;
  }
  if (name == "TABLESTYLE") {
    dwg::TableStyleData style;
    if (!dwg::decodeTableStyle(record, later, style)) return false;
    s.tableStyles.emplace(h, std::move(style));
    return true;
  }
  return false;
}

// Row 16: the class objects of R2010 and later, in the order of their
// tests. True when one of them took the object.
bool keepClassObject(BuildState& s, std::uint64_t h, const dwg::ObjectRecord& record) {
  const std::string name = classDxfName(s.classes, record.type);
  const bool later = s.flags.r2013Plus;
  if (name == "SECTION_SETTINGS") {
    dwg::SectionSettingsData settings;
    if (dwg::decodeSectionSettings(record, later, settings)) {
      s.sectionSettings[h] = settings.sectionType;
      return true;
    }
  }
  if (keepHistoryObject(s, h, record, name)) return true;
  if (name == "SUN") {
    dwg::SunData sun;
    if (dwg::decodeSun(record, later, sun)) {
      const std::uint64_t owner = dwg::absoluteHandle(sun.owner, h);
      s.suns.emplace_back(owner, std::move(sun));
      return true;
    }
  }
  // The active viewport's record is read here but never ends the object's handling.
  if (record.type == static_cast<std::int32_t>(kViewportRecordType) && !s.database.activeViewport) {
    dwg::VportData viewport;
    if (dwg::decodeVport(record, later, viewport)) s.viewportRecords.push_back(std::move(viewport));
  }
  return keepStyleObject(s, h, record, name);
}

// Rows 0 and 16, R2010 and later: block headers, viewport records and
// custom classes are read again as whole records, which must be sound.
// True when row 16 took the object.
bool keepWholeRecordObject(BuildState& s, const dwg::ObjectMapEntry& entry, const dwg::ObjectFrame& frame) {
  if (frame.type != kBlockHeaderType && frame.type != kViewportRecordType && frame.type < 500) return false;
  const dwg::ObjectRecord record =
      dwg::decodeObjectRecord(s.objects.data(), s.objects.size(), static_cast<std::size_t>(entry.offset));
  if (!record.crcOk) return false;
  if (record.type == static_cast<std::int32_t>(kBlockHeaderType)) keepBlockOrder(s, record);
  return keepClassObject(s, entry.handle, record);
}

bool isTableRecordType(std::uint32_t type) {
  return type == kBlockHeaderType || type == 51 || type == 53 || type == 57 || type == 69;
}

// The decoders of the first pass in their order; the first that takes the
// object ends its handling. The frame is read once to pick the decoders
// whose type can match; each decoder reads it again for itself.
void passOneObject(BuildState& s, const dwg::ObjectMapEntry& entry) {
  const dwg::ObjectFrame frame = dwg::readObjectFrame(s.objects.data(), s.objects.size(), entry.offset, s.version);
  if (!frame.ok) return;
  if (frame.type == kAppIdObjectType && detail::keepAppId(s, entry)) return;
  // Rows 2 to 6 (layouts, multiline styles, scales, plot settings, image
  // definitions) take their place here as their decoders arrive.
  if ((frame.type == kViewObjectType || frame.type == kUcsObjectType) && detail::keepViewOrUcs(s, entry)) return;
  // Rows 9 to 15 (groups, dictionaries, spatial filters, xrecords,
  // dictionary variables, R2007 multileader and table styles) likewise.
  if (s.flags.r2010Plus && keepWholeRecordObject(s, entry, frame)) return;
  if (isTableRecordType(frame.type)) detail::keepTableRecord(s, entry);
}

void passTwoObject(BuildState& s, const dwg::ObjectMapEntry& entry) {
  dwg::DecodedEntity decoded =
      dwg::decodeEntity(s.objects.data(), s.objects.size(), entry.offset, s.version, s.classes);
  detail::placeDecodedEntity(s, decoded);
}

void countRecords(BuildState& s) {
  Database& db = s.database;
  s.result.layerCount = db.layers.items.size();
  s.result.linetypeCount = db.linetypes.items.size();
  s.result.textStyleCount = db.textStyles.items.size();
  s.result.blockCount = db.blocks.items.size();
  s.result.entityCount = db.modelSpace.size() + db.paperSpace.size();
  std::uint64_t inBlocks = 0;
  for (const auto& [name, block] : db.blocks.items) inBlocks += block.entities.size();
  s.result.blockEntityCount = inBlocks;
}

}  // namespace

std::string classDxfName(const dwg::DwgClasses* classes, std::int64_t type) {
  if (classes == nullptr || !classes->ok || type < 500) return {};
  const auto index = static_cast<std::uint64_t>(type - 500);
  if (index >= classes->classes.size()) return {};
  return classes->classes[index].dxfName;
}

std::vector<XdataApp> xdataAppsFromEed(const std::vector<dwg::DwgEed>& eed, const HandleNames& appNames, bool unicode,
                                       const HandleNames* layerNames) {
  std::vector<XdataApp> apps;
  dwg::XdataDecodeContext context;
  if (layerNames) context.layerName = [layerNames](std::uint64_t handle) { return nameOfHandle(*layerNames, handle); };
  for (const dwg::DwgEed& block : eed) {
    const auto app = appNames.find(block.appHandle);
    if (app == appNames.end()) continue;
    apps.push_back({app->second, dwg::decodeXdataItems(block.bytes, unicode, context)});
  }
  return apps;
}

bool buildDatabase(Database& database, std::span<const std::uint8_t> objects, std::span<const std::uint8_t> handles,
                   const dwg::DwgClasses* classes, DwgVersion version, DwgReadResult& result, SymbolNames& names) {
  if (objects.empty() || handles.empty()) {
    result.message = "could not load the object / handle sections";
    return false;
  }
  const dwg::ObjectMap map = dwg::readObjectMap(handles.data(), handles.size());
  if (!map.ok) {
    result.message = "could not decode the object map";
    return false;
  }
  BuildState state{database, objects, classes, version, dwg::releaseFlagsOf(version), result, names};
  for (const dwg::ObjectMapEntry& entry : map.entries) passOneObject(state, entry);
  detail::nameLayerLinetypes(state);
  detail::nameDimStyleReferences(state);
  detail::nameDashStyles(state);
  for (const dwg::DecodedTableRecord& record : state.paperSpaceRecords) state.paperSpaceContents.try_emplace(record.handle);
  for (const dwg::ObjectMapEntry& entry : map.entries) passTwoObject(state, entry);
  detail::assemblePolylines(state);
  detail::settlePaperSpaces(state);
  detail::attachInsertClips(state);
  // The dictionary targets, ACAD_TABLESTYLE, ACAD_MATERIAL and
  // ACAD_VISUALSTYLE go here.
  detail::nameLayerMaterials(state);
  // The sun and AcDbVariableDictionary go here.
  detail::fileUcsAndViews(state);
  detail::applyLayerExtendedData(state);
  // ACAD_LAYERSTATES and ACAD_MLINESTYLE go here.
  detail::nameMLineStyles(state);
  // ACAD_SCALELIST, ACAD_PLOTSETTINGS, layer filters, ACAD_GROUP and
  // ACAD_MLEADERSTYLE go here.
  detail::nameMultiLeaderAndTableStyles(state);
  detail::attachPendingAttributes(state);
  detail::orderEntities(state);
  detail::fileLayouts(state);
  detail::numberAndNameViewports(state);
  detail::nameExtendedDataHandles(state);
  countRecords(state);
  result.ok = true;
  return true;
}

}  // namespace kdraw
