#pragma once

#include <cstdint>
#include <string>

#include "torv/math/bounds.hpp"

namespace torv::engine {

// Plot settings. Lengths are millimetres, or inches when `paperInches`.
struct PageSetup {
  std::string name;
  std::string plotDevice;
  std::string paperSizeName;
  double paperWidth = 297;
  double paperHeight = 210;
  bool landscape = true;
  bool paperInches = false;
  double marginLeft = 5;
  double marginRight = 5;
  double marginTop = 5;
  double marginBottom = 5;
  std::int32_t plotArea = 1;
  math::Bounds2 plotWindow;  // empty by default
  std::uint8_t scaleType = 0;
  double scalePaper = 1;
  double scaleDrawing = 1;
  double offsetX = 0;
  double offsetY = 0;
  bool centerOnPage = true;
  std::string plotStyleTable;
  bool plotWithLineweights = true;
  bool plotTransparency = false;
  std::int32_t shadePlot = 0;
  std::int32_t dpi = 300;
};

}  // namespace torv::engine
