#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/group_codes.hpp"
#include "torv/dwg/xdata_app.hpp"

// Materials of the ACAD_MATERIAL dictionary. Colours are 32-bit values as
// the file stores them: 0xC2RRGGBB is a true colour.
namespace kdraw {

// One texture map of a material.
struct MaterialMap {
  double blendFactor = 1.0;
  std::int32_t source = 1;  // 0 the scene, 1 an image file, 2 procedural
  std::string fileName;     // the image file when the source is 1
  std::int32_t projection = 2;
  std::int32_t tiling = 1;
  std::int32_t autoTransform = 1;
  std::array<double, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row by row
};

struct Material {
  std::string name;
  std::string description;
  std::int64_t ambientColorMethod = 0;  // 0 the current colour, 1 override
  double ambientFactor = 1.0;
  std::uint32_t ambientColor = 0xC2000000;
  std::int64_t diffuseColorMethod = 0;
  double diffuseFactor = 1.0;
  std::uint32_t diffuseColor = 0xC2000000;
  MaterialMap diffuseMap;
  double specularGloss = 0.5;
  std::int64_t specularColorMethod = 0;
  double specularFactor = 1.0;
  std::uint32_t specularColor = 0xC2000000;
  MaterialMap specularMap;
  MaterialMap reflectionMap;
  double opacity = 1.0;
  MaterialMap opacityMap;
  MaterialMap bumpMap;
  double refractionIndex = 1.0;
  MaterialMap refractionMap{.source = 0};
  double translucence = 0;
  double selfIllumination = 0;
  double reflectivity = 0;
  std::int32_t illuminationModel = 0;
  std::int32_t channelFlags = 127;
  std::int64_t mode = 0;
  std::vector<XdataApp> xdata;
  // The entries of the material's extension dictionary, kept for rewriting.
  std::vector<NamedItemList> extensionEntries;
};

}  // namespace kdraw
