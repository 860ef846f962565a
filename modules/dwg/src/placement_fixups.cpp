/*
 * Each public function here is a pass over a BuildState filled during the object walk. It reads
 * that state's handle maps and pending lists and writes entities, names, blocks and layouts into
 * s.database, and counts into s.result. The passes share state, so their order matters.
 * settlePaperSpaces records the active paper space handle and writes the new paper space names
 * into s.names.blocks, and orderEntities and layoutBlockName then match on both. Unknown handles
 * are skipped, except that attributes with no known insert and paper space contents with no block
 * both land in model space.
 */
#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "building_state.hpp"
#include "torv/dwg/attribute_entities.hpp"
#include "torv/dwg/database_building.hpp"
#include "torv/dwg/entity_placement.hpp"
#include "torv/dwg/view_entities.hpp"

// The entity steps after the object walk: polylines gather their vertices,
// paper spaces are settled, references find their clips, styles and
// attributes, containers take the file's order, layouts are filed and
// viewports numbered.
namespace kdraw::detail {
namespace {

// The most cells a table's grid may have; indices from here on are never
// styled, so no cell list grows past it.
constexpr std::uint64_t kTableCellCap = 0x100000;
// A cell text style whose first character is this marker holds a hexadecimal handle instead of a
// name, and hexTextHandle resolves it.
constexpr char kHandleMarker = 0x1F;

// R2000: the polyline's vertices by owner, ascending, or in the order of
// their next links when those chain all of them from one start.
std::vector<std::uint64_t> chainedVertexHandles(const BuildState& s, std::uint64_t polyline) {
  const auto owned = s.ownerLists.find(polyline);
  if (owned == s.ownerLists.end()) return {};
  std::vector<std::uint64_t> list = owned->second;
  std::sort(list.begin(), list.end());
  const std::set<std::uint64_t> members(list.begin(), list.end());
  // Only links that land on another vertex of this polyline count; a link leading out of the set
  // ends a chain.
  const auto nextOf = [&](std::uint64_t h) -> std::optional<std::uint64_t> {
    const auto link = s.nextLinks.find(h);
    if (link == s.nextLinks.end() || members.count(link->second) == 0) return std::nullopt;
    return link->second;
  };
  std::set<std::uint64_t> successors;
  for (const std::uint64_t h : list)
    if (const auto next = nextOf(h)) successors.insert(*next);
  std::vector<std::uint64_t> starts;
  for (const std::uint64_t h : list)
    if (successors.count(h) == 0) starts.push_back(h);
  // Example: owned {9, 3, 5} with next links 3→9 and 9→5 gives the single start 3 and the chain 3,
  // 9, 5. Without the link 9→5, both 3 and 5 would be starts, and the sorted 3, 5, 9 is returned
  // instead.
  if (starts.size() != 1) return list;
  std::vector<std::uint64_t> chain = {starts.front()};
  std::set<std::uint64_t> visited = {starts.front()};
  // The visited set keeps a cycle of links from looping forever; a chain cut short by the cycle is
  // shorter than the list and so is rejected.
  for (auto next = nextOf(starts.front()); next && visited.insert(*next).second; next = nextOf(*next))
    chain.push_back(*next);
  return chain.size() == list.size() ? chain : list;
}

// Face records go to faces, vertex records to vertices, and handles found in neither are dropped.
// The entity's vertexHandles lists the vertex handles first and the face handles after, each in
// the same order as its entities.
void assemblePolyline(const BuildState& s, PendingPolyline& p) {
  if (p.legacyLinks) p.vertexHandles = chainedVertexHandles(s, p.handle);
  PolylineEntity& polyline = *p.polyline;
  std::vector<std::uint64_t> faceHandles;
  for (const std::uint64_t h : p.vertexHandles) {
    const auto face = s.faceRecords.find(h);
    if (face != s.faceRecords.end()) {
      polyline.faces.push_back(face->second);
      faceHandles.push_back(h);
      continue;
    }
    const auto vertex = s.vertexRecords.find(h);
    if (vertex == s.vertexRecords.end()) continue;
    PolylineVertex copy = vertex->second;
    // Vertices of a polyline that is not 3D take their height from the polyline's elevation.
    if (!polyline.is3d) copy.position.z = p.elevation;
    polyline.vertices.push_back(copy);
    polyline.vertexHandles.push_back(h);
  }
  polyline.vertexHandles.insert(polyline.vertexHandles.end(), faceHandles.begin(), faceHandles.end());
}

// The first record without entities of its own is the active paper space:
// its entities arrive with entity mode 1 and never name it as their owner.
std::size_t activePaperSpaceIndex(const BuildState& s) {
  for (std::size_t i = 0; i < s.paperSpaceRecords.size(); ++i) {
    const auto contents = s.paperSpaceContents.find(s.paperSpaceRecords[i].handle);
    if (contents == s.paperSpaceContents.end() || contents->second.empty()) return i;
  }
  // When every paper space has entities of its own, the first one is taken.
  return 0;
}

// The text after the marker read as strtoull reads base 16: blanks, a sign,
// an optional "0x", the digits; a value past 64 bits gives the largest.
std::uint64_t hexTextHandle(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const auto digitOf = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // The 0x prefix is skipped only when a hex digit follows it, so "0xg" reads as 0 from its
  // leading zero.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && digitOf(text[i + 2]) >= 0)
    i += 2;
  std::uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size() && digitOf(text[i]) >= 0; ++i) {
    // A value with any of its top four bits set would lose them on the next multiply by 16, so the
    // overflow is noted before multiplying.
    overflow = overflow || (value >> 60) != 0;
    value = value * 16 + static_cast<std::uint64_t>(digitOf(text[i]));
  }
  if (overflow) return std::numeric_limits<std::uint64_t>::max();
  // A minus sign negates modulo 2^64, as strtoull does, so "-1" gives the largest value.
  return negative ? 0 - value : value;
}

// The references after the table style at styleAt hold one text style handle per entry of
// handleOrder, and each entry of handleOrder gives the cell index its style applies to.
void nameTableCellStyles(const BuildState& s, const PendingTable& t, std::size_t styleAt) {
  TableEntity& table = *t.table;
  const std::vector<std::int32_t>& order = t.handleOrder;
  const std::size_t n = t.refs.size();
  // This also returns when no table style was found, because styleAt then equals n. Passing this
  // check keeps every styleAt + i + 1 below n.
  if (order.empty() || styleAt + order.size() >= n) return;
  // Rows and columns may each reach 0x100000: their product needs 64 bits.
  const std::uint64_t cells = static_cast<std::uint64_t>(std::max(table.rowCount, 0)) *
                              static_cast<std::uint64_t>(std::max(table.columnCount, 0));
  const std::uint64_t grown = std::min(cells, kTableCellCap);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::int32_t c = order[i];
    // Cell indices outside the grid or past the cap are skipped; a table of 3 rows by 4 columns
    // accepts indices 0 to 11.
    if (c < 0 || static_cast<std::uint64_t>(c) >= grown) continue;
    const auto style = s.names.textStyles.find(t.refs[styleAt + i + 1].value);
    if (style == s.names.textStyles.end()) continue;
    // The format list grows only once a style is found, and then to the capped cell count, so c
    // always indexes inside it.
    if (table.cellFormats.size() < grown) table.cellFormats.resize(static_cast<std::size_t>(grown));
    table.cellFormats[static_cast<std::size_t>(c)].textStyle = style->second;
  }
}

