/*
 * Converts a material to and from its list of code/text groups. Writing emits a fixed section
 * order: name and colours, each map after its colour or factor, then the closing values. Values
 * equal to those of a default-built Material are left out. Reading tracks a phase that only rises:
 * a map section once passed ignores later groups of its codes, and code 145 moves to the
 * refraction section. The first closing code ends the opening sections, and numbers that fail to
 * parse read as 0.
 */
#include <algorithm>
#include <array>
#include <charconv>

#include "torv/engine/render_record_groups.hpp"

namespace torv::engine {
namespace {

// The codes of one map: blend factor, source, file name, projection,
// tiling, automatic transform, then the transform's values.
using MapCodes = std::array<std::int32_t, 7>;

// Row i is the map that mapOf(i) returns and belongs to phase i + 1; its last code repeats once
// per transform value.
constexpr MapCodes kMapCodes[] = {
    {42, 72, 3, 73, 74, 75, 43},        // diffuse
    {46, 77, 4, 78, 79, 170, 47},       // specular
    {48, 171, 6, 172, 173, 174, 49},    // reflection
    {141, 175, 7, 176, 177, 178, 142},  // opacity
    {143, 179, 8, 270, 271, 272, 144},  // bump
    {146, 273, 9, 274, 275, 276, 147},  // refraction
};

// Past this phase only the closing values are taken.
constexpr int kClosingPhase = 7;

// from_chars reads a leading number and stops, so "12abc" gives 12. Empty text, a leading space or
// '+', and overflow all give 0.
std::int64_t materialInteger(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} ? value : 0;
}

// As materialInteger: a failed or out-of-range parse gives 0.
double materialReal(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} ? value : 0;
}

MaterialMap& mapOf(Material& m, std::size_t index) {
  MaterialMap* maps[] = {&m.diffuseMap, &m.specularMap, &m.reflectionMap, &m.opacityMap, &m.bumpMap, &m.refractionMap};
  return *maps[index];
}

// The value is written as int32, so one above 2^31 - 1 comes out negative; colorValueOf brings
// back the same bits.
void appendColor(std::vector<GroupValue>& groups, const MaterialColor& color, std::int32_t methodCode,
                 std::int32_t factorCode, std::int32_t valueCode) {
  const MaterialColor fresh;
  appendIntGroupUnlessDefault(groups, methodCode, color.method, fresh.method);
  appendRealGroup(groups, factorCode, color.factor, fresh.factor);
  if (color.value != fresh.value) appendIntGroup(groups, valueCode, static_cast<std::int32_t>(color.value));
}

// A file name is written only when not empty. The transform is written whole, every value under
// the same code, unless it equals the default.
void appendMap(std::vector<GroupValue>& groups, const MaterialMap& map, const MaterialMap& fresh,
               const MapCodes& codes) {
  appendRealGroup(groups, codes[0], map.blendFactor, fresh.blendFactor);
  appendIntGroupUnlessDefault(groups, codes[1], map.source, fresh.source);
  if (!map.fileName.empty()) appendTextGroup(groups, codes[2], map.fileName);
  appendIntGroupUnlessDefault(groups, codes[3], map.projection, fresh.projection);
  appendIntGroupUnlessDefault(groups, codes[4], map.tiling, fresh.tiling);
  appendIntGroupUnlessDefault(groups, codes[5], map.autoTransform, fresh.autoTransform);
  if (map.transform == fresh.transform) return;
  for (const double value : map.transform) {
    GroupValue group;
    group.code = codes[6];
    group.kind = GroupValue::Kind::Real;
    group.real = value;
    groups.push_back(std::move(group));
  }
}

// One group of a map; `filled` counts the transform values taken so far.
void readMapGroup(MaterialMap& map, std::size_t slot, const std::string& text, std::size_t& filled) {
  switch (slot) {
    case 0:
      map.blendFactor = materialReal(text);
      break;
    case 1:
      map.source = static_cast<std::int32_t>(materialInteger(text));
      break;
    case 2:
      map.fileName = text;
      break;
    case 3:
      map.projection = static_cast<std::int32_t>(materialInteger(text));
      break;
    case 4:
      map.tiling = static_cast<std::int32_t>(materialInteger(text));
      break;
    case 5:
      map.autoTransform = static_cast<std::int32_t>(materialInteger(text));
      break;
    default:
      if (filled < map.transform.size()) map.transform[filled++] = materialReal(text);
      break;
  }
}

// The values that close a material, taken in every phase.
bool readClosingGroup(Material& m, const RawGroup& g) {
  switch (g.code) {
    case 93:
      m.illuminationModel = static_cast<std::int32_t>(materialInteger(g.value));
      return true;
    case 94:
      m.channelFlags = static_cast<std::int32_t>(materialInteger(g.value));
      return true;
    case 148:
      m.translucence = materialReal(g.value);
      return true;
    case 149:
      m.selfIllumination = materialReal(g.value);
      return true;
    case 282:
      m.mode = static_cast<std::int32_t>(materialInteger(g.value));
      return true;
    case 468:
      m.reflectivity = materialReal(g.value);
      return true;
    default:
      return false;
  }
}

