#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "torv/drawing/sheet_size.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class LayoutTable;
class PolylineEntity;
}  // namespace torv::engine

// Sheets: paper-space layouts with a page setup and a frame inset by the
// standard's margins.
namespace torv::kest::drawing {

// Millimetres from each paper edge to the frame.
struct FrameMargins {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
};

// One sheet as reported. Width and height as the sheet lies: the longer side
// is the width of a landscape sheet.
struct SheetInfo {
  std::string name;
  std::string size;
  double width = 0;
  double height = 0;
  bool landscape = false;
  std::optional<Standard> standard;  // none without a frame record naming one
};

[[nodiscard]] FrameMargins frameMargins(Standard standard);

// A polyline with zero bulges and widths at every vertex.
[[nodiscard]] std::unique_ptr<engine::PolylineEntity> polylineOf(std::vector<math::Vector2>&& points, bool closed);

// Layout names by tab order, equal tab orders by name in byte order.
[[nodiscard]] std::vector<std::string> sheetNames(const engine::LayoutTable& layouts);

}  // namespace torv::kest::drawing
