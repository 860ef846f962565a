#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/xdata_app.hpp"

// Small records a drawing keeps as objects: groups, annotation scales, the
// sun and the active viewport's view.
namespace kdraw {

// An entry of ACAD_GROUP.
struct Group {
  std::string name;
  std::string description;
  bool unnamed = false;
  bool selectable = true;
  std::vector<std::uint64_t> entityHandles;  // members in order; never 0
  std::vector<XdataApp> xdata;
};

// An annotation scale of ACAD_SCALELIST.
struct Scale {
  std::string name;  // as shown, "1:1"
  double paperUnits = 1.0;
  double drawingUnits = 1.0;
  bool isUnitScale = false;
  std::int32_t flags = 0;
};

// The sun of the active viewport.
struct Sun {
  std::int32_t version = 1;
  bool on = false;
  // Low 32 bits the colour value 0xC2RRGGBB, high 32 bits a colour index:
  // white with no index.
  std::uint64_t color = 0xFFFFFFFFC2FFFFFFull;
  double intensity = 1.0;
  bool hasShadow = true;
  std::int32_t julianDay = 2454000;
  std::int32_t milliseconds = 54000000;  // time of day: 15:00
  bool daylightSaving = false;
  std::int32_t shadowType = 0;
  std::int32_t shadowMapSize = 256;
  std::int32_t shadowSoftness = 1;
};

// The view of the viewport table record "*ACTIVE".
struct ActiveViewport {
  double height = 0;
  double aspectRatio = 0;
  Point2 center;
  Point3 direction;  // from the target
  Point3 target;
  double twist = 0;  // radians
  double lensLength = 0;
  double frontClip = 0;
  double backClip = 0;
  std::int32_t viewMode = 0;  // without bit 8
  std::int32_t renderMode = 0;
  std::string visualStyle;
};

}  // namespace kdraw
