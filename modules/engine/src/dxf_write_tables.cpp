/*
 * Writes the TABLES section: VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE and the block
 * record table, each as a TABLE header, its records and ENDTAB. Handles come from the writer
 * context's counter. Record handles are kept in context maps (linetypes, layers, text styles,
 * shape files) so that later records and sections can refer to them. Text style and shape file
 * handles are reserved before LTYPE, because linetype elements name them before STYLE is written.
 * Layer state handles are planned before LAYER, because its header names the extension dictionary.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <set>

#include "dxf_write_blocks.hpp"
#include "dxf_write_objects.hpp"
#include "dxf_write_sections.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_finishing.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/shape.hpp"

namespace torv::io::dxf {
namespace {

// Takes the next handle from the context counter as hex text. Callers use it to reserve handles
// ahead of the records that will carry them.
std::string drawTableHandle(WriterContext& c) { return handleToHex(nextFreeHandle(c)); }

template <class Visit>
void visitTableEntities(const engine::Drawing& d, Visit visit) {
  for (const auto& entity : d.entities()) visit(*entity);
  for (const auto& [name, layout] : d.layouts.records) {
    for (const auto& entity : layout->entities()) visit(*entity);
  }
  for (const auto& [name, block] : d.blocks.records) {
    for (const auto& entity : block->entities) visit(*entity);
  }
}

// ---- colours ----

// ---- VPORT ----

std::string vportVisualStyleHandle(const WriterContext& c, const std::string& name) {
  // Relies on visualStyleHandles lining up by index with the drawing's visual styles. The empty
  // result means no match or no handle at that index, and the caller then skips group 348.
  const auto& styles = c.drawing.visualStyles;
  for (std::size_t i = 0; i < styles.size() && i < c.visualStyleHandles.size(); ++i) {
    if (engine::equalsCaseFree(styles[i].name, name)) return c.visualStyleHandles[i];
  }
  return {};
}

// The coordinates go under code, code+10 and code+20; for example, code 16 gives 16, 26 and 36.
void writeTableShortestPoint(std::ostream& out, std::int32_t code, math::Vector2 point) {
  writeDoubleShortest(out, code, point.x);
  writeDoubleShortest(out, code + 10, point.y);
}

void writeTableShortestPoint(std::ostream& out, std::int32_t code, const math::Vector3& point) {
  writeDoubleShortest(out, code, point.x);
  writeDoubleShortest(out, code + 10, point.y);
  writeDoubleShortest(out, code + 20, point.z);
}

void writeTablePoint(std::ostream& out, std::int32_t code, const math::Vector3& point) {
  writeDouble(out, code, point.x);
  writeDouble(out, code + 10, point.y);
  writeDouble(out, code + 20, point.z);
}

void writeActiveViewGroups(std::ostream& out, const engine::View& view) {
  writeTableShortestPoint(out, 12, view.centre);
}

void writeVportTable(std::ostream& out, WriterContext& c) {
  const engine::Drawing& d = c.drawing;
  const std::string table = writeTableHeader(out, "VPORT", 1, {}, {});
  c.activeViewportHandle = writeTableRecordHeader(out, "VPORT", table, "AcDbViewportTableRecord", 5, {});
  writeString(out, 2, "*Active");
  writeInt(out, 70, 0);
  writeDouble(out, 10, 0.0);
  writeDouble(out, 20, 0.0);
  writeDouble(out, 11, 1.0);
  writeDouble(out, 21, 1.0);
  const auto& view = d.activeView;
  const math::Bounds2 extents = modelExtents(d);
  if (view) {
    writeActiveViewGroups(out, *view);
  } else {
    const math::Vector2 centre = extents.isEmpty() ? math::Vector2{0, 0} : extents.centre();
    writeDouble(out, 12, centre.x);
    writeDouble(out, 22, centre.y);
  }
  writeDouble(out, 13, d.snapBase.x);
  writeDouble(out, 23, d.snapBase.y);
  for (const std::int32_t code : {14, 24, 15, 25}) writeDouble(out, code, 10.0);
  if (view) {
    writeTableShortestPoint(out, 16, view->direction);
    writeTableShortestPoint(out, 17, view->target);
    writeDoubleShortest(out, 40, view->height);
    writeDoubleShortest(out, 41, view->aspect);
    writeDoubleShortest(out, 42, view->lensLength);
    writeDoubleShortest(out, 43, view->frontClip);
    writeDoubleShortest(out, 44, view->backClip);
  } else {
    writeTablePoint(out, 16, {0, 0, 1});
    writeTablePoint(out, 17, {0, 0, 0});
    writeDouble(out, 40, extents.isEmpty() ? 100.0 : 1.1 * std::max(1.0, extents.size().y));
    writeDouble(out, 41, 1.5);
    writeDouble(out, 42, 50.0);
    writeDouble(out, 43, 0.0);
    writeDouble(out, 44, 0.0);
  }
  writeDouble(out, 50, d.realVariable("SNAPANG"));
  if (view) {
    writeDoubleShortest(out, 51, exactDegrees(view->twist));
  } else {
    writeDouble(out, 51, 0.0);
  }
  // Bit 8 of the view's mode is cleared and then set from UCSFOLLOW alone. Example: viewMode 9
  // with UCSFOLLOW 0 gives 1.
  const std::int32_t mode = (view ? view->viewMode & ~8 : 0) | (d.intVariable("UCSFOLLOW") != 0 ? 8 : 0);
  writeInt(out, 71, mode);
  writeInt(out, 72, 1000);
  writeInt(out, 73, 1);
  writeInt(out, 74, 3);
  for (const std::int32_t code : {75, 76, 77, 78}) writeInt(out, code, 0);
  writeInt(out, 281, view ? view->renderMode : 0);
  // UCSVP defaults to 1 when the drawing does not define it.
  writeInt(out, 65, d.hasVariable("UCSVP") ? d.intVariable("UCSVP") : 1);
  const engine::Ucs ucs = d.currentUcs();
  writeTablePoint(out, 110, ucs.origin);
  writeTablePoint(out, 111, ucs.xAxis);
  writeTablePoint(out, 112, ucs.yAxis);
  writeInt(out, 79, ucs.baseType);
  writeDouble(out, 146, ucs.elevation);
  // Visual style and sun handles are written only when their records are written, so no group
  // points at a handle that is absent.
  if (view && visualStyleRecordsWritten()) {
    const std::string handle = vportVisualStyleHandle(c, view->visualStyle);
    if (!handle.empty()) writeString(out, 348, handle);
  }
  if (!c.sunHandle.empty() && sunRecordWritten()) writeString(out, 361, c.sunHandle);
  writeString(out, 0, "ENDTAB");
}

// ---- LTYPE ----

CaseFreeNameSet usedLinetypeNames(const engine::Drawing& d) {
  // Collects linetype names from entities, layers, the three dimension style linetypes,
  // multileader leaders and the current linetype. Empty names are skipped, and the set ignores
  // letter case.
  CaseFreeNameSet used;
  const auto use = [&](const std::string& name) {
    if (!name.empty()) used.insert(name);
  };
  visitTableEntities(d, [&](const engine::Entity& entity) { use(entity.linetype); });
  for (const auto& [key, layer] : d.layers.records) use(layer->linetype);
  for (const auto& [key, style] : d.dimStyles.records) {
    use(style->dimLineLinetype);
    use(style->extLine1Linetype);
    use(style->extLine2Linetype);
  }
  for (const auto& [key, style] : d.mleaderStyles.records) use(style->leaderLinetype);
  use(d.linetypes.currentName);
  return used;
}

// "Continuous" first, then the table's order.
std::vector<const engine::Linetype*> writtenLinetypes(const engine::Drawing& d) {
  // The list is filtered by isWrittenLinetype, so ByBlock, ByLayer and unused standard linetypes
  // are dropped. Continuous is moved to the front wherever it sits in the table.
  const CaseFreeNameSet used = usedLinetypeNames(d);
  std::vector<const engine::Linetype*> written;
  for (const auto& [key, linetype] : d.linetypes.records) {
    if (!isWrittenLinetype(*linetype, used)) continue;
    if (engine::equalsCaseFree(linetype->name, "Continuous")) {
      written.insert(written.begin(), linetype.get());
    } else {
      written.push_back(linetype.get());
    }
  }
  return written;
}

// With flag 4, the element's style is a shape file, looked up in the handles reserved in
// writeTablesSection. Otherwise it is a text style: an empty name or an unknown name falls back to
// Standard, and "0" is used when even that has no handle.
std::string elementStyleHandle(const WriterContext& c, const engine::LinetypeElement& element) {
  if ((element.flags & 4) != 0) {
    const auto found = c.shapeFileHandles.find(element.style);
    return found == c.shapeFileHandles.end() ? "0" : found->second;
  }
  std::string handle = textStyleHandle(c.textStyleHandles, element.style.empty() ? "Standard" : element.style);
  if (handle.empty()) handle = textStyleHandle(c.textStyleHandles, "Standard");
  return handle.empty() ? "0" : handle;
}

void writeLinetypeRecord(std::ostream& out, WriterContext& c, std::string_view table,
                         const engine::Linetype& linetype) {
  const std::string handle = writeTableRecordHeader(out, "LTYPE", table, "AcDbLinetypeTableRecord", 5, {});
  // The handle is stored before the pattern is written, so other records can refer to this
  // linetype by name.
  c.linetypeHandles[linetype.name] = handle;
  writeString(out, 2, linetype.name);
  writeInt(out, 70, 0);
  writeString(out, 3, linetype.description);
  writeInt(out, 72, 65);
  writeInt(out, 73, static_cast<std::int32_t>(linetype.pattern.size()));
  writeDouble(out, 40, linetype.patternLength);
  for (std::size_t i = 0; i < linetype.pattern.size(); ++i) {
    writeDouble(out, 49, linetype.pattern[i]);
    // Elements line up with pattern entries by index. A dash with no element, or with flags 0,
    // writes only 74 = 0.
    const engine::LinetypeElement* element = i < linetype.elements.size() ? &linetype.elements[i] : nullptr;
    if (element == nullptr || element->flags == 0) {
      writeInt(out, 74, 0);
      continue;
    }
    writeInt(out, 74, element->flags);
    writeInt(out, 75, element->shape);
    writeString(out, 340, elementStyleHandle(c, *element));
    writeDouble(out, 46, element->scale);
    writeDouble(out, 50, element->rotation);
    writeDouble(out, 44, element->x);
    writeDouble(out, 45, element->y);
    // Flag 2 marks a text element, whose text follows under code 9.
    if ((element->flags & 2) != 0) writeString(out, 9, element->text);
  }
}

// Writes ByBlock or ByLayer with an empty description and no dashes, and records its handle like
// any other linetype.
void writeFixedLinetype(std::ostream& out, WriterContext& c, std::string_view table, const char* name) {
  const std::string handle = writeTableRecordHeader(out, "LTYPE", table, "AcDbLinetypeTableRecord", 5, {});
  c.linetypeHandles[name] = handle;
  writeString(out, 2, name);
  writeInt(out, 70, 0);
  writeString(out, 3, "");
  writeInt(out, 72, 65);
  writeInt(out, 73, 0);
  writeDouble(out, 40, 0.0);
}

void writeLinetypeTable(std::ostream& out, WriterContext& c) {
  const auto written = writtenLinetypes(c.drawing);
  const std::string table =
      writeTableHeader(out, "LTYPE", static_cast<std::int32_t>(2 + written.size()), {}, {});
  writeFixedLinetype(out, c, table, "ByBlock");
  c.byBlockLinetypeHandle = c.linetypeHandles.at("ByBlock");
  writeFixedLinetype(out, c, table, "ByLayer");
  for (const engine::Linetype* linetype : written) writeLinetypeRecord(out, c, table, *linetype);
  writeString(out, 0, "ENDTAB");
}

// ---- LAYER ----

// The handles the OBJECTS section gives the layer states (one per state, in
// the byte order of their names), drawn here so that the LAYER table can
// name its extension dictionary. The layer filter tree's handles follow
// these; the filter writer draws them.
void planLayerStateHandles(WriterContext& c) {
  const engine::Drawing& d = c.drawing;
  // Draws nothing when there are no states and no filters. Either one draws the extension
  // dictionary, and only states add the state dictionary and one handle per state. Example: 3
  // states give 5 handles.
  if (d.layerStates.empty() && d.layerFilters.empty()) return;
  c.layerExtensionDictionary = drawTableHandle(c);
  if (d.layerStates.empty()) return;
  c.layerStateDictionary = drawTableHandle(c);
  for (std::size_t i = 0; i < d.layerStates.size(); ++i) c.layerStateHandles.push_back(drawTableHandle(c));
}

void writeLayerRecord(std::ostream& out, WriterContext& c, std::string_view table, const engine::Layer& layer) {
  const std::string handle = writeTableRecordHeader(out, "LAYER", table, "AcDbLayerTableRecord", 5, {});
  c.layerHandles[layer.name] = handle;
  writeString(out, 2, layer.name);
  // Flags are 1 for frozen plus 4 for locked; a frozen, locked layer gives 5.
  writeInt(out, 70, (layer.frozen ? 1 : 0) + (layer.locked ? 4 : 0));
  const std::int32_t index = aciOfColour(layer.color);
  // An off layer writes its colour index negated; for example, index 3 becomes -3.
  writeInt(out, 62, layer.on ? index : -index);
  if (layer.color.method == engine::ColorMethod::Rgb) writeInt(out, 420, rgbOf(layer.color));
  writeString(out, 6, layer.linetype);
  writeInt(out, 370, layer.lineweight);
  if (!layer.plottable) writeInt(out, 290, 0);
  // An empty plot style name is looked up as "Normal". An empty material is looked up as "Global",
  // upper-cased to match the material map's keys, and written only once material records are
  // written.
  const auto plotStyle = c.plotStyleHandles.find(layer.plotStyleName.empty() ? "Normal" : layer.plotStyleName);
  if (plotStyle != c.plotStyleHandles.end()) writeString(out, 390, plotStyle->second);
  const auto material = c.materialHandles.find(core::asciiUpper(layer.material.empty() ? "Global" : layer.material));
  if (material != c.materialHandles.end() && materialRecordsWritten()) writeString(out, 347, material->second);
  if (!layer.description.empty()) {
    // The description is carried as extended data, with an empty string before it.
    writeString(out, 1001, "AcAecLayerStandard");
    writeString(out, 1000, "");
    writeString(out, 1000, layer.description);
  }
  if (layer.transparency != 0) {
    writeString(out, 1001, "AcCmTransparency");
    // Transparency is clamped to 0..100 before conversion; 0 writes nothing.
    writeInt(out, 1071, transparencyValue(std::clamp(layer.transparency, 0, 100)));
  }
}

void writeLayerTable(std::ostream& out, WriterContext& c) {
  const auto& layers = c.drawing.layers.records;
  const std::string table =
      writeTableHeader(out, "LAYER", static_cast<std::int32_t>(layers.size()), {}, c.layerExtensionDictionary);
  c.layerTableHandle = table;
  const auto zero = layers.find("0");
  if (zero != layers.end()) writeLayerRecord(out, c, table, *zero->second);
  for (const auto& [key, layer] : layers) {
    if (layer->name != "0") writeLayerRecord(out, c, table, *layer);
  }
  writeString(out, 0, "ENDTAB");
}

// ---- STYLE ----

void writeStyleTable(std::ostream& out, WriterContext& c, const std::vector<std::string>& shapeFiles) {
  // The count covers the drawing's text styles plus one nameless record per shape file. Those
  // records reuse the handles reserved in writeTablesSection, found through at().
  const std::int32_t count = static_cast<std::int32_t>(c.drawing.textStyles.records.size() + shapeFiles.size());
  const std::string table = writeTableHeader(out, "STYLE", count, {}, {});
  writeTextStyleRecords(out, c.drawing, table, c.textStyleHandles);
  for (const std::string& file : shapeFiles) {
    writeTableRecordHeader(out, "STYLE", table, "AcDbTextStyleTableRecord", 5, c.shapeFileHandles.at(file));
    writeString(out, 2, "");
    writeInt(out, 70, 1);
    writeDouble(out, 40, 0.0);
    writeDouble(out, 41, 1.0);
    writeDouble(out, 50, 0.0);
    writeInt(out, 71, 0);
    writeDouble(out, 42, 0.2);
    writeString(out, 3, file);
    writeString(out, 4, "");
  }
  writeString(out, 0, "ENDTAB");
}

// ---- VIEW, UCS, APPID ----

void writeViewTable(std::ostream& out, const engine::Drawing& d) {
  // Copying into a std::map sorts views by name, and a repeated name keeps its first entry; the
  // count is taken from the copy.
  const std::map<std::string, engine::SavedView> views(d.namedViews.begin(), d.namedViews.end());
  const std::string table = writeTableHeader(out, "VIEW", static_cast<std::int32_t>(views.size()), {}, {});
  for (const auto& [name, view] : views) {
    const ViewRecordValues values = viewRecordValues(view);
    const engine::ViewOrientation& camera = view.orientation;
    writeTableRecordHeader(out, "VIEW", table, "AcDbViewTableRecord", 5, {});
    writeString(out, 2, name);
    writeInt(out, 70, 0);
    writeDouble(out, 40, values.height);
    writeDouble(out, 10, values.centre.x);
    writeDouble(out, 20, values.centre.y);
    writeDouble(out, 41, values.width);
    writeTablePoint(out, 11, values.direction);
    writeTablePoint(out, 12, camera.target);
    writeDouble(out, 42, camera.lensLength);
    writeDouble(out, 43, camera.frontClip);
    writeDouble(out, 44, camera.backClip);
    // The twist is converted from radians to degrees.
    writeDouble(out, 50, camera.twist * 57.29577951308232);
    writeInt(out, 71, values.viewMode);
    writeInt(out, 281, 0);
    writeInt(out, 72, 0);
    writeInt(out, 73, 0);
  }
  writeString(out, 0, "ENDTAB");
}

// Every name the drawing registers or its entities' extended data use,
// beyond the fixed ones; names that differ only in letter case are one
// record, the first in byte order.
std::vector<std::string> collectedAppIds(const engine::Drawing& d) {
  // std::set orders names by bytes, so the case-free check below keeps the byte-order-first
  // spelling. Example: "MYAPP" and "MyApp" keep "MYAPP", since 'Y' sorts before 'y'. Names
  // matching a fixed ID in any case are skipped.
  std::set<std::string> names(d.appIds.begin(), d.appIds.end());
  visitTableEntities(d, [&](const engine::Entity& entity) {
    for (std::string& name : entity.xdataApplications()) names.insert(std::move(name));
  });
  std::vector<std::string> collected;
  CaseFreeNameSet seen;
  for (const std::string& name : names) {
    if (!isFixedAppId(name) && seen.insert(name).second) collected.push_back(name);
  }
  return collected;
}

// These IDs are always written first, in this order, ahead of the collected ones.
constexpr std::string_view kFixedAppIds[] = {
    "ACAD",           "TORV_DIM",      "AcAecLayerStandard", "AcCmTransparency", "TORV_TABLESTYLE",
    "TORV_IMAGE",     "TORV_XCLIP",    "TORV_REGION",        "TORV_ANNOTATIVE",  "TORV_LEADERTEXT",
    "TORV_DYNBLOCK",  "TORV_ACISFRAME", "PLOTTRANSPARENCY"};

void writeAppIdTable(std::ostream& out, const engine::Drawing& d) {
  std::vector<std::string> names(std::begin(kFixedAppIds), std::end(kFixedAppIds));
  for (std::string& name : collectedAppIds(d)) names.push_back(std::move(name));
  const std::string table = writeTableHeader(out, "APPID", static_cast<std::int32_t>(names.size()), {}, {});
  for (const std::string& name : names) {
    writeTableRecordHeader(out, "APPID", table, "AcDbRegAppTableRecord", 5, {});
    writeString(out, 2, name);
    writeInt(out, 70, 0);
  }
  writeString(out, 0, "ENDTAB");
}

void writeDimStyleTable(std::ostream& out, WriterContext& c) {
  const auto& styles = c.drawing.dimStyles.records;
  const std::string table =
      writeTableHeader(out, "DIMSTYLE", static_cast<std::int32_t>(styles.size()), "AcDbDimStyleTable", {});
  for (const auto& [key, style] : styles) writeDimStyleRecord(out, table, c, *style);
  writeString(out, 0, "ENDTAB");
}

math::Vector3 tableNormalisedOr(const math::Vector3& v, const math::Vector3& fallback) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The negated test also returns the fallback for a NaN length.
  if (!(length >= 1e-10)) return fallback;
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

// Needs a current writer, which it dereferences for the handle. The owner is always "0". The
// extension dictionary and subclass markers are written only when given. The returned handle
// becomes each record's owner (group 330).
std::string writeTableHeader(std::ostream& out, std::string_view name, std::int32_t count,
                             std::string_view subclass, std::string_view extensionDictionary) {
  const std::string handle = handleToHex(nextFreeHandle(*currentWriter()));
  writeString(out, 0, "TABLE");
  writeString(out, 2, name);
  writeString(out, 5, handle);
  if (!extensionDictionary.empty()) {
    writeString(out, 102, "{ACAD_XDICTIONARY");
    writeString(out, 360, extensionDictionary);
    writeString(out, 102, "}");
  }
  writeString(out, 330, "0");
  writeString(out, 100, "AcDbSymbolTable");
  writeInt(out, 70, count);
  if (!subclass.empty()) writeString(out, 100, subclass);
  return handle;
}

std::string writeTableRecordHeader(std::ostream& out, std::string_view type, std::string_view tableHandle,
                                   std::string_view subclass, std::int32_t handleCode,
                                   std::string_view presetHandle) {
  // A non-empty preset handle, reserved earlier, is used as is; otherwise a fresh handle is drawn.
  const std::string handle =
      presetHandle.empty() ? handleToHex(nextFreeHandle(*currentWriter())) : std::string(presetHandle);
  writeString(out, 0, type);
  writeString(out, handleCode, handle);
  writeString(out, 330, tableHandle);
  writeString(out, 100, "AcDbSymbolTableRecord");
  writeString(out, 100, subclass);
  return handle;
}

bool isByBlockOrByLayer(std::string_view name) {
  return core::sameIgnoringAsciiCase(name, "ByBlock") || core::sameIgnoringAsciiCase(name, "ByLayer");
}

// ByBlock and ByLayer are never written here, because the LTYPE table writes them itself.
// Non-standard linetypes are always written, and standard ones only when used.
bool isWrittenLinetype(const engine::Linetype& linetype, const CaseFreeNameSet& used) {
  if (isByBlockOrByLayer(linetype.name)) return false;
  return !linetype.standard || used.contains(linetype.name);
}

// The drawing's own shape file list comes first, in its order. After it come files named by
// shape-file linetype elements (flag 4), then those of Shape entities, each added once by exact
// bytes and skipping empty names.
std::vector<std::string> shapeFileNames(const engine::Drawing& drawing) {
  std::vector<std::string> files;
  std::set<std::string> seen;
  for (const std::string& file : drawing.shapeFiles) {
    files.push_back(file);
    seen.insert(file);
  }
  const auto add = [&](const std::string& file) {
    if (!file.empty() && seen.insert(file).second) files.push_back(file);
  };
  for (const auto& [key, linetype] : drawing.linetypes.records) {
    for (const engine::LinetypeElement& element : linetype->elements) {
      if ((element.flags & 4) != 0) add(element.style);
    }
  }
  visitTableEntities(drawing, [&](const engine::Entity& entity) {
    if (entity.type() == engine::EntityType::Shape) add(static_cast<const engine::ShapeEntity&>(entity).file);
  });
  return files;
}

// Returns an empty string when the name has no handle, which callers treat as absent.
std::string textStyleHandle(const CaseFreeHandleMap& handles, std::string_view name) {
  const auto found = handles.find(name);
  return found == handles.end() ? std::string() : found->second;
}

void writeTextStyleRecords(std::ostream& out, const engine::Drawing& drawing, std::string_view tableHandle,
                           CaseFreeHandleMap& handles) {
  for (const auto& [key, style] : drawing.textStyles.records) {
    // A handle reserved in writeTablesSection is reused, so earlier references stay valid;
    // otherwise a new one is drawn and stored.
    const std::string handle = writeTableRecordHeader(out, "STYLE", tableHandle, "AcDbTextStyleTableRecord", 5,
                                                      textStyleHandle(handles, style->name));
    handles[style->name] = handle;
    writeString(out, 2, style->name);
    writeInt(out, 70, style->vertical ? 4 : 0);
    writeDouble(out, 40, style->height);
    writeDouble(out, 41, style->widthFactor);
    writeDouble(out, 50, style->obliqueAngle);
    // Generation flags: 2 for backward plus 4 for upside down.
    writeInt(out, 71, (style->upsideDown ? 4 : 0) + (style->backward ? 2 : 0));
    writeString(out, 3, style->fontFile);
    if (!style->bigFontFile.empty()) writeString(out, 4, style->bigFontFile);
  }
}

// Converts radians to degrees and then searches up to 16 representable steps above and below for a
// degree value that converts back to exactly the same radians. The plain product is returned when
// it already round-trips, when it is not finite, or when no step matches.
double exactDegrees(double radians) {
  constexpr double kToDegrees = 57.29577951308232;
  constexpr double kToRadians = 0.017453292519943295;
  const double degrees = radians * kToDegrees;
  if (!std::isfinite(degrees) || degrees * kToRadians == radians) return degrees;
  double up = degrees;
  double down = degrees;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (int pass = 0; pass < 16; ++pass) {
    up = std::nextafter(up, kInf);
    if (up * kToRadians == radians) return up;
    down = std::nextafter(down, -kInf);
    if (down * kToRadians == radians) return down;
  }
  return degrees;
}

bool isFixedAppId(std::string_view name) {
  return std::any_of(std::begin(kFixedAppIds), std::end(kFixedAppIds),
                     [&](std::string_view fixed) { return core::sameIgnoringAsciiCase(fixed, name); });
}

ViewRecordValues viewRecordValues(const engine::SavedView& view) {
  const engine::ViewOrientation& camera = view.orientation;
  ViewRecordValues values;
  values.centre = {view.centerX, view.centerY};
  const math::Vector3 unit = tableNormalisedOr(camera.viewDirection, {0, 0, 0});
  // For a view looking straight down +Z, the stored centre is made relative to the target. A zero
  // direction normalises to the zero fallback, which fails this test.
  if (std::abs(unit.x) < 1e-10 && std::abs(unit.y) < 1e-10 && std::abs(unit.z - 1) <= 1e-10) {
    values.centre.x -= camera.target.x;
    values.centre.y -= camera.target.y;
  }
  // A zoom of 0 or less counts as 1. Unset sizes default to 1000/zoom by 750/zoom; for example,
  // zoom 2 gives 500 by 375.
  const double zoom = view.zoom > 0 ? view.zoom : 1;
  values.width = view.width > 0 ? view.width : 1000 / zoom;
  values.height = view.height > 0 ? view.height : 750 / zoom;
  const bool perspective = camera.perspective && camera.distance > 0;
  if (perspective) {
    const math::Vector3 direction = tableNormalisedOr(camera.viewDirection, {0, 0, 1});
    // In perspective, the direction becomes a unit vector scaled to the camera distance. Example:
    // (0,0,2) with distance 5 gives (0,0,5).
    values.direction = {direction.x * camera.distance, direction.y * camera.distance, direction.z * camera.distance};
  } else {
    values.direction = camera.viewDirection;
  }
  // Bits are 16 unless the front clip is at the eye, plus 4 for back clip, 2 for front clip and 1
  // for perspective. Example: back clip and perspective with the front clip not at the eye give
  // 21.
  values.viewMode = (camera.frontClipAtEye ? 0 : 16) + (camera.backClipOn ? 4 : 0) + (camera.frontClipOn ? 2 : 0) +
                    (perspective ? 1 : 0);
  return values;
}

void writeUcsRecords(std::ostream& out, const engine::Drawing& drawing, std::string_view tableHandle) {
  // Records are sorted by name. The caller writes the table header and ENDTAB around them.
  const std::map<std::string, engine::Ucs> saved(drawing.ucsList.begin(), drawing.ucsList.end());
  for (const auto& [name, ucs] : saved) {
    writeTableRecordHeader(out, "UCS", tableHandle, "AcDbUCSTableRecord", 5, {});
    writeString(out, 2, name);
    writeInt(out, 70, 0);
    writeTablePoint(out, 10, ucs.origin);
    writeTablePoint(out, 11, ucs.xAxis);
    writeTablePoint(out, 12, ucs.yAxis);
    writeInt(out, 79, 0);
    writeDouble(out, 146, ucs.elevation);
  }
}

void writeTablesSection(std::ostream& out, WriterContext& context) {
  WriterContext& c = context;
  writeString(out, 0, "SECTION");
  writeString(out, 2, "TABLES");
  writeVportTable(out, c);
  // Text style and shape file handles are reserved here, after VPORT has drawn its handles, so
  // that linetype elements written next can name styles whose records come later.
  for (const auto& [key, style] : c.drawing.textStyles.records) c.textStyleHandles[style->name] = drawTableHandle(c);
  const std::vector<std::string> shapeFiles = shapeFileNames(c.drawing);
  for (const std::string& file : shapeFiles) c.shapeFileHandles[file] = drawTableHandle(c);
  writeLinetypeTable(out, c);
  // These two plans must run before writeLayerTable, whose header names the extension dictionary
  // they reserve.
  planLayerStateHandles(c);
  planLayerFilterTree(c);
  writeLayerTable(out, c);
  writeStyleTable(out, c, shapeFiles);
  writeViewTable(out, c.drawing);
  const std::string ucsTable =
      writeTableHeader(out, "UCS", static_cast<std::int32_t>(c.drawing.ucsList.size()), {}, {});
  writeUcsRecords(out, c.drawing, ucsTable);
  writeString(out, 0, "ENDTAB");
  writeAppIdTable(out, c.drawing);
  writeDimStyleTable(out, c);
  writeBlockRecordTable(out, c);
  writeString(out, 0, "ENDSEC");
}

}  // namespace torv::io::dxf
