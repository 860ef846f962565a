#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/engine/drawing.hpp"
#include "torv/engine/page_setup.hpp"
#include "torv/engine/raw_group.hpp"

// Plot settings of LAYOUT and PLOTSETTINGS objects, turned into page setups.
namespace torv::io::dxf {

// The plot settings as the standard group codes state them.
struct PlotSettingsRecord {
  std::string pageSetupName;  // 1
  std::string device = "None";  // 2
  std::string paperName;  // 4
  std::string plotStyleTable;  // 7
  double marginLeft = 0;  // 40
  double marginBottom = 0;  // 41
  double marginRight = 0;  // 42
  double marginTop = 0;  // 43
  double paperWidth = 0;  // 44
  double paperHeight = 0;  // 45
  double originX = 0;  // 46
  double originY = 0;  // 47
  double windowLowerX = 0;  // 48
  double windowLowerY = 0;  // 49
  double windowUpperX = 0;  // 140
  double windowUpperY = 0;  // 141
  double scaleNumerator = 1;  // 142, paper units
  double scaleDenominator = 1;  // 143, drawing units
  double scaleFactor = 1;  // 147
  std::int32_t layoutFlags = 0;  // 70
  std::int32_t paperUnits = 1;  // 72: 0 inches, 1 millimetres, 2 pixels
  std::int32_t rotation = 0;  // 73, quarter turns
  std::int32_t plotType = 5;  // 74
  std::int32_t standardScaleType = 16;  // 75
  std::int32_t shadePlotMode = 0;  // 76
  std::int32_t shadeResolutionLevel = 2;  // 77
  std::int32_t shadeCustomDpi = 300;  // 78
  bool plotTransparency = false;  // 1071 under "PLOTTRANSPARENCY"
};

// Paper units : drawing units of the standard scale types 16 to 32.
[[nodiscard]] const std::array<std::pair<double, double>, 17>& standardPlotScales() noexcept;

// The page setup of one object's plot-settings groups: the standard form
// when any group has code 142, else the compact form.
[[nodiscard]] engine::PageSetup readPlotSettings(const std::vector<engine::RawGroup>& groups);
[[nodiscard]] engine::PageSetup pageSetupFromRecord(const PlotSettingsRecord& record);
// Stores the page setup as the model layout's "*Model".
void applyModelPageSetup(engine::Drawing& drawing, engine::PageSetup setup);

// The device name of a known configuration file name (any case, with or
// without ".pc3"); any other text unchanged.
[[nodiscard]] std::string plotDeviceName(std::string_view configuration);
// Lower case, without a trailing ".pc3".
[[nodiscard]] std::string stripPc3(std::string_view text);
// Lower case, "_" as blanks, no blanks at either end.
[[nodiscard]] std::string paperNameKey(std::string_view text);

}  // namespace torv::io::dxf
