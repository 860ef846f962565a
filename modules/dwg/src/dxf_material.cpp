/*
 * Fills a Material from the groups of a material object, which come as early settings, then six
 * texture maps in a fixed order, then late settings. parseDxfMaterial keeps a stage number that
 * only grows, and a group from a section the stage has already passed is dropped. A map code picks
 * its row in the code table, the row picks the map through materialMap, and the column picks the
 * field.
 */
#include "torv/dwg/dxf_material.hpp"

#include <algorithm>
#include <array>

#include "torv/dwg/dxf_pairs.hpp"

namespace kdraw {
namespace {

// The codes of one texture map: blend factor, source, file name,
// projection, tiling, auto-transform, matrix.
struct MaterialMapCodes {
  // The column index is the field number that applyMaterialMapField switches on, so the order here
  // must match its cases.
  std::array<std::int32_t, 7> codes;
};

// Row m belongs to the map at index m in materialMap: diffuse, specular, reflection, opacity,
// bump, refraction.
constexpr std::array<MaterialMapCodes, 6> kMaterialMapCodes{{
    {{42, 72, 3, 73, 74, 75, 43}},
    {{46, 77, 4, 78, 79, 170, 47}},
    {{48, 171, 6, 172, 173, 174, 49}},
    {{141, 175, 7, 176, 177, 178, 142}},
    {{143, 179, 8, 270, 271, 272, 144}},
    {{146, 273, 9, 274, 275, 276, 147}},
}};

MaterialMap& materialMap(Material& m, std::size_t index) {
  std::array<MaterialMap*, 6> maps{&m.diffuseMap,  &m.specularMap, &m.reflectionMap,
                                   &m.opacityMap,  &m.bumpMap,     &m.refractionMap};
  // index must be below 6; it is not checked here.
  return *maps[index];
}

// The settings that come after the maps; true when the code is one of them.
bool applyLateMaterialGroup(Material& m, const DxfGroup& group) {
  const std::string& v = group.text;
  switch (group.code) {
    case 93: m.illuminationModel = parseDxfInt(v); return true;
    case 94: m.channelFlags = parseDxfInt(v); return true;
    case 148: m.translucence = parseDxfReal(v); return true;
    case 149: m.selfIllumination = parseDxfReal(v); return true;
    case 282: m.mode = parseDxfInt(v); return true;
    case 468: m.reflectivity = parseDxfReal(v); return true;
    default: return false;
  }
}

// The settings before the maps; true when the code is one of them.
bool applyEarlyMaterialGroup(Material& m, const DxfGroup& group) {
  const std::string& v = group.text;
  switch (group.code) {
    case 1: m.name = v; return true;
    case 2: m.description = v; return true;
    case 40: m.ambientFactor = parseDxfReal(v); return true;
    case 41: m.diffuseFactor = parseDxfReal(v); return true;
    case 44: m.specularGloss = parseDxfReal(v); return true;
    case 45: m.specularFactor = parseDxfReal(v); return true;
    case 70: m.ambientColorMethod = parseDxfInt(v); return true;
    case 71: m.diffuseColorMethod = parseDxfInt(v); return true;
    case 76: m.specularColorMethod = parseDxfInt(v); return true;
    case 90: m.ambientColor = static_cast<std::uint32_t>(parseDxfInt(v)); return true;
    case 91: m.diffuseColor = static_cast<std::uint32_t>(parseDxfInt(v)); return true;
    case 92: m.specularColor = static_cast<std::uint32_t>(parseDxfInt(v)); return true;
    case 140: m.opacity = parseDxfReal(v); return true;
    default: return false;
  }
}

// Field 6 is the repeated matrix code; matrixCount is the per-map count of values already stored
// and carries over between calls.
void applyMaterialMapField(MaterialMap& map, std::size_t field, std::size_t& matrixCount, const std::string& v) {
  switch (field) {
    case 0: map.blendFactor = parseDxfReal(v); break;
    case 1: map.source = parseDxfInt(v); break;
    case 2: map.fileName = v; break;
    case 3: map.projection = parseDxfInt(v); break;
    case 4: map.tiling = parseDxfInt(v); break;
    case 5: map.autoTransform = parseDxfInt(v); break;
    default:
      // Values beyond the matrix's size are dropped.
      if (matrixCount < map.matrix.size()) map.matrix[matrixCount++] = parseDxfReal(v);
      break;
  }
}

}  // namespace

void parseDxfMaterial(Material& material, const std::vector<DxfGroup>& groups) {
  // 0 means no map group yet, m + 1 that map m has been reached, 6 that code 145 was seen, 7 that
  // a late setting was seen.
  std::size_t stage = 0;
  std::array<std::size_t, 6> matrixCounts{};
  for (const DxfGroup& group : groups) {
    if (stage >= 7) {
      // From stage 7 on only late settings apply; early, map and 145 groups are ignored.
      applyLateMaterialGroup(material, group);
      continue;
    }
    if (applyEarlyMaterialGroup(material, group)) continue;
    if (group.code == 145) {
      material.refractionIndex = parseDxfReal(group.text);
      // After 145 only the refraction map (row 5) can still take groups, since rows 0 to 4 give m
      // + 1 below 6.
      stage = std::max<std::size_t>(stage, 6);
      continue;
    }
    if (applyLateMaterialGroup(material, group)) {
      stage = 7;
      continue;
    }
    for (std::size_t m = 0; m < kMaterialMapCodes.size(); ++m) {
      const auto& codes = kMaterialMapCodes[m].codes;
      const auto found = std::find(codes.begin(), codes.end(), group.code);
      if (found == codes.end()) continue;
      // Example: 42 sets stage 1, 46 sets stage 2, and a later 42 (row 0, m + 1 = 1) is skipped.
      if (m + 1 < stage) break;  // a later map has begun
      applyMaterialMapField(materialMap(material, m), static_cast<std::size_t>(found - codes.begin()),
                            matrixCounts[m], group.text);
      stage = std::max(stage, m + 1);
      break;
    }
  }
}

}  // namespace kdraw
