#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Layouts and the plot settings they and the named page setups carry.
namespace kdraw {

// Plot settings of a layout or of a named page setup. Margins and paper
// sizes are in millimetres; the custom scale is paper units over drawing
// units.
struct PlotSettings {
  std::string pageSetupName;
  std::string printerName = "None";  // printer or plot configuration file
  std::string paperName;
  std::string plotViewName;
  double marginLeft = 0;  // unprintable margins
  double marginBottom = 0;
  double marginRight = 0;
  double marginTop = 0;
  double paperWidth = 0;
  double paperHeight = 0;
  double plotOriginX = 0;
  double plotOriginY = 0;
  double windowMinX = 0;  // plot window corners
  double windowMinY = 0;
  double windowMaxX = 0;
  double windowMaxY = 0;
  double scaleNumerator = 1.0;
  double scaleDenominator = 1.0;
  std::int32_t layoutFlags = 688;
  std::int32_t paperUnits = 0;  // 0 inches, 1 millimetres, 2 pixels
  std::int32_t rotation = 0;    // quarter turns
  std::int32_t plotType = 5;    // 5 the layout
  std::string styleSheet;       // plot style table file
  std::int32_t standardScaleType = 16;  // 16 is 1:1
  double scaleFactor = 1.0;
  double paperImageOriginX = 0;
  double paperImageOriginY = 0;
  std::int32_t shadePlotMode = 0;
  std::int32_t shadePlotResolution = 2;
  std::int32_t shadePlotDpi = 300;
  bool plotTransparency = false;
};

struct Layout {
  std::string name;
  std::int64_t tabOrder = 0;
  std::string blockName;  // the block record holding its entities: "*Model_Space", "*Paper_Space"...
  std::optional<PlotSettings> plotSettings;  // its own copy, apart from any named page setup
};

}  // namespace kdraw
