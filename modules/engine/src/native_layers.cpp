/*
 * Converts layers, layer filters and saved layer states between the drawing and the native file's
 * JSON. The writers always emit the core fields and add the optional ones only when they are not
 * empty or not the default. When reading a layer, an absent member keeps the layer's current
 * value. When reading a saved state, an absent member takes a fixed default. readLayers,
 * readLayerFilters and readLayerStates run as load steps. writeLayerTables writes all three tables
 * plus "layerStateMasks", which readLayerStates reads from the root itself rather than through a
 * step of its own.
 */
#include <algorithm>

#include "native_tables.hpp"
#include "table_json.hpp"

namespace torv::engine {
namespace {

// Only members that are present change the field.
template <class T>
void readLayerMemberIfPresent(const Json& object, std::string_view key, T& field) {
  // Without this check a non-object record would simply find no members. With it, such a record
  // fails.
  if (!object.is_object()) failNotObject(object);
  const auto found = object.find(key);
  if (found != object.end()) field = jsonAs<T>(*found, key);
}

}  // namespace

Json layerToJson(const Layer& layer) {
  Json object = {{"name", layer.name},
                 {"color", colorToJson(layer.color)},
                 {"lineweight", layer.lineweight},
                 {"on", layer.on},
                 {"frozen", layer.frozen},
                 {"locked", layer.locked},
                 {"plottable", layer.plottable},
                 {"transparency", layer.transparency}};
  if (!layer.description.empty()) object["description"] = layer.description;
  // Exactly "Continuous" is the default; any other spelling is kept.
  if (layer.linetype != "Continuous") object["linetype"] = layer.linetype;
  // Both "Normal" and an empty name are left out, so neither one is written back to the file.
  if (layer.plotStyleName != "Normal" && !layer.plotStyleName.empty()) object["plotStyleName"] = layer.plotStyleName;
  if (!layer.material.empty()) object["material"] = layer.material;
  return object;
}

void applyJson(Layer& layer, const Json& object) {
  if (!object.is_object()) failNotObject(object);
  if (object.contains("color")) layer.color = colorFromJson(object["color"]);
  readLayerMemberIfPresent(object, "lineweight", layer.lineweight);
  readLayerMemberIfPresent(object, "on", layer.on);
  readLayerMemberIfPresent(object, "frozen", layer.frozen);
  readLayerMemberIfPresent(object, "locked", layer.locked);
  readLayerMemberIfPresent(object, "plottable", layer.plottable);
  if (object.contains("transparency")) {
    // The value is read as 64 bits and clamped before narrowing, so out-of-range input saturates
    // instead of wrapping. For example, 250 becomes 90 and -5 becomes 0.
    const std::int64_t percent = jsonAs<std::int64_t>(object["transparency"], "transparency");
    layer.transparency = static_cast<std::int32_t>(std::clamp<std::int64_t>(percent, 0, 90));
  }
  readLayerMemberIfPresent(object, "description", layer.description);
  readLayerMemberIfPresent(object, "linetype", layer.linetype);
  readLayerMemberIfPresent(object, "plotStyleName", layer.plotStyleName);
  // A material of another type is not worth failing the load for.
  if (const auto found = object.find("material"); found != object.end() && found->is_string())
    layer.setMaterial(found->get<std::string>());
}

Json layerFilterToJson(const LayerFilter& filter) {
  // Any kind other than Group is written as "property".
  const bool isGroup = filter.kind == LayerFilter::Kind::Group;
  Json object = {{"name", filter.name}, {"type", isGroup ? "group" : "property"}};
  if (!filter.parent.empty()) object["parent"] = filter.parent;
  if (!filter.expression.empty()) object["expression"] = filter.expression;
  if (isGroup) {
    // A group filter writes only its member names; none of the property criteria that follow are
    // written.
    object["members"] = filter.members;
    return object;
  }
  if (!filter.namePattern.empty()) object["namePattern"] = filter.namePattern;
  // Zero filters and a negative color filter are left out. On reading, readFilterFields keeps the
  // filter's current value for each absent one. A colorFilter of 0 is still written.
  if (filter.onFilter != 0) object["onFilter"] = filter.onFilter;
  if (filter.frozenFilter != 0) object["frozenFilter"] = filter.frozenFilter;
  if (filter.lockedFilter != 0) object["lockedFilter"] = filter.lockedFilter;
  if (filter.colorFilter >= 0) object["colorFilter"] = filter.colorFilter;
  return object;
}

void layerPropertiesToJson(Json& target, const std::string& layerName, const LayerProperties& properties) {
  // Unlike layerToJson, every field here except description and plotStyle is always written.
  Json object = {{"on", properties.on},
                 {"frozen", properties.frozen},
                 {"locked", properties.locked},
                 {"plottable", properties.plottable},
                 {"color", colorToJson(properties.color)},
                 {"lineweight", properties.lineweight},
                 {"transparency", properties.transparency},
                 {"linetype", properties.linetype}};
  if (!properties.description.empty()) object["description"] = properties.description;
  // Only exactly "Normal" is omitted, and an absent member reads back as "Normal". An empty plot
  // style is written as "" and so comes back empty.
  if (properties.plotStyle != "Normal") object["plotStyle"] = properties.plotStyle;
  target[layerName] = std::move(object);
}

}  // namespace torv::engine

