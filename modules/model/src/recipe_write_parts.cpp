/*
 * Builds the JSON for components, occurrences, bodies and materials, which the reader reads back.
 * Optional members are left out when they hold their default, matching the reader's defaults for
 * absent members. The row-major transformJson and the shared writeLook are used outside this file
 * as well.
 */
#include "recipe_internal.hpp"
#include "torv/model/material_json.hpp"

// design.json's components, occurrences, bodies and materials, as written.
namespace torv::kest::model::file_detail {
namespace {

// Any value other than the three named kinds is written as "normal".
std::string_view bomWord(BomKind kind) {
  switch (kind) {
    case BomKind::phantom: return "phantom";
    case BomKind::reference: return "reference";
    case BomKind::purchased: return "purchased";
    default: return "normal";
  }
}

Json componentJson(const Component& c) {
  Json out = Json::object();
  out["id"] = c.id.value;
  out["name"] = c.name;
  Json origin = Json::array();
  for (std::uint64_t id : c.origin) origin.push_back(id);
  out["origin"] = std::move(origin);
  out["material"] = c.material;
  out["partNumber"] = c.properties.partNumber;
  out["description"] = c.properties.description;
  Json custom = Json::object();
  for (const auto& [name, text] : c.properties.custom) custom[name] = text;
  out["custom"] = std::move(custom);
  out["bom"] = std::string(bomWord(c.bom));
  // "originVisible" is left out when no flag is set. The reader then gives all seven as false, so
  // the flags come back the same.
  bool anyVisible = false;
  for (bool visible : c.originVisible) anyVisible = anyVisible || visible;
  if (anyVisible) {
    Json flags = Json::array();
    for (bool visible : c.originVisible) flags.push_back(visible);
    out["originVisible"] = std::move(flags);
  }
  return out;
}

Json occurrenceJson(const Occurrence& o) {
  Json out = Json::object();
  out["id"] = o.id.value;
  out["parent"] = o.parent.value;
  out["component"] = o.component.value;
  out["transform"] = transformJson(o.transform);
  out["visible"] = o.visible;
  out["grounded"] = o.grounded;
  // The inner placements are written only for a flexible occurrence. A non-flexible occurrence
  // loses any inner list it holds.
  if (o.flexible) {
    out["flexible"] = true;
    Json inner = Json::array();
    for (const InnerPlacement& place : o.inner) {
      Json entry = Json::object();
      entry["occurrence"] = place.occurrence.value;
      entry["transform"] = transformJson(place.transform);
      inner.push_back(std::move(entry));
    }
    out["inner"] = std::move(inner);
  }
  // "look" is written only when the look differs from the default.
  if (!o.look.isDefault()) {
    Json look = Json::object();
    writeLook(o.look, look);
    out["look"] = std::move(look);
  }
  return out;
}

Json faceLookJson(const FaceLook& f) {
  Json out = Json::object();
  Json tags = Json::array();
  // Only the first tag list is written, and the reader builds exactly one list per face.
  if (!f.face.tags.empty())
    for (const std::string& tag : f.face.tags.front()) tags.push_back(tag);
  out["face"] = std::move(tags);
  if (f.face.near) out["near"] = Json::array({f.face.near->x, f.face.near->y, f.face.near->z});
  // The look members go into the same object as "face" and "near", the way readOwnLook expects
  // them.
  writeLook(f.look, out);
  return out;
}

Json tagListsJson(const std::vector<TagList>& lists) {
  Json out = Json::array();
  for (const TagList& list : lists) {
    Json tags = Json::array();
    for (const std::string& tag : list) tags.push_back(tag);
    out.push_back(std::move(tags));
  }
  return out;
}

Json bodyJson(const DesignBody& b) {
  Json out = Json::object();
  out["id"] = b.id.value;
  out["component"] = b.component.value;
  out["name"] = b.name;
  out["visible"] = b.visible;
  writeLook(b.look, out);
  if (!b.faceLooks.empty()) {
    Json faces = Json::array();
    for (const FaceLook& f : b.faceLooks) faces.push_back(faceLookJson(f));
    out["faces"] = std::move(faces);
  }
  if (b.material) out["material"] = *b.material;
  // A body with no creating feature is marked "given", and its shape is read from its "base/"
  // entry.
  if (b.createdBy)
    out["createdBy"] = b.createdBy.value;
  else
    out["given"] = true;
  // "rims" is written only together with "naming". Rims on their own are dropped.
  if (!b.givenNaming.faces.empty()) {
    out["naming"] = tagListsJson(b.givenNaming.faces);
    if (!b.givenNaming.rims.empty()) out["rims"] = tagListsJson(b.givenNaming.rims);
  }
  if (!b.source.empty()) out["source"] = b.source;
  return out;
}

}  // namespace

// Writes the matrix row by row into sixteen numbers, the order that transformOf reads.
Json transformJson(const math::Matrix4& m) {
  Json out = Json::array();
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) out.push_back(m.at(row, column));
  return out;
}

// Opacity is left out when it equals 1. The other members are left out when they are unset or
// empty.
void writeLook(const Appearance& look, Json& object) {
  if (look.rgb) object["rgb"] = *look.rgb;
  if (look.opacity != 1) object["opacity"] = look.opacity;
  if (look.metalness) object["metalness"] = *look.metalness;
  if (look.roughness) object["roughness"] = *look.roughness;
  if (!look.appearance.empty()) object["appearance"] = look.appearance;
}

void writeComponents(const Design& design, Json& document) {
  Json list = Json::array();
  for (const Component& c : design.components) list.push_back(componentJson(c));
  document["components"] = std::move(list);
}

void writeOccurrences(const Design& design, Json& document) {
  Json list = Json::array();
  for (const Occurrence& o : design.occurrences) list.push_back(occurrenceJson(o));
  document["occurrences"] = std::move(list);
}

void writeBodies(const Design& design, Json& document) {
  Json list = Json::array();
  for (const DesignBody& b : design.bodies) list.push_back(bodyJson(b));
  document["bodies"] = std::move(list);
}

void writeMaterials(const Design& design, Json& document) {
  writeRecordList(document, "materials", design.materials, [](const Material& m) { return materialToJson(m); });
}

}  // namespace torv::kest::model::file_detail