void nameTableStyles(const BuildState& s, const PendingTable& t) {
  TableEntity& table = *t.table;
  std::size_t styleAt = t.refs.size();
  // The first reference that names a known table style sets the table's style and marks where the
  // cell style references begin.
  for (std::size_t k = 0; k < t.refs.size(); ++k) {
    const auto style = s.tableStyleNames.find(t.refs[k].value);
    if (style == s.tableStyleNames.end()) continue;
    table.style = style->second;
    styleAt = k;
    break;
  }
  nameTableCellStyles(s, t, styleAt);
  // A cell style given as the marker and a hexadecimal handle.
  for (TableCellFormat& cell : table.cellFormats)
    if (!cell.textStyle.empty() && cell.textStyle[0] == kHandleMarker)
      cell.textStyle = nameOfHandle(s.names.textStyles, hexTextHandle(std::string_view(cell.textStyle).substr(1)));
}

// The block record among the layout's references: model space or a paper space.
std::string layoutBlockName(const BuildState& s, const KeptLayout& layout) {
  for (const dwg::HandleRef& ref : layout.handleRefs) {
    const auto block = s.names.blocks.find(ref.value);
    if (block == s.names.blocks.end()) continue;
    const std::string& name = block->second;
    // Model space is matched ignoring case, while paper spaces are matched by a case-sensitive
    // prefix, so renamed ones such as *Paper_Space0 match too.
    if (equalsIgnoreCase(name, "*Model_Space") || name.compare(0, 12, "*Paper_Space") == 0) return name;
  }
  return {};
}

