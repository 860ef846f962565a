/*
 * Converts blocks, with their entities and dynamic-block data, to and from JSON, and loads and
 * writes a drawing's block table. Reading leaves most absent members at the value the fresh record
 * already holds and keeps enumeration codes inside their known ranges. Dynamic parameters,
 * actions, visibility states and the lookup table are read only when the block is marked dynamic.
 * Writing omits members that hold nothing, such as zero units, a zero xref type or an
 * unconstrained parameter, and drops entities whose JSON type is Unknown.
 */
#include "native_blocks.hpp"

#include "entity_json.hpp"

namespace torv::engine {
namespace {

// A range this wide is no constraint worth writing.
constexpr double kWideParameterRange = 1e11;

template <class T>
void readBlockMember(const Json& object, std::string_view key, T& field) {
  // A non-object goes to failNotObject before the lookup; an absent key leaves field as it is.
  if (!object.is_object()) failNotObject(object);
  const auto found = object.find(key);
  if (found != object.end()) field = jsonAs<T>(*found, key);
}

// Each element must be an object; a lone value reads as a list of one, as
// the JSON library walks it.
template <class F>
void forEachBlockObject(const Json& list, F&& read) {
  for (const Json& element : list) {
    if (!element.is_object()) failNotObject(element);
    read(element);
  }
}

std::vector<std::uint64_t> indicesFromJson(const Json& list, std::string_view member) {
  std::vector<std::uint64_t> indices;
  for (const Json& element : list) indices.push_back(jsonAs<std::uint64_t>(element, member));
  return indices;
}

std::vector<double> numbersFromJson(const Json& list, std::string_view member) {
  std::vector<double> numbers;
  for (const Json& element : list) numbers.push_back(jsonAs<double>(element, member));
  return numbers;
}

std::int32_t blockCodeWithin(std::int32_t value, std::int32_t low, std::int32_t high, std::int32_t fallback) {
  return value < low || value > high ? fallback : value;
}

Json parameterToJson(const DynamicParameter& p) {
  Json object = {{"name", p.name},
                 {"type", p.type},
                 {"basePointX", p.basePoint.x},
                 {"basePointY", p.basePoint.y},
                 {"endPointX", p.endPoint.x},
                 {"endPointY", p.endPoint.y},
                 {"value", p.value},
                 {"angle", p.angle},
                 {"flipState", p.flipState},
                 {"lookupRow", p.lookupRow},
                 {"gripShape", p.gripShape},
                 {"showProperties", p.showProperties},
                 {"chainActionIndex", p.chainActionIndex}};
  if (!p.activeVisibility.empty()) object["activeVisibility"] = p.activeVisibility;
  if (!p.description.empty()) object["description"] = p.description;
  // The constraint is written only when it limits something: a bound inside ±1e11, a positive
  // increment or a value list.
  if (p.min > -kWideParameterRange || p.max < kWideParameterRange || p.increment > 0 || !p.valueList.empty()) {
    Json constraint = {{"min", p.min}, {"max", p.max}, {"increment", p.increment}};
    if (!p.valueList.empty()) constraint["valueList"] = p.valueList;
    object["constraint"] = std::move(constraint);
  }
  return object;
}

DynamicParameter parameterFromJson(const Json& object) {
  DynamicParameter p;
  readBlockMember(object, "name", p.name);
  // Types outside 0 to 9 become 1, so 12 gives 1; an absent type also gives 1.
  p.type = blockCodeWithin(memberOr<std::int32_t>(object, "type", 1), 0, 9, 1);
  readBlockMember(object, "basePointX", p.basePoint.x);
  readBlockMember(object, "basePointY", p.basePoint.y);
  readBlockMember(object, "endPointX", p.endPoint.x);
  readBlockMember(object, "endPointY", p.endPoint.y);
  readBlockMember(object, "value", p.value);
  readBlockMember(object, "angle", p.angle);
  readBlockMember(object, "flipState", p.flipState);
  readBlockMember(object, "activeVisibility", p.activeVisibility);
  readBlockMember(object, "lookupRow", p.lookupRow);
  // Grip shapes outside 0 to 6 become 0.
  p.gripShape = blockCodeWithin(memberOr<std::int32_t>(object, "gripShape", 0), 0, 6, 0);
  readBlockMember(object, "showProperties", p.showProperties);
  readBlockMember(object, "chainActionIndex", p.chainActionIndex);
  readBlockMember(object, "description", p.description);
  // Without a constraint member, min, max, increment and valueList keep the values of the fresh
  // parameter; a non-object constraint goes to failNotObject.
  if (const auto found = object.find("constraint"); found != object.end()) {
    const Json& constraint = *found;
    readBlockMember(constraint, "min", p.min);
    readBlockMember(constraint, "max", p.max);
    readBlockMember(constraint, "increment", p.increment);
    if (const auto list = constraint.find("valueList"); list != constraint.end())
      p.valueList = numbersFromJson(*list, "valueList");
  }
  return p;
}

Json actionToJson(const DynamicAction& a) {
  Json object = {{"name", a.name},
                 {"type", a.type},
                 {"parameterIndex", a.parameterIndex},
                 {"affectedEntityIndices", a.affectedEntityIndices},
                 {"arrayCount", a.arrayCount},
                 {"arraySpacing", a.arraySpacing},
                 {"scaleBase", a.scaleBase},
                 {"constrainToAxis", a.constrainToAxis},
                 {"axisAngle", a.axisAngle}};
  // stretchFrame is written only when it has points.
  if (!a.stretchFrame.empty()) object["stretchFrame"] = pointListToJson(a.stretchFrame);
  return object;
}

DynamicAction actionFromJson(const Json& object) {
  DynamicAction a;
  readBlockMember(object, "name", a.name);
  // Action types outside 0 to 7 become 0.
  a.type = blockCodeWithin(memberOr<std::int32_t>(object, "type", 0), 0, 7, 0);
  readBlockMember(object, "parameterIndex", a.parameterIndex);
  if (const auto found = object.find("affectedEntityIndices"); found != object.end())
    a.affectedEntityIndices = indicesFromJson(*found, "affectedEntityIndices");
  if (const auto found = object.find("stretchFrame"); found != object.end()) a.stretchFrame = pointListFromJson(*found);
  readBlockMember(object, "arrayCount", a.arrayCount);
  readBlockMember(object, "arraySpacing", a.arraySpacing);
  readBlockMember(object, "scaleBase", a.scaleBase);
  readBlockMember(object, "constrainToAxis", a.constrainToAxis);
  readBlockMember(object, "axisAngle", a.axisAngle);
  return a;
}

Json lookupTableToJson(const LookupTable& table) {
  Json columns = Json::array();
  for (const LookupColumn& c : table.columns)
    columns.push_back({{"name", c.name}, {"parameterIndex", c.parameterIndex}, {"isInput", c.isInput}});
  return {{"columns", std::move(columns)}, {"rows", table.rows}, {"allowReverseLookup", table.allowReverseLookup}};
}

LookupTable lookupTableFromJson(const Json& object) {
  LookupTable table;
  if (const auto found = object.find("columns"); found != object.end())
    forEachBlockObject(*found, [&](const Json& element) {
      LookupColumn column;
      readBlockMember(element, "name", column.name);
      readBlockMember(element, "parameterIndex", column.parameterIndex);
      readBlockMember(element, "isInput", column.isInput);
      table.columns.push_back(std::move(column));
    });
  if (const auto found = object.find("rows"); found != object.end())
    for (const Json& row : *found) table.rows.push_back(numbersFromJson(row, "rows"));
  readBlockMember(object, "allowReverseLookup", table.allowReverseLookup);
  return table;
}

void writeDynamicMembers(const Block& block, Json& object) {
  object["isDynamic"] = true;
  Json parameters = Json::array();
  for (const DynamicParameter& p : block.dynParams) parameters.push_back(parameterToJson(p));
  object["dynParams"] = std::move(parameters);
  Json actions = Json::array();
  for (const DynamicAction& a : block.dynActions) actions.push_back(actionToJson(a));
  object["dynActions"] = std::move(actions);
  // Visibility states are left out when there are none, and the lookup table needs both columns
  // and rows to be written; dynParams and dynActions are always written, possibly as empty arrays.
  if (!block.visibilityStates.empty()) {
    Json states = Json::array();
    for (const VisibilityState& s : block.visibilityStates)
      states.push_back({{"name", s.name}, {"visibleEntityIndices", s.visibleEntityIndices}});
    object["visibilityStates"] = std::move(states);
  }
  if (!block.lookupTable.columns.empty() && !block.lookupTable.rows.empty())
    object["lookupTable"] = lookupTableToJson(block.lookupTable);
}

void readDynamicMembers(const Json& object, Block& block) {
  // Entries are appended to whatever the block already holds.
  if (const auto found = object.find("dynParams"); found != object.end())
    forEachBlockObject(*found, [&](const Json& element) { block.dynParams.push_back(parameterFromJson(element)); });
  if (const auto found = object.find("dynActions"); found != object.end())
    forEachBlockObject(*found, [&](const Json& element) { block.dynActions.push_back(actionFromJson(element)); });
  if (const auto found = object.find("visibilityStates"); found != object.end())
    forEachBlockObject(*found, [&](const Json& element) {
      VisibilityState state;
      readBlockMember(element, "name", state.name);
      if (const auto list = element.find("visibleEntityIndices"); list != element.end())
        state.visibleEntityIndices = indicesFromJson(*list, "visibleEntityIndices");
      block.visibilityStates.push_back(std::move(state));
    });
  if (const auto found = object.find("lookupTable"); found != object.end()) {
    // The lookup table must be an object, and it is stored through setLookupTable.
    if (!found->is_object()) failNotObject(*found);
    block.setLookupTable(lookupTableFromJson(*found));
  }
}

}  // namespace

void blockToJson(const Block& block, Json& blocks) {
  Json object = {
      {"name", block.name},         {"description", block.description}, {"baseX", block.basePoint.x},
      {"baseY", block.basePoint.y}, {"explodable", block.explodable},   {"scaleUniform", block.scaleUniform}};
  // Units of 0 and an xref type of 0 are not written, so on reading the block keeps its own values
  // for them.
  if (block.insertUnits != 0) object["insertUnits"] = block.insertUnits;
  if (block.xrefType != 0) {
    object["xrefType"] = block.xrefType;
    object["xrefPath"] = block.xrefPath;
    object["xrefStatus"] = block.xrefStatus;
  }
  if (block.isDynamic) writeDynamicMembers(block, object);
  Json entities = Json::array();
  for (const auto& entity : block.entities) {
    Json record = entityToJson(*entity);
    // Entities whose JSON type is Unknown are left out of the output.
    if (record.value("type", "") != "Unknown") entities.push_back(std::move(record));
  }
  object["entities"] = std::move(entities);
  blocks.push_back(std::move(object));
}

std::unique_ptr<Block> blockFromJson(const Json& object) {
  const auto name = memberOr<std::string>(object, "name", "");
  // A record with an empty or absent name makes no block, and readBlocks then drops it.
  if (name.empty()) return nullptr;
  auto block = std::make_unique<Block>(name);
  readBlockMember(object, "description", block->description);
  readBlockMember(object, "baseX", block->basePoint.x);
  readBlockMember(object, "baseY", block->basePoint.y);
  readBlockMember(object, "explodable", block->explodable);
  readBlockMember(object, "scaleUniform", block->scaleUniform);
  readBlockMember(object, "insertUnits", block->insertUnits);
  // xrefPath and xrefStatus are read only when xrefType is present.
  if (const auto found = object.find("xrefType"); found != object.end()) {
    block->xrefType = jsonAs<std::uint8_t>(*found, "xrefType");
    readBlockMember(object, "xrefPath", block->xrefPath);
    readBlockMember(object, "xrefStatus", block->xrefStatus);
  }
  // Dynamic members are read only when isDynamic is true; otherwise they are ignored.
  block->isDynamic = memberOr<bool>(object, "isDynamic", false);
  if (block->isDynamic) readDynamicMembers(object, *block);
  if (const auto found = object.find("entities"); found != object.end())
    for (const Json& record : *found)
      if (auto entity = entityFromJson(record)) block->addEntity(std::move(entity));
  return block;
}

}  // namespace torv::engine

namespace torv::io::native {

void readBlocks(const Json& value, LoadContext& c) {
  for (const Json& element : value) {
    if (!element.is_object()) engine::failNotObject(element);
    // When the name is already in the table, insert refuses the block and it is discarded.
    if (auto block = engine::blockFromJson(element)) (void)c.drawing.blocks.insert(std::move(block));
  }
}

void writeBlocks(const engine::Drawing& d, Json& root) {
  Json blocks = Json::array();
  // Blocks are written in the order of the table's records.
  for (const auto& [name, block] : d.blocks.records) engine::blockToJson(*block, blocks);
  root["blocks"] = std::move(blocks);
}

}  // namespace torv::io::native
