#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "torv/math/vector.hpp"
#include "torv/model/id.hpp"
#include "torv/view/analysis.hpp"

// What one picture of a design asks for. Colours are 0xRRGGBB.
namespace torv::kest::view {

// The visual style. The values are stored and shown.
enum class Style : std::int32_t {
  shaded = 0,
  shadedEdges = 1,            // "shaded_edges"
  hidden = 2,                 // "hidden"
  wireframe = 3,              // "wireframe"
  shadedHiddenEdges = 4,      // "shaded_hidden_edges"
  wireframeHiddenDashed = 5,  // "wireframe_hidden_dashed"
};

// A cutting plane. Design millimetres.
struct Section {
  math::Vector3 point;
  math::Vector3 normal;  // points toward the half that is cut away
  // True: the faces the cut makes stay, painted `capColor`; false: they are left out.
  bool capped = true;
  std::uint32_t capColor = 0xC8553D;
};

// What goes into the scene of a design.
struct SceneOptions {
  bool showWorkGeometry = false;  // origin elements, work planes, axes and points
  bool showThreads = false;       // thread marks as helices
  std::optional<Section> section;
  AnalysisOptions analysis;
  model::ComponentId focusComponent;  // none: everything in focus
  double ghostOpacity = 0.3;          // opacity factor of what is out of focus
  std::uint64_t explodedView = 0;     // none (0), or the exploded view to place occurrences by
};

struct ImageOptions {
  std::string view = "iso";  // a view name or direction, as cameraNamed reads it
  Style style = Style::shadedEdges;
  std::int32_t width = 1200;  // pixels, 16 to 8192
  std::int32_t height = 800;  // pixels, 16 to 8192
  std::uint32_t background = 0xFFFFFF;
  bool transparent = false;  // leave what lies behind the model transparent (PNG only)
  std::int32_t quality = 90;  // JPEG quality, 1 to 100
  double margin = 0.06;       // free border each side as a fraction of the picture, used 0 to 0.45
  SceneOptions scene;
};

}  // namespace torv::kest::view