template <class Visit>
void forEachBlockList(Database& db, Visit&& visit) {
  db.blocks.forEach([&](Block& block) { visit(block.entities); });
}

}  // namespace

void assemblePolylines(BuildState& s) {
  for (PendingPolyline& p : s.polylines) assemblePolyline(s, p);
}

void settlePaperSpaces(BuildState& s) {
  Database& db = s.database;
  if (s.paperSpaceRecords.empty()) return;
  const std::size_t active = activePaperSpaceIndex(s);
  s.activePaperSpace = s.paperSpaceRecords[active].handle;
  std::uint64_t counter = 0;
  for (std::size_t i = 0; i < s.paperSpaceRecords.size(); ++i) {
    dwg::DecodedTableRecord& record = s.paperSpaceRecords[i];
    // Only the active paper space keeps its own name. Each other record is renamed, and the
    // handle-to-name map is updated so later passes find the block under its new name.
    if (i != active) {
      // Each try takes a number; the table holds finitely many names.
      std::string candidate;
      do {
        candidate = "*Paper_Space" + std::to_string(counter++);
      } while (db.blocks.find(candidate) != nullptr);
      record.name = candidate;
      s.names.blocks[record.handle] = candidate;
    }
    addTableRecord(db, record);
    std::vector<std::unique_ptr<Entity>> contents;
    if (const auto found = s.paperSpaceContents.find(record.handle); found != s.paperSpaceContents.end())
      contents = std::move(found->second);
    // Entities of the active record go straight to the database's paper space; those of the others
    // go to the block with the record's name.
    Block* block = i == active ? nullptr : db.blocks.find(record.name);
    for (std::unique_ptr<Entity>& e : contents) {
      if (i == active)
        db.addPaperSpaceEntity(std::move(e));
      else if (block != nullptr)
        block->addEntity(std::move(e));
      else
        db.addModelSpaceEntity(std::move(e));  // kept: the build still points at some of them
    }
  }
}

// For each insert with an extension dictionary, follows its ACAD_FILTER entry to a SPATIAL filter
// kept during the walk; an insert with no kept filter gets no clip.
void attachInsertClips(BuildState& s) {
  for (const auto& [insert, xdictionary] : s.insertDictionaries) {
    const std::uint64_t filters = dictionaryEntryHandle(s.dictionaries, xdictionary, "ACAD_FILTER");
    const std::uint64_t spatial = dictionaryEntryHandle(s.dictionaries, filters, "SPATIAL");
    const auto kept = s.spatialFilters.find(spatial);
    if (kept == s.spatialFilters.end()) continue;
    SpatialFilter filter = kept->second.filter;
    const std::uint64_t roundTrip = dictionaryEntryHandle(s.dictionaries, kept->second.xdictionary, "ACAD_XREC_ROUNDTRIP");
    // When the filter's own dictionary holds ACAD_XREC_ROUNDTRIP points, they replace the filter's
    // inverted clip data.
    if (const auto points = s.invertedClipLists.find(roundTrip); points != s.invertedClipLists.end()) {
      filter.invertedClipData.clear();
      for (const Point3& p : points->second) filter.invertedClipData.push_back({10, {}, p.x, p.y, p.z, 0});
    }
    filter.xdata = xdataAppsFromEed(kept->second.eed, s.appNames, s.flags.r2007Plus, &s.names.layers);
    insert->clip = std::move(filter);
    ++s.result.clipCount;
  }
}

