// The drawing file's "materials", "visualStyles" and "currentMaterial".

#include "native_render_records.hpp"

#include "torv/engine/render_record_groups.hpp"

namespace torv::io::native {
namespace {

using engine::RawGroup;

// A group list member that must be an array when present.
std::vector<RawGroup> groupListMember(const Json& object, std::string_view key) {
  // An absent key gives an empty list. A key that is present but not an array goes to failJsonType
  // rather than being skipped.
  const auto found = object.find(key);
  if (found == object.end()) return {};
  if (!found->is_array()) engine::failJsonType(*found, "array");
  return engine::groupsFromJson(*found);
}

// Turns each group into a (code, value) pair for rawGroupsToJson, keeping the groups' order.
Json rawListToJson(const std::vector<RawGroup>& groups) {
  std::vector<std::pair<std::int64_t, std::string>> pairs;
  pairs.reserve(groups.size());
  for (const RawGroup& g : groups) pairs.emplace_back(g.code, g.value);
  return engine::rawGroupsToJson(pairs);
}

// "groups" is always written; "xdata" and "extension" only when non-empty. A material without them
// reads back with both left empty, because groupListMember gives an empty list for an absent key.
Json materialToJson(const engine::Material& material) {
  Json object = {{"groups", engine::groupsToJson(engine::materialToGroups(material))}};
  if (!material.xdata.empty()) object["xdata"] = rawListToJson(material.xdata);
  if (!material.extension.empty()) {
    Json entries = Json::array();
    for (const auto& [key, groups] : material.extension)
      entries.push_back({{"key", key}, {"groups", rawListToJson(groups)}});
    object["extension"] = std::move(entries);
  }
  return object;
}

}  // namespace

// A value that is not an array is ignored, and so is any element that is not an object. A material
// whose groups give no name is dropped before its xdata and extension are read. Extension entries
// that are not objects are skipped, and a missing "key" reads as an empty string. Materials are
// appended to the drawing's list.
void readMaterials(const Json& value, LoadContext& c) {
  if (!value.is_array()) return;
  for (const Json& element : value) {
    if (!element.is_object()) continue;
    engine::Material material = engine::materialFromGroups(groupListMember(element, "groups"));
    if (material.name.empty()) continue;
    material.xdata = groupListMember(element, "xdata");
    if (const auto found = element.find("extension"); found != element.end() && found->is_array())
      for (const Json& entry : *found)
        if (entry.is_object())
          material.extension.emplace_back(engine::memberOr<std::string>(entry, "key", ""),
                                          groupListMember(entry, "groups"));
    c.drawing.materials.push_back(std::move(material));
  }
}

// An element that is no array reads as an empty list, and so as a style
// without a name, which is dropped.
void readVisualStyles(const Json& value, LoadContext& c) {
  if (!value.is_array()) return;
  for (const Json& element : value) {
    engine::VisualStyle style =
        engine::visualStyleFromGroups(element.is_array() ? engine::groupsFromJson(element) : std::vector<RawGroup>{});
    if (style.name.empty()) continue;
    // Each stored style gets its defaults filled before it is kept.
    style.fillDefaults();
    c.drawing.visualStyles.push_back(std::move(style));
  }
}

void readCurrentMaterial(const Json& value, LoadContext& c) {
  // A value that is not a string leaves the current material as it was.
  if (value.is_string()) c.drawing.setCurrentMaterial(value.get<std::string>());
}

// Each of the three members is written only when non-empty, so a drawing without render records
// adds none of them to the root.
void writeRenderRecords(const engine::Drawing& d, Json& root) {
  if (!d.visualStyles.empty()) {
    Json styles = Json::array();
    for (const auto& style : d.visualStyles) styles.push_back(engine::groupsToJson(engine::visualStyleToGroups(style)));
    root["visualStyles"] = std::move(styles);
  }
  if (!d.materials.empty()) {
    Json materials = Json::array();
    for (const auto& material : d.materials) materials.push_back(materialToJson(material));
    root["materials"] = std::move(materials);
  }
  if (!d.currentMaterial.empty()) root["currentMaterial"] = d.currentMaterial;
}

}  // namespace torv::io::native