std::uint32_t colorValueOf(const std::string& text) { return static_cast<std::uint32_t>(materialInteger(text)); }

// A group of the opening sections; false when the code is none of theirs.
bool readOpeningGroup(Material& m, const RawGroup& g, int& phase, std::array<std::size_t, 6>& filled) {
  switch (g.code) {
    case 1:
      m.name = g.value;
      return true;
    case 2:
      m.description = g.value;
      return true;
    case 40:
      m.ambient.factor = materialReal(g.value);
      return true;
    case 41:
      m.diffuse.factor = materialReal(g.value);
      return true;
    case 45:
      m.specular.factor = materialReal(g.value);
      return true;
    case 70:
      m.ambient.method = static_cast<std::int32_t>(materialInteger(g.value));
      return true;
    case 71:
      m.diffuse.method = static_cast<std::int32_t>(materialInteger(g.value));
      return true;
    case 76:
      m.specular.method = static_cast<std::int32_t>(materialInteger(g.value));
      return true;
    case 90:
      m.ambient.value = colorValueOf(g.value);
      return true;
    case 91:
      m.diffuse.value = colorValueOf(g.value);
      return true;
    case 92:
      m.specular.value = colorValueOf(g.value);
      return true;
    case 44:
      m.gloss = materialReal(g.value);
      return true;
    case 140:
      m.opacity = materialReal(g.value);
      return true;
    case 145:
      m.refractionIndex = materialReal(g.value);
      phase = std::max(phase, 6);
      return true;
    default:
      break;
  }
  for (std::size_t map = 0; map < std::size(kMapCodes); ++map) {
    const auto& codes = kMapCodes[map];
    const auto slot = std::find(codes.begin(), codes.end(), g.code);
    if (slot == codes.end()) continue;
    const int own = static_cast<int>(map) + 1;
    if (own < phase) return true;  // a section already passed
    phase = own;
    readMapGroup(mapOf(m, map), static_cast<std::size_t>(slot - codes.begin()), g.value, filled[map]);
    return true;
  }
  return false;
}

}  // namespace

// The name is always written, even when empty; the description only when not empty.
std::vector<GroupValue> materialToGroups(const Material& m) {
  const Material fresh;
  std::vector<GroupValue> groups;
  appendTextGroup(groups, 1, m.name);
  if (!m.description.empty()) appendTextGroup(groups, 2, m.description);
  appendColor(groups, m.ambient, 70, 40, 90);
  appendColor(groups, m.diffuse, 71, 41, 91);
  appendMap(groups, m.diffuseMap, fresh.diffuseMap, kMapCodes[0]);
  appendRealGroup(groups, 44, m.gloss, fresh.gloss);
  appendColor(groups, m.specular, 76, 45, 92);
  appendMap(groups, m.specularMap, fresh.specularMap, kMapCodes[1]);
  appendMap(groups, m.reflectionMap, fresh.reflectionMap, kMapCodes[2]);
  appendRealGroup(groups, 140, m.opacity, fresh.opacity);
  appendMap(groups, m.opacityMap, fresh.opacityMap, kMapCodes[3]);
  appendMap(groups, m.bumpMap, fresh.bumpMap, kMapCodes[4]);
  appendRealGroup(groups, 145, m.refractionIndex, fresh.refractionIndex);
  appendMap(groups, m.refractionMap, fresh.refractionMap, kMapCodes[5]);
  appendRealGroup(groups, 148, m.translucence, fresh.translucence);
  appendRealGroup(groups, 149, m.selfIllumination, fresh.selfIllumination);
  appendRealGroup(groups, 468, m.reflectivity, fresh.reflectivity);
  appendIntGroupUnlessDefault(groups, 93, m.illuminationModel, fresh.illuminationModel);
  appendIntGroupUnlessDefault(groups, 94, m.channelFlags, fresh.channelFlags);
  appendIntGroupUnlessDefault(groups, 282, m.mode, fresh.mode);
  return groups;
}

// Codes known to neither reader are ignored. Once a closing code is read, opening codes are
// skipped, so a name group after code 93 is lost.
Material materialFromGroups(const std::vector<RawGroup>& groups) {
  Material m;
  int phase = 0;
  // One counter per map, so repeated transform codes fill successive entries of that map's
  // transform.
  std::array<std::size_t, 6> filled{};
  for (const RawGroup& g : groups) {
    if (phase < kClosingPhase) {
      if (readOpeningGroup(m, g, phase, filled)) continue;
      if (readClosingGroup(m, g)) phase = kClosingPhase;
    } else {
      (void)readClosingGroup(m, g);
    }
  }
  return m;
}

}  // namespace torv::engine