void nameMLineStyles(BuildState& s) {
  for (const auto& [mline, handle] : s.mlines) {
    const auto style = s.names.mlineStyles.find(handle);
    if (style != s.names.mlineStyles.end()) mline->style = style->second;
  }
}

void nameMultiLeaderAndTableStyles(BuildState& s) {
  for (const PendingMultiLeader& m : s.multileaders) {
    for (const dwg::HandleRef& ref : m.refs) {
      const auto style = s.mleaderStyleNames.find(ref.value);
      if (style == s.mleaderStyleNames.end()) continue;
      m.multileader->style = style->second;
      break;
    }
  }
  for (const PendingTable& t : s.tables) nameTableStyles(s, t);
}

// An attribute whose owner is not a known insert is kept as a model space entity. Each other
// attribute takes its insert's paper space flag and joins the insert's attribute list. The pending
// list is emptied afterwards because its entries were moved from.
void attachPendingAttributes(BuildState& s) {
  for (auto& [owner, attribute] : s.pendingAttributes) {
    const auto insert = s.inserts.find(owner);
    if (insert == s.inserts.end()) {
      s.database.addModelSpaceEntity(std::move(attribute));
      continue;
    }
    // Only ATTRIB entities wait here.
    auto& attrib = static_cast<AttribEntity&>(*attribute);
    attrib.paperSpace = insert->second->paperSpace;
    insert->second->attributes.push_back(std::move(attrib));
    ++s.result.attributeCount;
  }
  s.pendingAttributes.clear();
}

// Sorts each container by the owned order recorded for its block record: model space and the
// active paper space by their record handles, and other blocks found by name, which also take
// their insert units. Names with no block in the database are skipped.
void orderEntities(BuildState& s) {
  Database& db = s.database;
  for (const auto& [handle, name] : s.names.blocks) {
    if (equalsIgnoreCase(name, "*Model_Space")) {
      sortEntitiesByOwnedOrder(s.blockOwnedOrder, handle, db.modelSpace);
    } else if (s.activePaperSpace && handle == *s.activePaperSpace) {
      sortEntitiesByOwnedOrder(s.blockOwnedOrder, handle, db.paperSpace);
    } else if (Block* block = db.blocks.find(name)) {
      sortEntitiesByOwnedOrder(s.blockOwnedOrder, handle, block->entities);
      const auto units = s.blockInsertUnits.find(handle);
      if (units != s.blockInsertUnits.end()) block->insertUnits = units->second;
    }
  }
}

void fileLayouts(BuildState& s) {
  Database& db = s.database;
  for (const KeptLayout& kept : s.layouts) {
    Layout layout;
    layout.name = kept.name;
    layout.tabOrder = kept.tabOrder;
    layout.plotSettings = kept.plotSettings;
    layout.plotSettings->plotTransparency = plotTransparencyFromEed(kept.eed, s.appNames, s.flags.r2007Plus);
    layout.blockName = layoutBlockName(s, kept);
    db.layouts.push_back(std::move(layout));
  }
  // A stable sort by tab order keeps layouts with equal tab orders in the order the file listed
  // them.
  std::stable_sort(db.layouts.begin(), db.layouts.end(),
                   [](const Layout& a, const Layout& b) { return a.tabOrder < b.tabOrder; });
}

// Viewports are numbered in paper space and in each block, but not in model space. Visual style
// names are then filled in for model space, paper space and every block, and for the active
// viewport from its own handle.
void numberAndNameViewports(BuildState& s) {
  Database& db = s.database;
  numberViewports(db.paperSpace);
  forEachBlockList(db, [](std::vector<std::unique_ptr<Entity>>& list) { numberViewports(list); });
  if (db.activeViewport && s.activeViewportVisualStyle)
    db.activeViewport->visualStyle = nameOfHandle(s.visualStyleNames, *s.activeViewportVisualStyle);
  const auto name = [&s](std::vector<std::unique_ptr<Entity>>& list) {
    nameViewportVisualStyles(s.viewportVisualStyles, s.visualStyleNames, list);
  };
  name(db.modelSpace);
  name(db.paperSpace);
  forEachBlockList(db, name);
}

}  // namespace kdraw::detail
