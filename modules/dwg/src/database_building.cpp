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
#include "torv/dwg/utf16.hpp"
#include "torv/dwg/visual_style.hpp"
#include "torv/dwg/xdata.hpp"

namespace kdraw {
namespace {

using detail::BuildState;

constexpr std::uint32_t kBlockHeaderType = 49;
constexpr std::uint32_t kViewportRecordType = 65;

// The ACSH objects whose records the history step can use.
bool isReadableHistoryClass(const std::string& name) {
  return acshPrimitiveValueCount(name) > 0 || isSweptHistoryClass(name) || name == "ACSH_REVOLVE_CLASS" ||
         name == "ACSH_LOFT_CLASS";
}

// The property list a visual style is read onto: 58 properties from R2013,
// 28 before, each of its fixed kind with every value zero.
std::vector<dwg::VisualStylePropData> visualStylePropertiesToRead(bool r2013Plus) {
  std::vector<dwg::VisualStylePropData> properties(r2013Plus ? 58 : 28);
  for (std::size_t i = 0; i < properties.size(); ++i)
    properties[i].kind = visualStylePropKind(static_cast<int>(i));
  return properties;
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
    style.properties = visualStylePropertiesToRead(later);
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

// Only block headers, viewport records and custom classes are read again as
// whole records, so only they are split out of the stream.
bool mayBeClassObject(const BuildState& s, const dwg::ObjectMapEntry& entry) {
  const dwg::ObjectFrame frame = dwg::readObjectFrame(s.objects.data(), s.objects.size(), entry.offset, s.version);
  return frame.ok && (frame.type == kBlockHeaderType || frame.type == kViewportRecordType || frame.type >= 500);
}

void passOneObject(BuildState& s, const dwg::ObjectMapEntry& entry) {
  if (!s.flags.r2010Plus || !mayBeClassObject(s, entry)) return;
  const dwg::ObjectRecord record =
      dwg::decodeObjectRecord(s.objects.data(), s.objects.size(), static_cast<std::size_t>(entry.offset));
  if (!record.crcOk) return;
  if (record.type == static_cast<std::int32_t>(kBlockHeaderType)) keepBlockOrder(s, record);
  keepClassObject(s, entry.handle, record);
}

// An object that yielded no entity: a failed entity, or an unsupported
// type counted by name. Vertex records are not counted.
void countUndecoded(BuildState& s, const dwg::DecodedEntity& decoded) {
  if (decoded.isVertex) return;
  if (decoded.isEntity) {
    ++s.result.undecodedCount;
    return;
  }
  if (const std::optional<std::string> name = unsupportedTypeName(decoded.type, s.classes))
    ++s.result.unsupportedByClass[*name];
}

void passTwoObject(BuildState& s, const dwg::ObjectMapEntry& entry) {
  dwg::DecodedEntity decoded =
      dwg::decodeEntity(s.objects.data(), s.objects.size(), entry.offset, s.version, s.classes);
  if (!decoded.decoded || !decoded.entity) {
    countUndecoded(s, decoded);
    return;
  }
  Entity& entity = *decoded.entity;
  nameEntityReferences(entity, decoded, s.names, s.result);
  if (s.acadApp) trueColorFromAcadEed(entity, decoded.common.extendedData, *s.acadApp);
  for (XdataApp& app : xdataAppsFromEed(decoded.common.extendedData, s.appNames, s.flags.r2007Plus, &s.names.layers))
    entity.xdata.push_back(std::move(app));
  placeEntity(s.database, s.names, decoded);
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
  for (const dwg::ObjectMapEntry& entry : map.entries) passTwoObject(state, entry);
  countRecords(state);
  result.ok = true;
  return true;
}

}  // namespace kdraw