namespace torv::io::native {
namespace {

using engine::jsonAs;
using engine::memberOr;

void readFilterFields(engine::LayerFilter& filter, const Json& record) {
  // Parent and expression are always set, so an absent member clears any earlier value to empty.
  filter.setParent(memberOr<std::string>(record, "parent", ""));
  filter.setExpression(memberOr<std::string>(record, "expression", ""));
  if (filter.kind == engine::LayerFilter::Kind::Group) {
    // A group filter without "members" keeps the members it already had. A "members" value that is
    // not an array fails.
    if (!record.contains("members")) return;
    const Json& members = record["members"];
    if (!members.is_array()) engine::failJsonType(members, "array");
    std::vector<std::string> names;
    for (const Json& name : members) names.push_back(jsonAs<std::string>(name, "members"));
    filter.setMembers(std::move(names));
    return;
  }
  if (record.contains("namePattern")) filter.setNamePattern(jsonAs<std::string>(record["namePattern"], "namePattern"));
  // Each absent criterion keeps the value the filter already holds.
  filter.onFilter = memberOr<std::int32_t>(record, "onFilter", filter.onFilter);
  filter.frozenFilter = memberOr<std::int32_t>(record, "frozenFilter", filter.frozenFilter);
  filter.lockedFilter = memberOr<std::int32_t>(record, "lockedFilter", filter.lockedFilter);
  filter.colorFilter = memberOr<std::int32_t>(record, "colorFilter", filter.colorFilter);
}

// Unlike a layer, a saved state keeps its transparency as written.
engine::LayerProperties layerPropertiesFromJson(const Json& record) {
  engine::LayerProperties properties;
  properties.on = memberOr<bool>(record, "on", true);
  properties.frozen = memberOr<bool>(record, "frozen", false);
  properties.locked = memberOr<bool>(record, "locked", false);
  properties.plottable = memberOr<bool>(record, "plottable", true);
  if (record.contains("color")) properties.color = engine::colorFromJson(record["color"]);
  properties.lineweight = memberOr<std::int16_t>(record, "lineweight", properties.lineweight);
  // An absent transparency reads as 0, and the value is not clamped, unlike a layer's.
  properties.transparency = memberOr<std::int32_t>(record, "transparency", 0);
  properties.linetype = memberOr<std::string>(record, "linetype", properties.linetype);
  properties.description = memberOr<std::string>(record, "description", properties.description);
  properties.plotStyle = memberOr<std::string>(record, "plotStyle", "Normal");
  return properties;
}

void readLayerStateMasks(const Json& masks, engine::Drawing& drawing) {
  // Masks that are not an object are ignored without failing the load.
  if (!masks.is_object()) return;
  for (const auto& [name, mask] : masks.items()) {
    if (!mask.is_number_integer()) continue;
    // Only non-negative integers are applied. For example, 7 is stored, while -1, 5.5 and "7" are
    // skipped. Unsigned values skip the sign test and go straight to jsonAs.
    if (mask.is_number_unsigned() || mask.get<std::int64_t>() >= 0)
      drawing.setLayerStateMask(name, jsonAs<std::int32_t>(mask, name));
  }
}

}  // namespace

// A layer of a name the table holds (letter case ignored) is updated in
// place, so the layer "0" of every drawing is not doubled.
void readLayers(const Json& value, LoadContext& c) {
  for (const Json& record : value) {
    const std::string name = memberOr<std::string>(record, "name", "");
    if (name.empty()) continue;
    engine::Layer* layer = c.drawing.layers.findByName(name);
    if (!layer) layer = c.drawing.layers.add(name);
    engine::applyJson(*layer, record);
  }
}

void readLayerFilters(const Json& value, LoadContext& c) {
  for (const Json& record : value) {
    const std::string name = memberOr<std::string>(record, "name", "");
    if (name.empty()) continue;
    // Any type other than exactly "group", including an absent one, gives a property filter.
    const bool isGroup = memberOr<std::string>(record, "type", "property") == "group";
    // A null result from add skips the record, along with its fields.
    if (engine::LayerFilter* filter = c.drawing.layerFilters.add(name, isGroup)) readFilterFields(*filter, record);
  }
}

void readLayerStates(const Json& value, LoadContext& c) {
  // Unlike the other layer readers, a non-object value fails the load here.
  if (!value.is_object()) engine::failJsonType(value, "object");
  for (const auto& [state, layers] : value.items()) {
    // Removing the state first replaces a state the drawing already holds, instead of merging the
    // file's layers into it.
    c.drawing.removeLayerState(state);
    c.drawing.addLayerState(state);
    if (!layers.is_object()) engine::failJsonType(layers, "object");
    for (const auto& [layer, record] : layers.items())
      c.drawing.setLayerStateLayer(state, layer, layerPropertiesFromJson(record));
  }
  // The masks are applied after every state in the file exists. Names are passed through as
  // written.
  if (const auto masks = c.root.find("layerStateMasks"); masks != c.root.end()) readLayerStateMasks(*masks, c.drawing);
}

void writeLayerTables(const engine::Drawing& d, Json& root) {
  Json layers = Json::array();
  // The "layers" member is always written, even when the table is empty.
  for (const auto& [name, layer] : d.layers.records) layers.push_back(engine::layerToJson(*layer));
  root["layers"] = std::move(layers);
  // When there are no filters or states, their members are left out. Their load steps then never
  // run, and the drawing keeps whatever it already held.
  if (!d.layerFilters.empty()) {
    Json filters = Json::array();
    for (const auto& [name, filter] : d.layerFilters.filters) filters.push_back(engine::layerFilterToJson(*filter));
    root["layerFilters"] = std::move(filters);
  }
  if (d.layerStates.empty()) return;
  Json states = Json::object();
  Json masks = Json::object();
  for (const auto& [state, layers] : d.layerStates) {
    Json saved = Json::object();
    for (const auto& [layer, properties] : layers) engine::layerPropertiesToJson(saved, layer, properties);
    states[state] = std::move(saved);
    const std::int32_t mask = d.layerStateMask(state);
    // Only masks other than kAllLayerProperties are written, and "layerStateMasks" is omitted when
    // there are none.
    if (mask != engine::Drawing::kAllLayerProperties) masks[state] = mask;
  }
  root["layerStates"] = std::move(states);
  if (!masks.empty()) root["layerStateMasks"] = std::move(masks);
}

}  // namespace torv::io::native
