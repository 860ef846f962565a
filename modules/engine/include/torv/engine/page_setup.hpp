#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "torv/engine/named_table.hpp"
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

// Inches per millimetre when the paper is in inches, else 1: a sheet length
// is the page-setup length times this.
[[nodiscard]] inline double unitFactor(const PageSetup& setup) noexcept {
  return setup.paperInches ? 1.0 / 25.4 : 1.0;
}

// The drawing's named page setups, names compared without letter case.
class PageSetupTable : public std::map<std::string, PageSetup, CaseFreeLess> {
 public:
  // A page setup of the defaults under the name; null, changing nothing,
  // when the name is taken.
  PageSetup* add(const std::string& name);
};

}  // namespace torv::engine
