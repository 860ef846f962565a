#pragma once

#include <string>
#include <vector>

namespace torv::engine {
class Drawing;
}

// What the title block's sources share: the field cells and the layer
// annotations go on.
namespace torv::kest::drawing {

inline constexpr const char* kAnnotationLayer = "KD_Annotation";

// A field's cell in block coordinates, the origin at the block's lower
// right corner.
struct TitleField {
  std::string tag;
  std::string caption;
  double x0;
  double y0;
  double x1;
  double y1;
  double textHeight;
};

// The ten fields in the block's order; built once.
[[nodiscard]] const std::vector<TitleField>& titleFieldTable();

// Takes a layer of that name in any letter case; else makes one of 0.25 mm.
void makeAnnotationLayer(engine::Drawing& drawing);

}  // namespace torv::kest::drawing
