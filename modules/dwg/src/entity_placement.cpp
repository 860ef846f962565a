/*
 * Turns each decoded entity into records for the database build. placeDecodedEntity keeps vertex
 * and face records by handle, counts objects that gave no entity, and for the rest names their
 * references and gathers kind-specific records into BuildState. It then adds extended data and
 * places the entity, or parks it until its INSERT or paper-space owner is known. The free
 * functions after it work on finished entity lists: ordering by owned order, numbering viewports,
 * naming their visual styles and reading plot transparency.
 */
#include "torv/dwg/entity_placement.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "building_state.hpp"
#include "torv/dwg/acis_entities.hpp"
#include "torv/dwg/attribute_entities.hpp"
#include "torv/dwg/database_building.hpp"
#include "torv/dwg/raster_entities.hpp"
#include "torv/dwg/view_entities.hpp"
#include "torv/dwg/xdata.hpp"

// Pass 2 of the object walk: what becomes of each decoded entity, and the
// records it owns or names that later steps complete.
namespace kdraw {
namespace detail {
namespace {

using Refs = std::vector<dwg::HandleRef>;

// Handle references that end a viewport's list after its frozen layers.
constexpr std::uint64_t kViewportTailR2007 = 7;
constexpr std::uint64_t kViewportTailR2004 = 3;
constexpr std::uint64_t kViewportTailR2000 = 4;

// Records are kept by their own handle; the owner list keeps them in the order they are met, and
// nextLinks keeps the chain when a next handle was found.
void keepVertexRecord(BuildState& s, const dwg::DecodedEntity& d) {
  if (d.isFaceRecord) {
    s.faceRecords.emplace(d.handle, d.faceIndices);
  } else {
    PolylineVertex vertex;
    vertex.position = d.vertexPoint;
    vertex.bulge = d.vertexBulge;
    vertex.startWidth = d.vertexStartWidth;
    vertex.endWidth = d.vertexEndWidth;
    vertex.flags = d.vertexFlags;
    s.vertexRecords.emplace(d.handle, vertex);
  }
  // operator[] starts an empty list the first time an owner is met.
  s.ownerLists[d.ownerHandle].push_back(d.handle);
  if (d.nextEntityHandle != 0) s.nextLinks.emplace(d.handle, d.nextEntityHandle);
}

// An object that yielded no entity: a failed entity, or an unsupported
// type counted by name.
void countUndecoded(BuildState& s, const dwg::DecodedEntity& decoded) {
  if (decoded.isEntity) {
    ++s.result.undecodedCount;
    return;
  }
  // A non-entity whose type gets no name from unsupportedTypeName is not counted.
  if (const std::optional<std::string> name = unsupportedTypeName(decoded.type, s.classes))
    ++s.result.unsupportedByClass[*name];
}

// The reference after the owner (entity mode 0) and the reactors: the
// extension dictionary; none when the entity has none or the list is short.
std::optional<std::uint64_t> xdictionaryRef(const dwg::DecodedEntity& d) {
  if (d.common.xdictionaryMissing) return std::nullopt;
  // Example: mode 0 with two reactors gives k = 3, refs[0] being the owner and refs[1] and refs[2]
  // the reactors.
  const std::uint64_t k = static_cast<std::uint64_t>(d.common.reactorCount > 0 ? d.common.reactorCount : 0) +
                          (d.entityMode == 0 ? 1 : 0);
  if (k >= d.handleRefs.size()) return std::nullopt;
  return d.handleRefs[k].value;
}

void keepPolyline(BuildState& s, const dwg::DecodedEntity& d, PolylineEntity& polyline) {
  const Refs& refs = d.handleRefs;
  const std::uint64_t n = refs.size();
  PendingPolyline pending{&polyline, {}, d.polylineElevation, d.handle, d.trailingHandleCount < 0};
  // The vertices are the references before the last (the SEQEND); a count
  // beyond the list gives none.
  const std::int64_t c = d.trailingHandleCount;
  // Example: n = 5 and c = 3 take refs[1] to refs[3] as vertices and leave refs[4] as the SEQEND;
  // c of 0, or a list not longer than c, gives none.
  if (c > 0 && n >= static_cast<std::uint64_t>(c) + 1)
    for (std::uint64_t k = n - static_cast<std::uint64_t>(c) - 1; k + 1 < n; ++k)
      pending.vertexHandles.push_back(refs[k].value);
  // The SEQEND is set from the last reference even when no vertices were taken.
  if (n > 0) polyline.seqendHandle = refs.back().value;
  s.polylines.push_back(std::move(pending));
}

void keepViewportReferences(BuildState& s, const dwg::DecodedEntity& d, ViewportEntity& viewport) {
  const Refs& refs = d.handleRefs;
  const std::uint64_t n = refs.size();
  // From R2007 the visual style is the third reference from the end; a zero handle names none.
  if (s.flags.r2007Plus && n >= 7 && refs[n - 3].value != 0) s.viewportVisualStyles[d.handle] = refs[n - 3].value;
  if (d.trailingHandleCount <= 0) return;
  const auto f = static_cast<std::uint64_t>(d.trailingHandleCount);
  // t is the count of references after the frozen layers, chosen by release.
  const std::uint64_t t =
      s.flags.r2007Plus ? kViewportTailR2007 : (s.version == DwgVersion::R2000 ? kViewportTailR2000 : kViewportTailR2004);
  // The count is checked against the list before anything is read.
  if (n < d.layerRefIndex + f + t + 1) return;
  // Example: n = 20, f = 3, t = 7 read refs[10] to refs[12].
  for (std::uint64_t k = n - f - t; k < n - t; ++k) {
    const auto layer = s.names.layers.find(refs[k].value);
    // Handles that name no known layer are skipped, so the list can be shorter than f.
    if (layer != s.names.layers.end()) viewport.frozenLayers.push_back(layer->second);
  }
}

void keepImageDefinition(BuildState& s, const dwg::DecodedEntity& d, ImageEntity& image) {
  const Refs& refs = d.handleRefs;
  if (refs.size() < 2) return;
  // The definition handle is second from the end and is kept even when no definition record
  // matches it.
  image.imageDefHandle = refs[refs.size() - 2].value;
  const auto def = s.imageDefs.find(image.imageDefHandle);
  if (def == s.imageDefs.end()) return;
  image.imageFile = def->second.filePath;
  image.pixelSize = def->second.pixelSize;
  image.resolutionUnits = def->second.resolutionUnits;
}

// The history node that the solid's last reference leads to through its
// history object and a graph of one node.
void attachSolidHistory(const BuildState& s, const dwg::DecodedEntity& d, Solid3DEntity& solid) {
  if (d.handleRefs.empty()) return;
  const auto history = s.historyRecords.find(d.handleRefs.back().value);
  if (history == s.historyRecords.end()) return;
  const auto graph = s.evaluationGraphs.find(history->second.graph.value);
  // A graph with more than one node gives no history.
  if (graph == s.evaluationGraphs.end() || graph->second.size() != 1) return;
  const auto node = s.historyClasses.find(graph->second.front());
  if (node == s.historyClasses.end()) return;
  const dwg::AcshNodeData& record = node->second;
  SolidHistory made;
  made.className = record.className;
  made.transform = record.transform;
  made.primitiveValues = record.primitiveValues;
  // Only the pyramid class keeps a side count; all others get 0.
  made.sideCount = record.className == "ACSH_PYRAMID_CLASS" ? static_cast<std::int32_t>(record.sideCount) : 0;
  made.stepId = static_cast<std::int32_t>(record.stepId);
  made.showHistory = history->second.showHistory;
  made.recordHistory = history->second.recordHistory;
  solid.history = std::move(made);
}

void keepLightRecords(const BuildState& s, const dwg::DecodedEntity& d, LightEntity& light) {
  const std::optional<std::uint64_t> xdictionary = xdictionaryRef(d);
  if (!xdictionary) return;
  const auto entries = s.dictionaries.find(*xdictionary);
  if (entries == s.dictionaries.end()) return;
  for (const DictionaryEntry& entry : entries->second) {
    const auto items = s.xrecordItems.find(entry.item);
    // Only entries whose item is a known xrecord are kept, in dictionary order.
    if (items != s.xrecordItems.end()) light.extensionRecords.push_back({entry.name, fromXrecordItems(items->second)});
  }
}

void keepInsert(BuildState& s, const dwg::DecodedEntity& d, InsertEntity& insert) {
  // Keyed by handle; the pointer names the heap entity, which stays where it is when its
  // unique_ptr is later moved.
  s.inserts.emplace(d.handle, &insert);
  const std::optional<std::uint64_t> xdictionary = xdictionaryRef(d);
  // A zero dictionary handle is not recorded.
  if (xdictionary && *xdictionary != 0) s.insertDictionaries.emplace_back(&insert, *xdictionary);
}

// What the entity's kind keeps or names before the entity is placed.
void keepKindRecords(BuildState& s, const dwg::DecodedEntity& d, Entity& e) {
  const Refs& refs = d.handleRefs;
  switch (e.kind()) {
    case entitykind::table:
      // Tables keep their own copy of the references and the handle order.
      s.tables.push_back({static_cast<TableEntity*>(&e), refs, d.tableHandleOrder});
      break;
    case entitykind::multiLeader: s.multileaders.push_back({static_cast<MultiLeaderEntity*>(&e), refs}); break;
    case entitykind::mline:
      // The mline's last reference is kept; with no references nothing is recorded.
      if (!refs.empty()) s.mlines.emplace_back(static_cast<MLineEntity*>(&e), refs.back().value);
      break;
    case entitykind::image: keepImageDefinition(s, d, static_cast<ImageEntity&>(e)); break;
    default: break;
  }
}

void keepOwnedRecords(BuildState& s, const dwg::DecodedEntity& d, Entity& e) {
  const Refs& refs = d.handleRefs;
  switch (e.kind()) {
    case entitykind::solid3d: attachSolidHistory(s, d, static_cast<Solid3DEntity&>(e)); break;
    case entitykind::section: {
      if (refs.empty()) break;
      const auto settings = s.sectionSettings.find(refs.back().value);
      if (settings != s.sectionSettings.end())
        static_cast<SectionEntity&>(e).sectionType = static_cast<std::int32_t>(settings->second);
      break;
    }
    case entitykind::light: keepLightRecords(s, d, static_cast<LightEntity&>(e)); break;
    case entitykind::insert: keepInsert(s, d, static_cast<InsertEntity&>(e)); break;
    default: break;
  }
}

// An attribute whose owner is no block record waits for its INSERT; an
// entity owned by a paper-space record waits until the active one is known.
void placeOwnedEntity(BuildState& s, dwg::DecodedEntity& d) {
  if (d.entityMode == 0) {
    // Entity mode 0 means the owner handle came from the first reference.
    if (d.entity->kind() == entitykind::attrib && s.names.blocks.count(d.ownerHandle) == 0) {
      s.pendingAttributes.emplace_back(d.ownerHandle, std::move(d.entity));
      return;
    }
    const auto contents = s.paperSpaceContents.find(d.ownerHandle);
    if (contents != s.paperSpaceContents.end()) {
      contents->second.push_back(std::move(d.entity));
      return;
    }
  }
  // Entities of other modes, and those with any other owner, go straight to placement.
  placeEntity(s.database, s.names, d);
}

}  // namespace

void placeDecodedEntity(BuildState& s, dwg::DecodedEntity& d) {
  if (d.isVertex) {
    keepVertexRecord(s, d);
    return;
  }
  if (!d.decoded || !d.entity) {
    countUndecoded(s, d);
    return;
  }
  Entity& e = *d.entity;
  // Polylines are recorded before their references are named.
  if (e.kind() == entitykind::polyline) keepPolyline(s, d, static_cast<PolylineEntity&>(e));
  nameEntityReferences(e, d, s.names, s.result);
  if (e.kind() == entitykind::viewport) keepViewportReferences(s, d, static_cast<ViewportEntity&>(e));
  keepKindRecords(s, d, e);
  // True colour can be read from extended data only when the ACAD application is known.
  if (s.acadApp) trueColorFromAcadEed(e, d.common.extendedData, *s.acadApp);
  // Extended data applications are appended after any xdata the entity already has.
  for (XdataApp& app : xdataAppsFromEed(d.common.extendedData, s.appNames, s.flags.r2007Plus, &s.names.layers))
    e.xdata.push_back(std::move(app));
  keepOwnedRecords(s, d, e);
  // Placement comes last: its parking branches move d.entity out, so no step after it could use
  // the entity through d.
  placeOwnedEntity(s, d);
}

}  // namespace detail

void sortEntitiesByOwnedOrder(const OwnedOrders& orders, std::uint64_t block,
                              std::vector<std::unique_ptr<Entity>>& entities) {
  const auto order = orders.find(block);
  // No order, or an empty one, leaves the list as it is.
  if (order == orders.end() || order->second.empty()) return;
  std::map<std::uint64_t, std::size_t> position;
  // emplace keeps the first position of a handle listed twice.
  for (std::size_t i = 0; i < order->second.size(); ++i) position.emplace(order->second[i], i);
  const std::size_t unlisted = order->second.size();
  // Each entity's key is looked up once; the sort then moves pointers only.
  std::vector<std::pair<std::size_t, std::unique_ptr<Entity>>> keyed;
  keyed.reserve(entities.size());
  for (std::unique_ptr<Entity>& e : entities) {
    const auto found = position.find(e->handle);
    keyed.emplace_back(found == position.end() ? unlisted : found->second, std::move(e));
  }
  // Listed entities follow the order; unlisted ones share the key past the end and, the sort being
  // stable, keep their relative order after them. Example: order H3, H1 and entities H1, H2, H3
  // give keys 1, 2, 0 and the result H3, H1, H2.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) entities[i] = std::move(keyed[i].second);
}

void numberViewports(std::vector<std::unique_ptr<Entity>>& entities) {
  // Ids start at 1 in the list's current order, so they follow the owned order only when the list
  // was sorted first.
  std::int32_t next = 1;
  for (const std::unique_ptr<Entity>& e : entities)
    if (e->kind() == entitykind::viewport) static_cast<ViewportEntity&>(*e).id = next++;
}

void nameViewportVisualStyles(const std::map<std::uint64_t, std::uint64_t>& viewportStyles,
                              const HandleNames& styleNames, std::vector<std::unique_ptr<Entity>>& entities) {
  for (const std::unique_ptr<Entity>& e : entities) {
    if (e->kind() != entitykind::viewport) continue;
    const auto style = viewportStyles.find(e->handle);
    if (style != viewportStyles.end())
      static_cast<ViewportEntity&>(*e).visualStyle = nameOfHandle(styleNames, style->second);
  }
}

bool plotTransparencyFromEed(const std::vector<dwg::DwgEed>& eed, const HandleNames& appNames, bool unicode) {
  for (const dwg::DwgEed& block : eed) {
    const auto app = appNames.find(block.appHandle);
    // The block is found by its application's handle, with the name compared in any case; the
    // first 1071 item in the first matching block that has one decides, and no such item gives
    // false.
    if (app == appNames.end() || !equalsIgnoreCase(app->second, "PLOTTRANSPARENCY")) continue;
    for (const XdataItem& item : dwg::decodeXdataItems(block.bytes, unicode, {}))
      if (item.code == 1071) return item.integer != 0;
  }
  return false;
}

}  // namespace kdraw
