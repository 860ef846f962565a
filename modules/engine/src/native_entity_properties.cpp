/*
 * Converts the members every entity shares to and from a JSON record, next to the per-kind
 * records. entityPropertiesToJson always writes layer, color, lineweight and visibility, and
 * writes each other member only when it differs from the value it is checked against, such as
 * linetype "ByLayer", a scale of 1 or the normal (0, 0, 1). applyPropertiesJson works the other
 * way: it changes only the members present in the record, so absent ones keep what the entity
 * already holds. Extended data is carried as one array of typed items per application name, and
 * each item is converted by xdataValueToJson and xdataValueFromJson.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "entity_json.hpp"

namespace torv::engine {
namespace {

// Doubles within this of their default are not written.
constexpr double kWriteTolerance = 1e-9;

bool differs(double value, double fallback) { return std::abs(value - fallback) > kWriteTolerance; }

// A non-annotative entity writes none of the three members, even when it holds a scale or object
// scales.
void writeAnnotative(const Entity& entity, Json& record) {
  if (!entity.annotative) return;
  record["annotative"] = true;
  if (differs(entity.annotationScale, 1.0)) record["annotationScale"] = entity.annotationScale;
  if (entity.objectScales && !entity.objectScales->empty()) record["objectScales"] = *entity.objectScales;
}

void writeXdata(const Entity& entity, Json& record) {
  const XdataMap* map = entity.xdataMap();
  // A null or empty map writes no "xdata" member at all; otherwise each application name becomes a
  // key whose array keeps the values in stored order.
  if (!map || map->empty()) return;
  Json xdata = Json::object();
  for (const auto& [application, values] : *map) {
    Json items = Json::array();
    for (const XdataValue& value : values) items.push_back(xdataValueToJson(value));
    xdata[application] = std::move(items);
  }
  record["xdata"] = std::move(xdata);
}

// Empty names are skipped, and a name already held is not added twice.
void readObjectScales(Entity& entity, const Json& list) {
  for (const Json& element : list) {
    std::string name = jsonAs<std::string>(element, "objectScales");
    if (name.empty()) continue;
    // The vector is created only at the first non-empty name, so a list holding only empty names
    // leaves objectScales null; the duplicate check is a linear search over the names already
    // held.
    if (!entity.objectScales) entity.objectScales = std::make_unique<std::vector<std::string>>();
    auto& scales = *entity.objectScales;
    if (std::find(scales.begin(), scales.end(), name) == scales.end()) scales.push_back(std::move(name));
  }
}

void readXdata(Entity& entity, const Json& xdata) {
  // A non-object xdata member fails through failJsonType instead of being skipped.
  if (!xdata.is_object()) failJsonType(xdata, "object");
  for (const auto& [application, items] : xdata.items()) {
    std::vector<XdataValue> values;
    for (const Json& item : items) values.push_back(xdataValueFromJson(item));
    // setXdata is called once per application, even when its item array is empty.
    entity.setXdata(application, std::move(values));
  }
}

template <class T>
void readIfPresent(const Json& record, std::string_view key, T& field) {
  const auto found = record.find(key);
  // An absent key leaves the field untouched; a present one is converted by jsonAs, which is given
  // the key for its failure message.
  if (found != record.end()) field = jsonAs<T>(*found, key);
}

}  // namespace

// Each item carries its group code under "gc" and exactly one value member picked by the type the
// variant holds; any type other than text, double or int32 is read as a point and writes both "px"
// and "py". For example, code 7 holding 2.5 gives {"gc":7,"d":2.5}.
Json xdataValueToJson(const XdataValue& value) {
  Json item = {{"gc", value.code}};
  if (const auto* text = std::get_if<std::string>(&value.value)) {
    item["s"] = *text;
  } else if (const auto* real = std::get_if<double>(&value.value)) {
    item["d"] = *real;
  } else if (const auto* integer = std::get_if<std::int32_t>(&value.value)) {
    item["i"] = *integer;
  } else {
    const auto& point = std::get<math::Vector2>(value.value);
    item["px"] = point.x;
    item["py"] = point.y;
  }
  return item;
}

// The first of "s", "d", "i" and "px" present decides the kind; none gives
// empty text. A point without "py" lies on y 0.
XdataValue xdataValueFromJson(const Json& item) {
  if (!item.is_object()) failJsonType(item, "object");
  XdataValue value;
  // A missing "gc" gives the code 1000.
  value.code = memberOr<std::int32_t>(item, "gc", 1000);
  if (item.contains("s")) {
    value.value = jsonAs<std::string>(item["s"], "s");
  } else if (item.contains("d")) {
    value.value = jsonAs<double>(item["d"], "d");
  } else if (item.contains("i")) {
    value.value = jsonAs<std::int32_t>(item["i"], "i");
  } else if (item.contains("px")) {
    value.value = math::Vector2{jsonAs<double>(item["px"], "px"), memberOr<double>(item, "py", 0.0)};
  } else {
    value.value = std::string();
  }
  return value;
}

Json entityPropertiesToJson(const Entity& entity) {
  Json record = {{"layer", entity.layer},
                 {"color", colorToJson(entity.color)},
                 {"lineweight", entity.lineweight},
                 {"visible", entity.visible}};
  // An empty linetype and "ByLayer" are both left out.
  if (!entity.linetype.empty() && entity.linetype != "ByLayer") record["linetype"] = entity.linetype;
  if (differs(entity.linetypeScale, 1.0)) record["linetypeScale"] = entity.linetypeScale;
  if (entity.transparency != 0) record["transparency"] = entity.transparency;
  // Elevation is compared with zero within the same tolerance as the other doubles.
  if (std::abs(entity.elevation) > kWriteTolerance) record["elevation"] = entity.elevation;
  // Compared exactly: any thickness that is not zero, NaN included, is kept.
  if (!(entity.thickness == 0)) record["thickness"] = entity.thickness;
  const math::Vector3& n = entity.normal;
  // The normal is written as all three members only when it is away from (0, 0, 1); for example
  // (0, 0, -1) differs in z and writes all three.
  if (std::abs(n.x) > kWriteTolerance || std::abs(n.y) > kWriteTolerance || differs(n.z, 1.0)) {
    record["normalX"] = n.x;
    record["normalY"] = n.y;
    record["normalZ"] = n.z;
  }
  if (!entity.material.empty()) record["material"] = entity.material;
  if (!entity.plotStyleName.empty() && entity.plotStyleName != "ByLayer")
    record["plotStyleName"] = entity.plotStyleName;
  writeAnnotative(entity, record);
  // A handle of 0 is not written.
  if (entity.handle != 0) record["handle"] = entity.handle;
  writeXdata(entity, record);
  return record;
}

void applyPropertiesJson(Entity& entity, const Json& record) {
  // A non-object record fails through failNotObject before any member changes.
  if (!record.is_object()) failNotObject(record);
  readIfPresent(record, "layer", entity.layer);
  if (record.contains("color")) entity.color = colorFromJson(record["color"]);
  if (record.contains("lineweight"))
    entity.lineweight = static_cast<std::int16_t>(jsonAs<std::int32_t>(record["lineweight"], "lineweight"));
  readIfPresent(record, "visible", entity.visible);
  readIfPresent(record, "linetype", entity.linetype);
  readIfPresent(record, "linetypeScale", entity.linetypeScale);
  readIfPresent(record, "plotStyleName", entity.plotStyleName);
  // Only a text names a material; anything else is passed over.
  if (record.contains("material") && record["material"].is_string())
    entity.material = record["material"].get<std::string>();
  readIfPresent(record, "transparency", entity.transparency);
  readIfPresent(record, "elevation", entity.elevation);
  readIfPresent(record, "thickness", entity.thickness);
  // The normal is read only when "normalX" is present; a missing Y or Z then falls back to 0 or 1,
  // and a record holding only "normalY" or "normalZ" keeps the current normal.
  if (record.contains("normalX"))
    entity.normal = {jsonAs<double>(record["normalX"], "normalX"), memberOr<double>(record, "normalY", 0.0),
                     memberOr<double>(record, "normalZ", 1.0)};
  readIfPresent(record, "annotative", entity.annotative);
  readIfPresent(record, "annotationScale", entity.annotationScale);
  // Object scales are added to any names already held, skipping empty names and duplicates.
  if (record.contains("objectScales")) readObjectScales(entity, record["objectScales"]);
  readIfPresent(record, "handle", entity.handle);
  if (record.contains("xdata")) readXdata(entity, record["xdata"]);
}

}  // namespace torv::engine
