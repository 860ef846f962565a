/*
 * Record readers and writers for attribute definitions, viewports, lights and sections. Each
 * reader fills a default-constructed entity member by member with fixed fallbacks, calling the
 * entity's setters where the code uses them. Fixed-size arrays, such as a light's limits or a
 * section's heights, are taken only when sizedMember finds exactly the right number of entries;
 * otherwise the constructed values stay. Most writers write every member. The viewport writer
 * leaves out its UCS when it equals a default Ucs named "World", and leaves out its 3D view
 * members when isPlainPlanView finds that they add nothing to the reader's defaults.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "native_entity_kinds.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/plan_view.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/viewport.hpp"
#include "ucs_json.hpp"

namespace torv::engine::records {
namespace {

// Perspective, front clip and back clip: any of them makes a 3D view.
constexpr std::int32_t kThreeDStatusBits = 1 | 2 | 4;

// A view straight down Z, without perspective or clipping, on the origin:
// its 3D members say nothing a reader's defaults do not. A direction too
// short to have any length at all is taken as the default one.
bool isPlainPlanView(const ViewportEntity& v) {
  const math::Vector3& d = v.viewDirection;
  // A zero-length direction counts as along Z; for example (0, 0, 0) has length 0 and so passes
  // without reaching isAlongZAxis.
  const bool alongZ = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= 1e-300 || isAlongZAxis(d);
  const math::Vector3& t = v.viewTargetPoint;
  // The target is compared with zero exactly: any nonzero coordinate, however small, makes the
  // view not plain.
  return alongZ && (v.storedStatusFlags & kThreeDStatusBits) == 0 && t.x == 0 && t.y == 0 && t.z == 0;
}

// Elements that are no array of three are passed over.
std::vector<math::Vector3> tripleList(const Json& record, std::string_view key) {
  std::vector<math::Vector3> points;
  const auto found = record.find(key);
  // A missing or non-array member gives an empty list.
  if (found == record.end() || !found->is_array()) return points;
  for (const Json& element : *found)
    if (element.is_array() && element.size() == 3)
      points.push_back(
          {jsonAs<double>(element[0], key), jsonAs<double>(element[1], key), jsonAs<double>(element[2], key)});
  return points;
}

Json tripleListToJson(const std::vector<math::Vector3>& points) {
  Json list = Json::array();
  for (const math::Vector3& point : points) list.push_back(vectorToJson(point));
  return list;
}

// The member when it is an array of exactly `size` entries; an object of
// that many members reaches the caller's reads and fails there.
const Json* sizedMember(const Json& record, std::string_view key, std::size_t size) {
  const auto found = record.find(key);
  // A missing key, a scalar or a wrong count gives null, so the caller keeps its defaults; for
  // example "limits":[1,2,3] checked for size 2 gives null.
  if (found == record.end() || found->is_primitive() || found->size() != size) return nullptr;
  // A container that is not an array but has the right size fails here through failJsonType.
  if (!found->is_array()) failJsonType(*found, "array");
  return &*found;
}

std::vector<ExtensionEntry> extensionFromJson(const Json& list) {
  std::vector<ExtensionEntry> entries;
  for (const Json& element : list) {
    // Non-object entries are skipped; a missing "key" gives empty text, and missing "groups"
    // leaves the list empty.
    if (!element.is_object()) continue;
    ExtensionEntry entry;
    entry.key = memberOr<std::string>(element, "key", "");
    const auto groups = element.find("groups");
    if (groups != element.end()) entry.groups = groupsFromJson(*groups);
    entries.push_back(std::move(entry));
  }
  return entries;
}

Json extensionToJson(const std::vector<ExtensionEntry>& entries) {
  Json list = Json::array();
  for (const ExtensionEntry& entry : entries) {
    Json groups = Json::array();
    // Each group becomes a two-entry [code, value] array.
    for (const RawGroup& group : entry.groups) groups.push_back(Json::array({group.code, group.value}));
    list.push_back({{"key", entry.key}, {"groups", std::move(groups)}});
  }
  return list;
}

}  // namespace

std::unique_ptr<Entity> readAttributeDefinition(const Json& record) {
  auto definition = std::make_unique<AttributeDefinitionEntity>();
  definition->tag = memberOr<std::string>(record, "tag", "");
  definition->setPrompt(memberOr<std::string>(record, "prompt", ""));
  definition->setDefaultValue(memberOr<std::string>(record, "defaultValue", ""));
  definition->position = xyOf(record, "insertionX", "insertionY");
  definition->textHeight = real(record, "textHeight", 2.5);
  definition->rotation = real(record, "rotation");
  definition->setTextStyle(memberOr<std::string>(record, "textStyle", "Standard"));
  definition->invisible = memberOr<bool>(record, "invisible", false);
  definition->constant = memberOr<bool>(record, "constant", false);
  definition->verify = memberOr<bool>(record, "verify", false);
  definition->preset = memberOr<bool>(record, "preset", false);
  // hAlign outside 0 to 2 and vAlign outside 0 to 3 become 0; for example hAlign 5 gives 0, while
  // vAlign 3 is kept.
  definition->hAlign = withinOr<std::uint8_t>(memberOr<std::int64_t>(record, "hAlign", 0), 0, 2, 0);
  definition->vAlign = withinOr<std::uint8_t>(memberOr<std::int64_t>(record, "vAlign", 0), 0, 3, 0);
  definition->setGenerationFlags(memberOr<std::int32_t>(record, "generation", 0));
  // widthFactor and oblique are set only when present, and the writer in turn writes them only
  // when they hold a value.
  if (hasMember(record, "widthFactor")) definition->widthFactor = real(record, "widthFactor");
  if (hasMember(record, "oblique")) definition->oblique = real(record, "oblique");
  return definition;
}

void writeAttributeDefinition(const Entity& entity, Json& record) {
  const auto& d = static_cast<const AttributeDefinitionEntity&>(entity);
  record["tag"] = d.tag;
  record["prompt"] = d.prompt;
  record["defaultValue"] = d.defaultValue;
  record["insertionX"] = d.position.x;
  record["insertionY"] = d.position.y;
  record["textHeight"] = d.textHeight;
  record["rotation"] = d.rotation;
  record["textStyle"] = d.textStyle;
  record["invisible"] = d.invisible;
  record["constant"] = d.constant;
  record["verify"] = d.verify;
  record["preset"] = d.preset;
  record["hAlign"] = d.hAlign;
  record["vAlign"] = d.vAlign;
  // backward counts as 2 and upsideDown as 4; for example both set gives 6, and 0 is left out.
  const std::int32_t generation = (d.backward ? 2 : 0) | (d.upsideDown ? 4 : 0);
  if (generation != 0) record["generation"] = generation;
  if (d.widthFactor) record["widthFactor"] = *d.widthFactor;
  if (d.oblique) record["oblique"] = *d.oblique;
}

// "statusFlags", when present, decides the display lock over "locked".
std::unique_ptr<Entity> readViewport(const Json& record) {
  auto v = std::make_unique<ViewportEntity>();
  v->center = xyOf(record, "centerX", "centerY");
  v->width = real(record, "width", 100.0);
  v->height = real(record, "height", 100.0);
  v->viewTarget = xyOf(record, "viewTargetX", "viewTargetY");
  v->setViewScale(real(record, "viewScale", 1.0));
  v->viewTwist = real(record, "viewTwist");
  v->on = memberOr<bool>(record, "on", true);
  v->locked = memberOr<bool>(record, "locked", false);
  v->vpId = memberOr<std::int32_t>(record, "vpId", 0);
  readPointMember(record, "snapBase", v->snapBase);
  readPointMember(record, "snapSpacing", v->snapSpacing);
  readPointMember(record, "gridSpacing", v->gridSpacing);
  v->snapAngle = real(record, "snapAngle");
  // The flags are applied only when present, and after "locked" has been read.
  if (hasMember(record, "statusFlags")) v->setStatusFlags(memberOr<std::int32_t>(record, "statusFlags", 0));
  v->setVisualStyle(memberOr<std::string>(record, "visualStyle", ""));
  v->renderMode = memberOr<std::int32_t>(record, "renderMode", 0);
  v->shadePlot = memberOr<std::int32_t>(record, "shadePlot", 0);
  const auto ucs = record.find("ucs");
  if (ucs != record.end() && ucs->is_object()) v->setUcs(ucsFromJson(*ucs));
  // With a plain view the writer leaves these members out, so they read back as direction (0, 0,
  // 1), target at the origin, lens length 50 and clip distances of 0.
  v->viewDirection = vectorFromMember(record, "viewDirection", {0, 0, 1});
  v->viewTargetPoint = vectorFromMember(record, "viewTargetPoint", {0, 0, 0});
  v->setLensLength(real(record, "lensLength", 50.0));
  v->frontClip = real(record, "frontClip");
  v->backClip = real(record, "backClip");
  const auto frozen = record.find("vpFrozenLayers");
  if (frozen != record.end())
    for (const Json& layer : *frozen) v->freezeLayer(jsonAs<std::string>(layer, "vpFrozenLayers"));
  return v;
}

void writeViewport(const Entity& entity, Json& record) {
  const auto& v = static_cast<const ViewportEntity&>(entity);
  record["centerX"] = v.center.x;
  record["centerY"] = v.center.y;
  record["width"] = v.width;
  record["height"] = v.height;
  record["viewTargetX"] = v.viewTarget.x;
  record["viewTargetY"] = v.viewTarget.y;
  record["viewScale"] = v.viewScale;
  record["viewTwist"] = v.viewTwist;
  record["on"] = v.on;
  record["locked"] = v.locked;
  record["vpId"] = v.vpId;
  record["snapBase"] = Json::array({v.snapBase.x, v.snapBase.y});
  record["snapSpacing"] = Json::array({v.snapSpacing.x, v.snapSpacing.y});
  record["gridSpacing"] = Json::array({v.gridSpacing.x, v.gridSpacing.y});
  record["snapAngle"] = v.snapAngle;
  // statusFlags is always written, so on reading it always takes part after "locked".
  record["statusFlags"] = v.statusFlags();
  if (!v.visualStyle.empty()) record["visualStyle"] = v.visualStyle;
  if (v.renderMode != 0) record["renderMode"] = v.renderMode;
  if (v.shadePlot != 0) record["shadePlot"] = v.shadePlot;
  // The UCS is written only when the effective one differs from a default Ucs named "World".
  Ucs world;
  world.name = "World";
  const Ucs ucs = v.effectiveUcs();
  if (!(ucs == world)) record["ucs"] = ucsToJson(ucs);
  if (!isPlainPlanView(v)) {
    record["viewDirection"] = vectorToJson(v.viewDirection);
    record["viewTargetPoint"] = vectorToJson(v.viewTargetPoint);
    record["lensLength"] = v.lensLength;
    record["frontClip"] = v.frontClip;
    record["backClip"] = v.backClip;
  }
  if (!v.frozenLayers.empty()) record["vpFrozenLayers"] = v.frozenLayers;
}

std::unique_ptr<Entity> readLight(const Json& record) {
  auto light = std::make_unique<LightEntity>();
  light->name = memberOr<std::string>(record, "name", "");
  const std::int64_t type = memberOr<std::int64_t>(record, "lightType", 2);
  // The type is clamped into 1 to 3; for example 7 gives 3, 0 gives 1, and a missing type gives 2.
  light->lightType = static_cast<std::int32_t>(std::clamp<std::int64_t>(type, 1, 3));
  light->on = memberOr<bool>(record, "on", true);
  light->lightAci = memberOr<std::int32_t>(record, "lightAci", -1);
  light->lightColor = memberOr<std::uint32_t>(record, "lightColor", 0xC2FFFFFF);
  light->plotGlyph = memberOr<bool>(record, "plotGlyph", false);
  light->intensity = real(record, "intensity", 1.0);
  light->position = vectorFromMember(record, "position", {0, 0, 0});
  light->target = vectorFromMember(record, "target", {0, 0, -1});
  light->attenuation = memberOr<std::int32_t>(record, "attenuation", 0);
  light->useLimits = memberOr<bool>(record, "useLimits", false);
  // limits, cone and shadow are taken only as arrays of exactly 2, 2 and 3 entries; any other
  // length keeps the constructed values.
  if (const Json* limits = sizedMember(record, "limits", 2)) {
    light->limitStart = jsonAs<double>((*limits)[0], "limits");
    light->limitEnd = jsonAs<double>((*limits)[1], "limits");
  }
  if (const Json* cone = sizedMember(record, "cone", 2)) {
    light->hotspot = jsonAs<double>((*cone)[0], "cone");
    light->falloff = jsonAs<double>((*cone)[1], "cone");
  }
  light->castShadows = memberOr<bool>(record, "castShadows", true);
  if (const Json* shadow = sizedMember(record, "shadow", 3)) {
    light->shadowType = jsonAs<std::int32_t>((*shadow)[0], "shadow");
    light->shadowMapSize = jsonAs<std::int32_t>((*shadow)[1], "shadow");
    light->shadowSoftness = jsonAs<std::int32_t>((*shadow)[2], "shadow");
  }
  light->version = memberOr<std::int32_t>(record, "version", 1);
  const auto extension = record.find("extension");
  // The extension is set only when the member is an array.
  if (extension != record.end() && extension->is_array()) light->setExtension(extensionFromJson(*extension));
  return light;
}

void writeLight(const Entity& entity, Json& record) {
  const auto& light = static_cast<const LightEntity&>(entity);
  record["name"] = light.name;
  record["lightType"] = light.lightType;
  record["on"] = light.on;
  record["lightColor"] = light.lightColor;
  record["lightAci"] = light.lightAci;
  record["plotGlyph"] = light.plotGlyph;
  record["intensity"] = light.intensity;
  record["position"] = vectorToJson(light.position);
  record["target"] = vectorToJson(light.target);
  record["attenuation"] = light.attenuation;
  record["useLimits"] = light.useLimits;
  // The fixed-size arrays are written in the same order the reader takes them, and the extension
  // only when it is not empty.
  record["limits"] = Json::array({light.limitStart, light.limitEnd});
  record["cone"] = Json::array({light.hotspot, light.falloff});
  record["castShadows"] = light.castShadows;
  record["shadow"] = Json::array({light.shadowType, light.shadowMapSize, light.shadowSoftness});
  record["version"] = light.version;
  if (!light.extension.empty()) record["extension"] = extensionToJson(light.extension);
}

// "transparency" shares its key with the common member, which is read
// after this one: a section's entity transparency becomes its own.
std::unique_ptr<Entity> readSection(const Json& record) {
  auto section = std::make_unique<SectionEntity>();
  section->state = memberOr<std::int32_t>(record, "state", 1);
  section->flags = memberOr<std::int32_t>(record, "flags", 0);
  section->name = memberOr<std::string>(record, "name", "");
  if (const Json* vertical = sizedMember(record, "vertical", 3))
    section->vertical = {jsonAs<double>((*vertical)[0], "vertical"), jsonAs<double>((*vertical)[1], "vertical"),
                         jsonAs<double>((*vertical)[2], "vertical")};
  if (const Json* heights = sizedMember(record, "heights", 2)) {
    section->topHeight = jsonAs<double>((*heights)[0], "heights");
    section->bottomHeight = jsonAs<double>((*heights)[1], "heights");
  }
  // The section's own transparency defaults to 70 when absent.
  section->sectionTransparency = memberOr<std::int32_t>(record, "transparency", 70);
  section->indicatorColor = memberOr<std::uint32_t>(record, "indicatorColor", 0xC3000009);
  // Vertices and the back line go through tripleList, so entries that are not three-number arrays
  // are dropped.
  section->setVertices(tripleList(record, "vertices"));
  section->setBackLine(tripleList(record, "backLine"));
  section->settingsType = memberOr<std::int32_t>(record, "settingsType", 2);
  return section;
}

void writeSection(const Entity& entity, Json& record) {
  const auto& section = static_cast<const SectionEntity&>(entity);
  record["state"] = section.state;
  record["flags"] = section.flags;
  record["name"] = section.name;
  record["vertical"] = vectorToJson(section.vertical);
  record["heights"] = Json::array({section.topHeight, section.bottomHeight});
  // sectionTransparency goes under "transparency", the same key entityPropertiesToJson uses for
  // the entity's own transparency.
  record["transparency"] = section.sectionTransparency;
  record["indicatorColor"] = section.indicatorColor;
  record["vertices"] = tripleListToJson(section.vertices);
  record["backLine"] = tripleListToJson(section.backLine);
  record["settingsType"] = section.settingsType;
}

}  // namespace torv::engine::records
