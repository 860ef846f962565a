#include "native_members.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "entity_json.hpp"
#include "native_blocks.hpp"
#include "native_groups.hpp"
#include "native_layouts.hpp"
#include "native_render_records.hpp"
#include "native_tables.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/system_variables.hpp"

namespace torv::io::native {
namespace {

using engine::Drawing;
using engine::jsonAs;
using engine::memberOr;

// Dimension values of "systemVariables" that the style records would
// otherwise overwrite: held back and given to every style afterwards.
constexpr std::string_view kHeldBackDimNames[] = {"DIMDLE",  "DIMCEN",   "DIMTSZ",  "DIMATFIT", "DIMTMOVE", "DIMLUNIT",
                                                  "DIMFRAC", "DIMAUNIT", "DIMADEC", "DIMTOH",   "DIMTOFL"};

bool isHeldBackDimName(std::string_view name) {
  return std::find(std::begin(kHeldBackDimNames), std::end(kHeldBackDimNames), name) != std::end(kHeldBackDimNames);
}

// A map-valued member: null and an empty array read as empty, any other
// value that is no object fails.
bool isEmptyMap(const Json& value) {
  if (value.is_null() || (value.is_array() && value.empty())) return true;
  if (!value.is_object()) engine::failJsonType(value, "object");
  return false;
}

void readProperties(const Json& value, LoadContext& c) {
  if (!value.is_object()) return;
  if (value.contains("title")) c.drawing.setTitle(jsonAs<std::string>(value["title"], "title"));
  if (value.contains("author")) c.drawing.setAuthor(jsonAs<std::string>(value["author"], "author"));
  if (value.contains("subject")) c.drawing.setSubject(jsonAs<std::string>(value["subject"], "subject"));
  if (value.contains("keywords")) c.drawing.setKeywords(jsonAs<std::string>(value["keywords"], "keywords"));
}

// Only strings are taken; duplicates and empty names stay as written.
void readShapeFiles(const Json& value, LoadContext& c) {
  if (!value.is_array()) return;
  for (const Json& element : value)
    if (element.is_string()) c.drawing.shapeFiles.push_back(element.get<std::string>());
}

// Shapes are found again after every load: the file keeps only names. The
// file's own folder is searched first; whatever stays unresolved keeps its
// stored values and fails nothing.
void resolveLoadedShapes(const Json&, LoadContext& c) { (void)c.drawing.resolveShapes({c.folder}); }

void readCurrentLayer(const Json& value, LoadContext& c) {
  (void)c.drawing.layers.setCurrent(jsonAs<std::string>(value, "currentLayer"));
}

void readBasePoint(const Json& value, LoadContext& c) {
  const double x = jsonAs<double>(value, "basePointX");
  c.drawing.setBasePoint({x, memberOr<double>(c.root, "basePointY", 0.0)});
}

void readLimits(const Json& value, LoadContext& c) {
  if (!value.is_object()) return;
  c.drawing.setLimitsLower(engine::pointFromMember(value, "lower", c.drawing.limitsLower));
  c.drawing.setLimitsUpper(engine::pointFromMember(value, "upper", c.drawing.limitsUpper));
  c.drawing.setLimitCheck(memberOr<bool>(value, "check", false));
}

void readSnapBase(const Json& value, LoadContext& c) {
  if (value.is_array() && value.size() == 2) c.drawing.setSnapBase(engine::pointFromJson(value));
}

// Walked as the JSON library walks a value: null gives nothing, an object
// its member values, any other value itself.
void readEntities(const Json& value, LoadContext& c) {
  for (const Json& record : value)
    if (auto entity = engine::entityFromJson(record)) c.drawing.addEntity(std::move(entity));
}

// Links unbound references to the block of their name; a block's reference
// to itself stays unbound.
void bindReferences(const std::vector<std::unique_ptr<engine::Entity>>& entities, const Drawing& drawing,
                    const engine::Block* owner) {
  for (const auto& entity : entities) {
    if (entity->type() != engine::EntityType::BlockReference) continue;
    auto& reference = static_cast<engine::BlockReferenceEntity&>(*entity);
    if (reference.block) continue;
    const engine::Block* block = drawing.blocks.findByName(reference.blockName);
    if (block && block != owner) reference.block = block;
  }
}

void bindBlockAndModelReferences(const Json&, LoadContext& c) {
  for (const auto& [name, block] : c.drawing.blocks.records) bindReferences(block->entities, c.drawing, block.get());
  bindReferences(c.drawing.entities(), c.drawing, nullptr);
}

void bindLayoutReferences(const Json&, LoadContext& c) {
  for (const auto& [name, layout] : c.drawing.layouts.records) bindReferences(layout->entities(), c.drawing, nullptr);
}

void readActiveLayout(const Json& value, LoadContext& c) {
  c.drawing.layouts.setCurrentName(jsonAs<std::string>(value, "activeLayout"));
}

void readTilemode(const Json& value, LoadContext& c) {
  c.drawing.setIntVariable("TILEMODE", jsonAs<std::int32_t>(value, "tilemode"));
}

// The value's JSON type chooses the map: integers, reals and texts go back
// where they came from; other values are ignored.
void readSystemVariables(const Json& value, LoadContext& c) {
  if (isEmptyMap(value)) return;
  for (const auto& [name, entry] : value.items()) {
    if (engine::isProcessVariable(name)) continue;
    if (name == "DIMSCALE" || isHeldBackDimName(name)) {
      if (!entry.is_number()) continue;
      if (name == "DIMSCALE")
        c.pendingDimScale = entry.get<double>();
      else
        c.pendingDimValues[name] = entry.get<double>();
    } else if (entry.is_number_integer()) {
      c.drawing.setIntVariable(name, jsonAs<std::int32_t>(entry, name));
    } else if (entry.is_number_float()) {
      c.drawing.setRealVariable(name, entry.get<double>());
    } else if (entry.is_string()) {
      c.drawing.setStringVariable(name, entry.get<std::string>());
    }
  }
}

void readCurrentColor(const Json& value, LoadContext& c) { c.drawing.setCurrentColor(engine::colorFromJson(value)); }

void applyHeldBackDimValues(const Json&, LoadContext& c) {
  for (const auto& [name, style] : c.drawing.dimStyles.records) {
    if (c.pendingDimScale && *c.pendingDimScale >= 0) style->scaleFactor = *c.pendingDimScale;
    for (const auto& [variable, number] : c.pendingDimValues) style->setValue(variable, number);
  }
}

// The counter never goes down: a handle already given stays unique.
void readNextHandle(const Json& value, LoadContext& c) {
  const std::uint64_t stored = jsonAs<std::uint64_t>(value, "nextHandle");
  auto& counter = c.drawing.handles.lastHandle;
  std::uint64_t now = counter.load();
  while (stored > now && !counter.compare_exchange_weak(now, stored)) {
  }
}

void readObjectDictionary(const Json& value, LoadContext& c) {
  if (isEmptyMap(value)) return;
  for (const auto& [name, handle] : value.items())
    c.drawing.objectDictionary[name] = jsonAs<std::uint64_t>(handle, name);
}

void readAppIds(const Json& value, LoadContext& c) {
  for (const Json& name : value) c.drawing.appIds.insert(jsonAs<std::string>(name, "appIds"));
}

// Every root member in the order it must be read; the remarks say what a
// step needs from an earlier one.
constexpr LoadStep kLoadSteps[] = {
    {"properties", readProperties},
    {"layers", readLayers},
    {"currentLayer", readCurrentLayer},  // needs the layers
    {"layerFilters", readLayerFilters},
    {"shapeFiles", readShapeFiles},
    {"materials", readMaterials},
    {"visualStyles", readVisualStyles},
    {"currentMaterial", readCurrentMaterial},
    {"activeView", readActiveView},
    {"sun", readSun},
    {"basePointX", readBasePoint},
    {"limits", readLimits},
    {"snapBase", readSnapBase},
    {"blocks", readBlocks},
    {"entities", readEntities},
    {"", bindBlockAndModelReferences},  // needs the blocks and model space
    {"layouts", readLayouts},
    {"", bindLayoutReferences},
    {"activeLayout", readActiveLayout},
    {"tilemode", readTilemode},
    {"systemVariables", readSystemVariables},  // after "tilemode": a TILEMODE of its own wins
    {"currentColor", readCurrentColor},
    {"layerStates", readLayerStates},  // with "layerStateMasks"
    {"namedViews", readNamedViews},
    {"annotationScales", readAnnotationScales},
    {"namedPageSetups", readNamedPageSetups},
    {"groups", readGroups},  // needs the model-space and layout entities
    {"textStyles", readTextStyles},
    {"currentTextStyle", readCurrentTextStyle},
    {"linetypes", readLinetypes},
    {"currentLinetype", readCurrentLinetype},
    {"dimStyles", readDimStyles},
    {"currentDimStyle", readCurrentDimStyle},
    {"", applyHeldBackDimValues},    // needs the dimension styles
    {"dimStyleOverrides", readDimStyleOverrides},  // needs the current style, whose choice empties the overrides
    {"dimStyleNameOverrides", readDimStyleNameOverrides},
    {"mleaderStyles", readMLeaderStyles},
    {"currentMLeaderStyle", readCurrentMLeaderStyle},
    {"tableStyles", readTableStyles},
    {"currentTableStyle", readCurrentTableStyle},
    {"nextHandle", readNextHandle},  // after every entity was added
    {"hatchPatterns", readHatchPatterns},
    {"objectDictionary", readObjectDictionary},
    {"appIds", readAppIds},
    {"ucsList", readUcsList},
    {"currentUcs", readCurrentUcs},
    {"ucsOrthoOrigins", readUcsOrthoOrigins},
    {"", resolveLoadedShapes},  // last: needs the shape files and every entity
};

void writeDocument(const Drawing& d, Json& root) {
  root["format"] = "skelmar";
  root["version"] = 2;
  Json properties = Json::object();
  for (const auto& [key, text] :
       {std::pair{"title", &d.title}, {"author", &d.author}, {"subject", &d.subject}, {"keywords", &d.keywords}})
    if (!text->empty()) properties[key] = *text;
  if (!properties.empty()) root["properties"] = std::move(properties);
}

Json pointToJson(math::Vector2 point) { return Json::array({point.x, point.y}); }

void writeSettings(const Drawing& d, Json& root) {
  root["currentLayer"] = d.layers.currentName;
  if (!d.layouts.records.empty()) root["activeLayout"] = d.layouts.currentName;
  root["basePointX"] = d.basePoint.x;
  root["basePointY"] = d.basePoint.y;
  root["limits"] = {
      {"lower", pointToJson(d.limitsLower)}, {"upper", pointToJson(d.limitsUpper)}, {"check", d.limitsCheck}};
  root["snapBase"] = pointToJson(d.snapBase);
  root["tilemode"] = d.hasVariable("TILEMODE") ? d.intVariable("TILEMODE") : 1;
  root["currentColor"] = engine::colorToJson(d.currentColor);
}

void writeEntities(const Drawing& d, Json& root) {
  Json list = Json::array();
  for (const auto& entity : d.entities()) {
    Json record = engine::entityToJson(*entity);
    if (record.value("type", "") != "Unknown") list.push_back(std::move(record));
  }
  root["entities"] = std::move(list);
}

// TILEMODE travels as "tilemode" and the active layout as "activeLayout".
// A name in several maps keeps the value of the last.
void writeSystemVariables(const Drawing& d, Json& root) {
  Json variables = Json::object();
  for (const auto& [name, value] : d.intVariables)
    if (name != "TILEMODE") variables[name] = value;
  for (const auto& [name, value] : d.realVariables) variables[name] = value;
  for (const auto& [name, value] : d.stringVariables)
    if (name != "CTAB") variables[name] = value;
  variables["LUNITS"] = d.intVariable("LUNITS");
  variables["LUPREC"] = d.intVariable("LUPREC");
  root["systemVariables"] = std::move(variables);
}

// The application names are a set; sorted, equal drawings give equal files.
void writeHandlesAndNames(const Drawing& d, Json& root) {
  root["nextHandle"] = d.handles.lastHandle.load();
  if (!d.objectDictionary.empty()) {
    Json dictionary = Json::object();
    for (const auto& [name, handle] : d.objectDictionary) dictionary[name] = handle;
    root["objectDictionary"] = std::move(dictionary);
  }
  if (!d.appIds.empty()) {
    std::vector<std::string> names(d.appIds.begin(), d.appIds.end());
    std::sort(names.begin(), names.end());
    root["appIds"] = names;
  }
}

void writeShapeFiles(const Drawing& d, Json& root) {
  if (!d.shapeFiles.empty()) root["shapeFiles"] = d.shapeFiles;
}

constexpr RootWriter kRootWriters[] = {writeDocument,          writeSettings,   writeEntities,
                                       writeSystemVariables,   writeHandlesAndNames,
                                       writeShapeFiles,        writeLayerTables,
                                       writeTextAndLineStyles, writeDimStyles,  writeMLeaderAndTableStyles, writeGroups,
                                       writeViewsAndUcs,       writeBlocks,     writeLayoutsAndPageSetups,
                                       writeRenderRecords};

}  // namespace

std::span<const LoadStep> loadSteps() noexcept { return kLoadSteps; }

std::span<const RootWriter> rootWriters() noexcept { return kRootWriters; }

}  // namespace torv::io::native
