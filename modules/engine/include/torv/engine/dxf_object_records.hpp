#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "torv/engine/annotation_scale.hpp"
#include "torv/engine/drawing_records.hpp"
#include "torv/engine/page_setup.hpp"
#include "torv/engine/raw_group.hpp"
#include "torv/math/vector.hpp"

// What the OBJECTS section files for the steps after the sections, one
// record per object kind that is not turned into drawing content at once.
namespace torv::io::dxf {

// The round-trip points an XRECORD keeps for an inverted block clip.
struct InvertedClipRecord {
  std::vector<math::Vector2> points;
  std::vector<math::Vector2> comparePoints;
};

struct ImageDefinitionRecord {
  std::string fileName;
  math::Vector2 sizeInPixels{0, 0};
};

struct SpatialFilterRecord {
  std::vector<math::Vector2> boundary;
  bool clipEnabled = true;
  bool torvXclip = false;  // application data "TORV_XCLIP" 1070 not 0
  // A 3 by 4 matrix, row by row.
  std::array<double, 12> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::string extensionDictionaryHandle;
};

struct GroupRecord {
  std::string handle;
  std::string description;
  bool selectable = true;
  std::vector<std::uint64_t> members;
};

struct MaterialObjectRecord {
  engine::Material material;
  std::vector<engine::RawGroup> applicationData;  // from the first 1001 on
  std::string extensionDictionaryHandle;
};

struct VisualStyleObjectRecord {
  engine::VisualStyle style;
  std::string extensionDictionaryHandle;
  bool formatFlag = false;
};

struct TableCellStyleRecord {
  std::string textStyleName;
  std::int32_t alignment = -1;
  std::int32_t color = -1;
  std::int32_t fillColor = -1;
  std::int32_t fillFlag = -1;
};

struct TableStyleRecord {
  std::string handle;
  std::string description;
  std::string textStyleName;  // the first code 7
  double horizontalCellMargin = -1.0;
  double verticalCellMargin = -1.0;
  std::int32_t flowDirection = 0;
  std::array<TableCellStyleRecord, 3> cellStyles;  // the first three
  std::int32_t titleSuppressed = -1;
  std::int32_t headerSuppressed = -1;
  std::array<std::int32_t, 2> borderLineweights{-3, -3};  // of the first cell style
  std::vector<double> textHeights;
  // Application data "TORV_TABLESTYLE": its 1040 and its 1070 values.
  std::vector<double> torvReals;
  std::vector<std::int32_t> torvIntegers;
};

struct MLeaderStyleRecord {
  std::string handle;
  std::string description;
  std::string textStyleHandle;
  std::string defaultText;
  bool hasDefaultText = false;
  double arrowSize = -1.0;
  double landingGap = -1.0;
  double doglegLength = -1.0;
  double textHeight = -1.0;
  double scale = -1.0;
  std::int32_t enableLanding = -1;
  std::int32_t enableDogleg = -1;
  std::int32_t contentType = -1;
  // Every other pair by code; the last value of a code wins.
  std::map<std::int32_t, std::string> otherCodes;
};

// A LAYOUT object other than the model layout's, until the layouts are
// resolved.
struct PendingLayout {
  std::string name;
  std::string ownerHandle;  // its block record's
  std::int32_t tabOrder = 0;
  engine::PageSetup pageSetup;
};

struct PendingPlotSettings {
  std::string handle;  // may be empty
  engine::PageSetup pageSetup;
};

}  // namespace torv::io::dxf
