#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"
#include "torv/dwg/group_codes.hpp"

// Paper-space viewports, lights and section planes.
namespace kdraw {

struct ViewportEntity : EntityBase<ViewportEntity, entitykind::viewport> {
  Point3 center;  // in paper space
  double width = 1.0;
  double height = 1.0;
  std::int32_t status = 1;  // 0 off; a DXF file gives the stacking order
  std::int32_t id = 1;
  bool on = true;  // set together with status: true exactly when status is not 0
  std::int32_t statusFlags = 0;
  Point3 viewTarget;
  Point3 viewDirection{0, 0, 1};
  double twistAngle = 0.0;  // degrees
  double viewHeight = 1.0;
  Point2 viewCenter;
  double lensLength = 50.0;
  double frontClip = 0.0;
  double backClip = 0.0;
  double snapAngle = 0.0;  // degrees
  Point2 snapBase;
  Point2 snapSpacing{1, 1};
  Point2 gridSpacing{1, 1};
  std::vector<std::string> frozenLayers;  // named once the whole file is read
  std::string visualStyle;
  std::int32_t renderMode = 0;
  std::int32_t shadePlotMode = 0;
  Point3 ucsOrigin;
  Point3 ucsXAxis{1, 0, 0};
  Point3 ucsYAxis{0, 1, 0};
  double elevation = 0.0;
  std::int32_t ucsOrthoType = 0;
  bool ucsPerViewport = true;
  bool ucsIconAtOrigin = false;
};

// Packed colours of lights and sections: the high byte says what the low
// bytes hold.
namespace packedcolor {
inline constexpr std::uint32_t byLayer = 0xC0000000, byBlock = 0xC1000000, rgb = 0xC2000000, index = 0xC3000000,
                               none = 0xC8000000;
}  // namespace packedcolor

struct LightEntity : EntityBase<LightEntity, entitykind::light> {
  std::int32_t version = 1;
  std::string name;
  std::int32_t lightType = 2;  // 1 distant, 2 point, 3 spot
  bool on = true;
  std::uint32_t color = packedcolor::rgb | 0xFFFFFFu;
  std::int32_t colorIndex = -1;  // as the file gave it, -1 when none
  bool plotGlyph = false;
  double intensity = 1.0;
  Point3 position;
  Point3 target{0, 0, -1};
  std::int32_t attenuationType = 0;
  bool useAttenuationLimits = false;
  double attenuationStart = 1.0;
  double attenuationEnd = 10.0;
  double hotspotAngle = 0.7853981633974483;  // radians
  double falloffAngle = 0.8726646259971648;  // radians
  bool castShadows = true;
  std::int32_t shadowType = 0;
  std::int32_t shadowMapSize = 256;
  std::int32_t shadowSoftness = 1;
  // The records of the light's extension dictionary, kept for writing back.
  std::vector<NamedItemList> extensionRecords;
};

struct SectionEntity : EntityBase<SectionEntity, entitykind::section> {
  std::int32_t state = 1;
  std::int32_t flags = 0;
  std::string name;
  Point3 verticalDirection{0, 0, 1};
  double topHeight = 0.0;
  double bottomHeight = 0.0;
  std::int32_t indicatorTransparency = 70;
  std::uint32_t indicatorColor = packedcolor::index | 9u;
  std::vector<Point3> vertices;
  std::vector<Point3> backLineVertices;
  std::int32_t sectionType = 2;  // of the section's settings object
};

}  // namespace kdraw
