#pragma once

#include <string>
#include <vector>

#include "torv/drawing/record_tags.hpp"

// Views as they lie on the sheets of a drawing, read back from the records
// their block references carry.
namespace torv::kest::drawing {

class DrawingFile;

enum class ViewStyle { visible = 0, visibleHidden = 1, shaded = 2, shadedEdges = 3 };

// What a view shows. Only what painting needs is read so far.
struct ViewDefinition {
  ViewStyle style = ViewStyle::visible;
  double scale = 1.0;
};

// A view placed on a sheet. Copies, so it outlives changes to the drawing.
struct PlacedView {
  std::string name;
  std::string sheet;  // the layout's name
  ViewDefinition definition;
  ViewLink link;
};

// "shaded" and "shaded_edges" count as shaded.
[[nodiscard]] bool isShaded(ViewStyle style) noexcept;

// Every entity carrying a "view" record, layout after layout in tab order,
// each layout in draw order. A definition that cannot be read keeps its
// defaults. Never fails.
[[nodiscard]] std::vector<PlacedView> viewsOf(const DrawingFile& file);

}  // namespace torv::kest::drawing
